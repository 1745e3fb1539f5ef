/*
 * Lays three markers at creation, then each frame slides a window of active marker indices along
 * the list around the tracked object. The window first recovers if it was lost, then widens at
 * both ends, laying new markers where the list runs out, and last drops what lies too far off.
 * Each new marker goes to the deque, the index and the road mesh together, so the three stay in
 * step. The two last points and directions carry the course of the road from one frame to the
 * next.
 */
#include "world/RoadGenerator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "core/Engine.h"
#include "platform/Physics.h"
#include "world/RoadsideClearing.h"

namespace mm {

namespace {

float H(Vector3 a, Vector3 b) {
  return Vector3::HorizontalDistance(a, b);
}

// Turns a direction about the vertical axis; a positive angle turns +z toward +x.
Vector3 RotateAboutUp(Vector3 v, float degrees) {
  const float r = degrees * kDeg2Rad;
  const float c = std::cos(r), s = std::sin(r);
  // Keeps y and the length: 30 degrees turns (0, 0, 1) into about (0.5, 0, 0.866).
  return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

bool Contains(const std::string& s, const char* part) {
  return s.find(part) != std::string::npos;
}

}  // namespace

void RoadGenerator::OnCreate() {
  InitializeRoad();
}

void RoadGenerator::Update() {
  GameObject* p = player.get();
  // Without a road mesh there is no mainRoad, so the road never grows past its first markers,
  // though distance questions about those are still answered.
  if (!p || !mainRoad) return;
  const Vector3 P = p->transform().position();
  const std::size_t markers = roadMarkers.size();
  // Has to run before the two extensions, so that they widen the recovered window within the same
  // frame.
  ReformLostWindow(P);
  ExtendOrActivateRoadForward(P);
  ExtendOrActivateRoadBackward(P);
  DeactivateDistantRoad(P);
  // Road far beyond sight and reach leaves the scene until the tracked object comes back.
  // A frame that laid road may have merged a section, whose collision tree is built with the
  // frame: far sections wait for the next frame (never longer), so a section coming back
  // (another tree) does not land on top of it.
  if (roadMarkers.size() != markers && !keepWaited_) {
    keepWaited_ = true;
    return;
  }
  // When two frames in a row lay road, the first returns above and the second finds the flag set
  // and comes through here.
  keepWaited_ = false;
  mainRoad->KeepNear(P, kKeepRoadDistance);
}

void RoadGenerator::OnDestroy() {
  if (roadNetwork) roadNetwork->Restore();
}

const RoadMarkerIndex& RoadGenerator::Index() const {
  // The generator pushes to the list and the index in pairs, so this rebuilds only after the list
  // was changed in some other way.
  if (!index_.InSyncWith(roadMarkers)) index_.Rebuild(roadMarkers);
  return index_;
}

bool RoadGenerator::IsPointOnRoad(Vector3 position, float distance) const {
  return Index().AnyCloserThan(roadMarkers, position, distance);
}

RoadMarkerIndex::Nearest RoadGenerator::FindNearestMarker(Vector3 position, float limit) const {
  return Index().FindNearest(roadMarkers, position, limit);
}

void RoadGenerator::InitializeRoad() {
  if (!roadMarkers.empty() || roadNetwork) return;  // the road is laid once

  auto* service = engine().Get<platform::RoadMesh>();
  platform::RoadType type;
  if (service) {
    if (auto t = service->CreateRoadType()) type = *t;
    roadNetwork = service->CreateRoadNetwork();
  }
  type.width = roadWidth;
  type.material = roadMaterial;
  if (!type.material)
    if (auto* rendering = engine().Get<platform::Rendering>())
      type.material = rendering->Materials().Load(kRoadMaterialPath);

  Vector3 P = Vector3::zero();
  Vector3 F = Vector3::forward();
  if (GameObject* p = player.get()) {
    P = p->transform().position();
    F = p->transform().forward();
  }
  const float flat = std::sqrt(F.x * F.x + F.z * F.z);
  // Only the heading counts, so pitch is divided out. A forward that is almost vertical has none
  // and gives a zero direction, which Generate tests for before laying anything.
  const Vector3 d = flat > 1e-5f ? Vector3(F.x / flat, 0, F.z / flat) : Vector3::zero();
  roadDirectionForward = d;
  roadDirectionBackward = -d;

  const float sx = P.x - d.z * startOffset;
  const float sz = P.z + d.x * startOffset;
  const float seg = roadSegmentLength;
  // The line runs beside the object, not through it. With the defaults, an object at the origin
  // facing +z gets markers at x = -50 and z = -50, 0 and 50.
  const Vector3 markers[3] = {{sx - d.x * seg, roadHeight, sz - d.z * seg},
                              {sx, roadHeight, sz},
                              {sx + d.x * seg, roadHeight, sz + d.z * seg}};
  for (const Vector3& m : markers) {
    roadMarkers.push_back(m);
    index_.PushBack(m);
  }

  if (roadNetwork) {
    mainRoad = roadNetwork->CreateRoad(
        "MainRoad", type, std::vector<Vector3>(roadMarkers.begin(), roadMarkers.end()));
    roadNetwork->Build();
  }

  lastRoadPointBackward = roadMarkers.front();
  lastRoadPointForward = roadMarkers.back();
  activeStartIndex = 0;
  activeEndIndex = static_cast<std::int32_t>(roadMarkers.size()) - 1;

  for (std::size_t i = 0; i < roadMarkers.size(); ++i) ClearCactusesNearPoint(roadMarkers[i]);
  for (std::size_t i = 1; i < roadMarkers.size(); ++i)
    roadside::ClearAlongSegment(engine(), roadMarkers[i - 1], roadMarkers[i], roadWidth);
}

bool RoadGenerator::ReformLostWindow(Vector3 P) {
  if (activeStartIndex <= activeEndIndex || roadMarkers.empty()) return false;
  // The search accepts a marker at exactly the limit, while the extensions need a strictly smaller
  // distance. The second test below drops that case, so a recovered marker is one they can start
  // from.
  const RoadMarkerIndex::Nearest n = FindNearestMarker(P, generateAheadDistance);
  if (n.index < 0 || !(n.distance < generateAheadDistance)) return false;
  activeStartIndex = activeEndIndex = n.index;
  ClearCactusesNearPoint(roadMarkers[static_cast<std::size_t>(n.index)]);
  return true;
}

// Callers must have checked mainRoad, and they rebuild the network once after the whole batch.
void RoadGenerator::Generate(End end, Vector3 P) {
  const bool ahead = end == End::Forward;
  // References to the fields: turns add up across markers and frames, so two 30 degree turns to
  // the same side leave the heading 60 degrees off.
  Vector3& dir = ahead ? roadDirectionForward : roadDirectionBackward;
  Vector3& last = ahead ? lastRoadPointForward : lastRoadPointBackward;
  const float seg = roadSegmentLength;
  const float chance = std::clamp(roadStraightChance, 0.0f, 1.0f);

  // Enough markers for any sane road to get out of reach, and a hard stop for the rest: a
  // road that turns back on itself must not hold the frame forever.
  const double need = static_cast<double>(generateAheadDistance) / seg;
  // The defaults need 200 / 50 = 4 steps, which allows 16 * 4 + 64 = 128 markers in one call. A
  // zero step makes the quotient infinite or NaN and takes the other branch, so neither is
  // converted to int.
  const int cap =
      need < 1e3 ? std::clamp(static_cast<int>(16 * std::ceil(need)) + 64, 64, 4096) : 4096;

  for (int made = 0; made < cap; ++made) {
    // A zero direction or step would lay every marker on the same spot: stop this end for
    // this frame instead (turning a zero direction leaves it zero, so test before drawing).
    if (!(seg > 0) || !std::isfinite(seg) || dir.normalized() == Vector3::zero()) break;
    const float r1 = engine().random().value();
    if (r1 > chance) {
      const float r2 = engine().random().value();
      dir = RotateAboutUp(dir, r2 > 0.5f ? roadTurnAngle : -roadTurnAngle);
    }
    const Vector3 n = dir.normalized();
    const Vector3 Q{last.x + n.x * seg, roadHeight, last.z + n.z * seg};
    const Vector3 from = last;
    if (ahead) {
      roadMarkers.push_back(Q);
      index_.PushBack(Q);
      mainRoad->AppendMarker(Q, true);
      last = Q;
      activeEndIndex = static_cast<std::int32_t>(roadMarkers.size()) - 1;
    } else {
      roadMarkers.push_front(Q);
      index_.PushFront(Q);
      mainRoad->InsertMarkerAtStart(Q, true);
      last = Q;
      activeStartIndex = 0;
      // Pushing at the front moves each older marker up one index, so the end must follow: a
      // window of 0 to 2 becomes 0 to 3 and still ends at the same marker.
      activeEndIndex += 1;
    }
    ClearCactusesNearPoint(Q);
    // Between the markers too: props there may stand on the new asphalt.
    roadside::ClearAlongSegment(engine(), from, Q, roadWidth);
    // Tested after laying, so the first marker out of reach stays as the new end: from 190 m
    // straight ahead, one 50 m step reaches 240 m and stops.
    if (!(H(P, Q) < generateAheadDistance)) break;
  }
}

void RoadGenerator::ExtendOrActivateRoadForward(Vector3 P) {
  if (!mainRoad) return;
  const auto len = static_cast<std::int32_t>(roadMarkers.size());
  // An index outside the list counts as infinitely far in practice, which keeps the list from
  // being read out of range.
  const float a = activeEndIndex >= 0 && activeEndIndex < len
                      ? H(P, roadMarkers[static_cast<std::size_t>(activeEndIndex)])
                      : FLT_MAX;
  if (!(a < generateAheadDistance)) return;

  bool walked = false;
  for (std::int32_t i = activeEndIndex + 1; i < len; ++i) {
    // Stops at the first marker out of reach, even if the road bends back into reach later, so the
    // window remains one unbroken run.
    if (!(H(P, roadMarkers[static_cast<std::size_t>(i)]) < generateAheadDistance)) break;
    activeEndIndex = i;
    ClearCactusesNearPoint(roadMarkers[static_cast<std::size_t>(i)]);
    walked = true;
  }
  // The end only rests on a marker that passed a reach test above, so being at the last one means
  // the road ends within reach and must grow.
  if (activeEndIndex >= len - 1) {
    Generate(End::Forward, P);
    if (roadNetwork) roadNetwork->Build();
  } else if (walked && roadNetwork) {
    roadNetwork->Build();
  }
}

void RoadGenerator::ExtendOrActivateRoadBackward(Vector3 P) {
  if (!mainRoad) return;
  const auto len = static_cast<std::int32_t>(roadMarkers.size());
  const float a = activeStartIndex >= 0 && activeStartIndex < len
                      ? H(P, roadMarkers[static_cast<std::size_t>(activeStartIndex)])
                      : FLT_MAX;
  if (!(a < generateAheadDistance)) return;

  bool walked = false;
  for (std::int32_t i = activeStartIndex - 1; i >= 0; --i) {
    if (!(H(P, roadMarkers[static_cast<std::size_t>(i)]) < generateAheadDistance)) break;
    activeStartIndex = i;
    ClearCactusesNearPoint(roadMarkers[static_cast<std::size_t>(i)]);
    walked = true;
  }
  // Mirror of the forward case: index 0 is the last marker on this side, and new ones go in front
  // of it.
  if (activeStartIndex <= 0) {
    Generate(End::Backward, P);
    if (roadNetwork) roadNetwork->Build();
  } else if (walked && roadNetwork) {
    roadNetwork->Build();
  }
}

void RoadGenerator::DeactivateDistantRoad(Vector3 P) {
  const auto len = static_cast<std::int32_t>(roadMarkers.size());
  // Markers are dropped beyond 300 m but taken in below 200 m by default, so one in between keeps
  // its state and does not flicker. If no marker of the window is near enough, the start passes
  // the end, which is the lost state that ReformLostWindow looks for.
  while (activeStartIndex < len - 1 &&
         H(P, roadMarkers[static_cast<std::size_t>(activeStartIndex)]) > removeBackDistance)
    ++activeStartIndex;
  while (activeEndIndex > 0 && activeEndIndex < len &&
         H(P, roadMarkers[static_cast<std::size_t>(activeEndIndex)]) > removeBackDistance)
    --activeEndIndex;
}

void RoadGenerator::ClearCactusesNearPoint(Vector3 point) {
  auto* physics = engine().Get<platform::Physics>();
  if (!physics || !(clearCactusDistance >= 0)) return;
  // Destruction waits for the end of the frame, so the colliders still to come in this result
  // remain valid.
  for (platform::Collider* c : physics->OverlapSphere(point, clearCactusDistance)) {
    GameObject& o = c->gameObject();
    if (Contains(o.name, "Cactus") || Contains(o.name, "Cliff")) engine().Destroy(&o);
  }
}

}  // namespace mm
