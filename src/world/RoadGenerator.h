#pragma once
// The one endless road: a line of markers that grows at either end while the tracked object
// nears it, turned into a drivable road by the road-mesh service.
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>

#include "core/Component.h"
#include "core/GameObject.h"
#include "platform/Rendering.h"
#include "platform/RoadMesh.h"
#include "world/RoadMarkerIndex.h"

namespace mm {

class RoadGenerator : public Component {
 public:
  // Where the road material is loaded from when none is set.
  static constexpr const char* kRoadMaterialPath = "Materials/roads/road material";
  // Finished road sections farther than this (m) are released by the road mesh; the haze
  // hides everything past about a kilometre.
  static constexpr float kKeepRoadDistance = 1500;

  Ref<GameObject> player;
  platform::MaterialRef roadMaterial;
  float roadWidth = 8;
  float roadStraightChance = 0.7f;  // 0..1
  float roadSegmentLength = 50;
  float roadTurnAngle = 30;
  float generateAheadDistance = 200;
  float removeBackDistance = 300;
  float roadHeight = 0;
  float startOffset = 50;
  float clearCactusDistance = 15;

  std::shared_ptr<platform::RoadNetwork> roadNetwork;
  std::shared_ptr<platform::Road> mainRoad;
  Vector3 lastRoadPointForward;
  Vector3 lastRoadPointBackward;
  Vector3 roadDirectionForward;
  Vector3 roadDirectionBackward;
  // Index 0 is the far end behind. Only the generator changes it, at its two ends.
  std::deque<Vector3> roadMarkers;
  std::int32_t activeStartIndex = 0;
  std::int32_t activeEndIndex = 0;

  // The live marker list (not a copy).
  const std::deque<Vector3>& GetRoadMarkers() const { return roadMarkers; }
  // Whether some marker of the whole list lies strictly closer than `distance`, horizontally.
  bool IsPointOnRoad(Vector3 position, float distance) const;
  // The marker nearest to `position` horizontally, the lowest index among equal distances;
  // index -1 when the list is empty or the nearest lies farther than `limit`.
  RoadMarkerIndex::Nearest FindNearestMarker(
      Vector3 position, float limit = std::numeric_limits<float>::infinity()) const;

  void InitializeRoad();
  void ExtendOrActivateRoadForward(Vector3 P);
  void ExtendOrActivateRoadBackward(Vector3 P);
  void DeactivateDistantRoad(Vector3 P);
  // When the window has lost the tracked object (its start passed its end) and the object
  // is back within generateAheadDistance of some marker, the window starts again at the
  // marker nearest to it. Returns whether it did.
  bool ReformLostWindow(Vector3 P);
  void ClearCactusesNearPoint(Vector3 point);

 protected:
  // Engine: once, when the component is created; lays the first markers and builds the road.
  void OnCreate() override;
  // Engine: every frame; grows, re-activates and narrows the road around the tracked object.
  void Update() override;
  // Engine: when the component or its object is destroyed; restores the road network.
  void OnDestroy() override;

 private:
  enum class End { Forward, Backward };
  void Generate(End end, Vector3 P);
  const RoadMarkerIndex& Index() const;

  mutable RoadMarkerIndex index_;
  bool keepWaited_ = false;  // the last frame left far sections alone
};

}  // namespace mm
