#pragma once
// The road-mesh service: networks of roads kept in chunks of markers. A chunk is one child
// object with a mesh renderer and a mesh collider; appending or inserting a marker changes
// at most the two chunks around it, so the cost of growing a road does not depend on its
// length. Chunks are keyed by a marker's stable number (inserting at the start does not
// renumber them), so an insert at index 0 leaves every built chunk as it is.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Engine.h"
#include "platform/RoadMesh.h"

namespace mm::roadmesh {

class RoadNetworkImpl;

class RoadImpl final : public platform::Road {
 public:
  RoadImpl(Engine& engine, std::string name, const platform::RoadType& type,
           std::vector<Vector3> markers, GameObject& parent);

  const std::string& name() const override { return name_; }
  GameObject* gameObject() const override { return object_.get(); }
  const platform::RoadType& type() const override { return type_; }
  std::size_t markerCount() const override { return markers_.size(); }
  Vector3 marker(std::size_t index) const override { return markers_.at(index); }
  int AppendMarker(Vector3 position, bool refresh) override;
  int InsertMarkerAtStart(Vector3 position, bool refresh) override;
  std::size_t chunkCount() const override;
  std::size_t staleChunkCount() const override { return stale_.size(); }
  std::size_t memoryBytes() const override;
  void KeepNear(Vector3 focus, float distance) override;
  std::size_t releasedCount() const override { return released_.size(); }

  // Stable number of the chunk holding segment `segmentId` (segment s runs from the marker
  // numbered s to s + 1; numbers do not move when markers are inserted at the start).
  long long ChunkOf(long long segmentId) const;
  // Segments in one block of a level (level 0: a chunk).
  long long SegmentsPerBlock(int level) const;
  // The built meshes and object of a block (null when the block holds nothing of its own,
  // for instance a chunk that has been merged into a section).
  MeshRef renderMesh(long long block, int level = 0) const;
  MeshRef colliderMesh(long long block, int level = 0) const;
  GameObject* chunkObject(long long block, int level = 0) const;
  std::size_t blockCount(int level) const;
  // Stable number of the marker at index 0 (it drops by one at each insert).
  long long firstMarkerId() const { return firstId_; }

  void Build();
  void Restore();

 private:
  struct Block {
    Ref<GameObject> object;
    MeshRef render;
    MeshRef collider;
    Vector3 origin;
  };
  // What is left of a released section: its ground, to know when it is near again.
  struct Released {
    float minX, minZ, maxX, maxZ;
  };
  using BlockKey = std::pair<int, long long>;  // level, index
  struct KeyHash {
    std::size_t operator()(const BlockKey& k) const {
      return std::hash<long long>()(k.second * 8 + k.first);
    }
  };
  long long lastSegment() const { return firstId_ + static_cast<long long>(markers_.size()) - 2; }
  void MarkSegment(long long segmentId);
  void RebuildStale();
  void RebuildChunk(long long chunk);
  // Merges the children of block (level, index) once its stretch can no longer change.
  bool TryMerge(int level, long long index);
  void MergeNearEnds();
  GameObject& MakeObject(const std::string& name, Block& b);
  // Meshes of block (level, index) made from the markers, as growing and merging made them.
  void MakeBlock(int level, long long index, Block& out) const;
  // Joins `parts` (neighbours, in order) into one block at the first part's origin.
  static void Join(const std::vector<const Block*>& parts, Block& out);
  static Released GroundOf(const Block& b);
  // Whether no part of block (level, index), whose ground is `g`, lies within `distance`.
  bool IsFar(int level, long long index, const Released& g, Vector3 focus, float distance) const;
  void Release(int level, long long index);
  void Revive(const BlockKey& key);
  bool IsReleased(int level, long long index) const { return released_.count({level, index}) > 0; }
  long long GridCell(float v) const;
  std::uint64_t GridKey(long long cx, long long cz) const;

  Engine& engine_;
  std::string name_;
  platform::RoadType type_;
  std::deque<Vector3> markers_;
  long long firstId_ = 0;
  Ref<GameObject> object_;
  std::vector<std::unordered_map<long long, Block>> levels_;  // [0]: chunks, then sections
  std::vector<long long> stale_;                              // chunk numbers, each once
  bool built_ = false;
  bool restored_ = false;
  // Released sections, and a coarse grid over their ground to find the ones near a point.
  std::unordered_map<BlockKey, Released, KeyHash> released_;
  std::unordered_map<std::uint64_t, std::vector<BlockKey>> releasedGrid_;
  Vector3 lastFocus_{1e30f, 0, 1e30f};
  float lastDistance_ = -1;
  std::size_t lastBlocks_ = 0;
  long long trimAtFrame_ = -1;  // when to give freed pages back after a release
};

class RoadNetworkImpl final : public platform::RoadNetwork {
 public:
  RoadNetworkImpl(Engine& engine, GameObject* existingRoot);

  GameObject* gameObject() const override { return root_.get(); }
  std::shared_ptr<platform::Road> CreateRoad(std::string name, const platform::RoadType& type,
                                             std::vector<Vector3> markers) override;
  const std::vector<std::shared_ptr<platform::Road>>& roads() const override { return roads_; }
  void Build() override;
  void Restore() override;
  bool restored() const override { return restored_; }

 private:
  Engine& engine_;
  Ref<GameObject> root_;
  bool ownsRoot_ = true;
  bool restored_ = false;
  std::vector<std::shared_ptr<platform::Road>> roads_;
  std::vector<RoadImpl*> impls_;
};

class RoadMeshService final : public Service, public platform::RoadMesh {
 public:
  explicit RoadMeshService(Engine& engine) : engine_(engine) {}
  std::shared_ptr<platform::RoadNetwork> CreateRoadNetwork(GameObject* existingRoot) override;
  std::shared_ptr<platform::RoadType> CreateRoadType() override;

 private:
  Engine& engine_;
};

}  // namespace mm::roadmesh
