#pragma once
// Road-mesh building: a road network of roads, each an ordered list of markers that the
// service turns into a drivable ribbon (a mesh renderer to draw and a mesh collider to drive
// on), kept in chunks of markers so that growing a long road costs the same as a short one.
//
// Contract: callers own networks, roads and types through their shared pointers (a network
// holds its roads); the scene owns the objects the service makes, and dropping the pointers
// leaves those in place: Restore takes them out. A road copies its type and markers, so the
// caller's may change or go. Once the objects go with their scene, gameObject() reads null,
// a road keeps its markers but builds nothing, and CreateRoad returns null.
//
//   auto* svc = engine().Get<platform::RoadMesh>();       // null when not installed
//   auto net = svc->CreateRoadNetwork();                   // object "Road Network"
//   auto type = svc->CreateRoadType();                     // width, material, ...
//   auto road = net->CreateRoad("MainRoad", *type, markers);
//   net->Build();                                          // every road made from its markers
//   road->AppendMarker(p);                                 // at the far end, refreshed at once
//   road->InsertMarkerAtStart(p);                          // before marker 0
//   net->Restore();                                        // takes the network out again
//
// Every scene object the service makes has a name containing "Road": the network's root
// "Road Network", one child per road named after it, and under each road its chunks
// "Road Chunk <n>" and merged sections "Road Section <level>-<n>". They lie on the type's
// layer (Layers::Road by default).
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/GameObject.h"
#include "core/Math.h"
#include "platform/Rendering.h"

namespace mm {
class Engine;
}

namespace mm::platform {

// How a road looks and drives. A road keeps its own copy, taken when it is created.
struct RoadType {
  float width = 8;                 // metres of asphalt, edge to edge
  MaterialRef material;            // null draws with the renderer's default
  float elevation = 0.06f;         // asphalt surface above the markers' height
  float shoulderWidth = 1.0f;      // sloped verge on each side, from the asphalt edge down
  float shoulderDrop = 0.08f;      // the verge's outer edge lies this far below the asphalt
  float maxTurnPerSection = 4.0f;  // degrees of heading between cross-sections on bends
  bool laneMarkings = true;        // edge lines and a centre line in the vertex colours
  Color asphaltColor{0.23f, 0.23f, 0.24f, 1};
  Color lineColor{0.92f, 0.92f, 0.86f, 1};
  Color centreLineColor{0.95f, 0.78f, 0.2f, 1};
  Color shoulderColor{0.55f, 0.47f, 0.36f, 1};
  float lineWidth = 0.15f;  // edge lines; the centre line is as wide
  float friction = 0.9f;
  int layer = Layers::Road;
  // Segments per chunk object (at least 1). Once a stretch of road can no longer change (both
  // of its ends lie inside the road), `mergeFactor` neighbouring chunks are merged into one
  // section object, and sections likewise, `mergeLevels` times over: a long road stays a few
  // hundred objects however far it runs.
  int markersPerChunk = 8;
  int mergeFactor = 8;
  int mergeLevels = 2;
};

// One road of a network. Markers keep their order; index 0 is the start.
class Road {
 public:
  virtual ~Road() = default;

  virtual const std::string& name() const = 0;
  // The road's object (a child of the network's root); null once restored or destroyed.
  virtual GameObject* gameObject() const = 0;
  virtual const RoadType& type() const = 0;

  virtual std::size_t markerCount() const = 0;
  virtual Vector3 marker(std::size_t index) const = 0;

  // Adds a marker after the last one and returns its index. With `refresh` the part of the
  // mesh it changes is rebuilt at once; without, that part waits for the next Build.
  virtual int AppendMarker(Vector3 position, bool refresh = true) = 0;
  // Adds a marker before the first one (every other marker moves one index up) and
  // returns its index, 0. `refresh` as for AppendMarker.
  virtual int InsertMarkerAtStart(Vector3 position, bool refresh = true) = 0;

  // Chunk objects that hold geometry, and chunks waiting for a rebuild.
  virtual std::size_t chunkCount() const = 0;
  virtual std::size_t staleChunkCount() const = 0;
  // Bytes held by the road's markers and meshes (collider copies in the physics world aside).
  virtual std::size_t memoryBytes() const = 0;

  // Finished sections whose ground lies farther than `distance` from `focus` (horizontally)
  // leave the scene and free their meshes; each comes back, made again from its markers and
  // the same as before, once it lies within `distance` again. Cheap while `focus` stays put.
  virtual void KeepNear(Vector3 focus, float distance) {
    (void)focus;
    (void)distance;
  }
  // Sections released by KeepNear and not back yet.
  virtual std::size_t releasedCount() const { return 0; }
};

class RoadNetwork {
 public:
  virtual ~RoadNetwork() = default;

  // The root object; null once restored or destroyed.
  virtual GameObject* gameObject() const = 0;
  // A road under the root from a copy of `type` and of `markers`. Nothing is built until
  // Build (or a refreshed append or insert) is called.
  virtual std::shared_ptr<Road> CreateRoad(std::string name, const RoadType& type,
                                           std::vector<Vector3> markers) = 0;
  virtual const std::vector<std::shared_ptr<Road>>& roads() const = 0;
  // Makes the meshes of every road from all its markers: the first build of a road makes
  // every chunk; later builds remake only the chunks changed since.
  virtual void Build() = 0;
  // Takes the network out of the scene: destroys the objects the network made (a root
  // given at creation is kept, its road children go) and frees every mesh. Roads and the
  // network then stay inert; calling it again does nothing.
  virtual void Restore() = 0;
  virtual bool restored() const = 0;
};

// The road-mesh service.
class RoadMesh {
 public:
  virtual ~RoadMesh() = default;
  // A new network. With `existingRoot` the roads go under that object, else under a new
  // root object "Road Network" in the active scene.
  virtual std::shared_ptr<RoadNetwork> CreateRoadNetwork(GameObject* existingRoot = nullptr) = 0;
  // A road type with every property at its default.
  virtual std::shared_ptr<RoadType> CreateRoadType() = 0;
};

// Adds the road-mesh service to an engine (once; a second call returns the first).
RoadMesh& InstallRoadMesh(Engine& engine);

}  // namespace mm::platform
