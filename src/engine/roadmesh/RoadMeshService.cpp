#include "engine/roadmesh/RoadMeshService.h"

#include <algorithm>

#include "engine/roadmesh/RoadRibbon.h"
#include "platform/Physics.h"

namespace mm::roadmesh {

namespace {

long long FloorDiv(long long a, long long b) {
  long long q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

template <class T>
std::size_t Bytes(const std::vector<T>& v) {
  return v.capacity() * sizeof(T);
}

std::size_t MeshBytes(const MeshRef& m) {
  if (!m) return 0;
  return sizeof(Mesh) + Bytes(m->vertices) + Bytes(m->normals) + Bytes(m->uvs) + Bytes(m->colors) +
         Bytes(m->indices);
}

}  // namespace

// --- road ---

RoadImpl::RoadImpl(Engine& engine, std::string name, const platform::RoadType& type,
                   std::vector<Vector3> markers, GameObject& parent)
    : engine_(engine),
      name_(std::move(name)),
      type_(type),
      markers_(markers.begin(), markers.end()) {
  type_.markersPerChunk = std::max(1, type_.markersPerChunk);
  GameObject& o = engine_.CreateObject(name_, &parent.transform());
  o.layer = type_.layer;
  object_ = Ref<GameObject>(o);
}

long long RoadImpl::ChunkOf(long long segmentId) const {
  return FloorDiv(segmentId, type_.markersPerChunk);
}

void RoadImpl::MarkSegment(long long segmentId) {
  const long long last = firstId_ + static_cast<long long>(markers_.size()) - 2;
  if (segmentId < firstId_ || segmentId > last) return;
  const long long c = ChunkOf(segmentId);
  if (std::find(stale_.begin(), stale_.end(), c) == stale_.end()) stale_.push_back(c);
}

int RoadImpl::AppendMarker(Vector3 position, bool refresh) {
  markers_.push_back(position);
  const long long id = firstId_ + static_cast<long long>(markers_.size()) - 1;
  // The new segment, and the one before it whose end tangent now sees the new marker.
  MarkSegment(id - 1);
  MarkSegment(id - 2);
  if (refresh) RebuildStale();
  return static_cast<int>(markers_.size() - 1);
}

int RoadImpl::InsertMarkerAtStart(Vector3 position, bool refresh) {
  markers_.push_front(position);
  --firstId_;
  MarkSegment(firstId_);
  MarkSegment(firstId_ + 1);
  if (refresh) RebuildStale();
  return 0;
}

void RoadImpl::Build() {
  if (restored_) return;
  if (!built_) {
    built_ = true;
    if (markers_.size() >= 2) {
      const long long first = ChunkOf(firstId_);
      const long long last = ChunkOf(firstId_ + static_cast<long long>(markers_.size()) - 2);
      for (long long c = first; c <= last; ++c) stale_.push_back(c);
      std::sort(stale_.begin(), stale_.end());
      stale_.erase(std::unique(stale_.begin(), stale_.end()), stale_.end());
    }
  }
  RebuildStale();
}

void RoadImpl::RebuildStale() {
  if (restored_) {
    stale_.clear();
    return;
  }
  std::vector<long long> todo;
  todo.swap(stale_);
  for (long long c : todo) RebuildChunk(c);
}

void RoadImpl::RebuildChunk(long long c) {
  GameObject* road = object_.get();
  if (!road) return;  // the road's object went with its scene: nothing to draw into
  const long long k = type_.markersPerChunk;
  const long long firstSeg = std::max(c * k, firstId_);
  const long long endSeg =
      std::min(c * k + k, firstId_ + static_cast<long long>(markers_.size()) - 1);
  Chunk& ch = chunks_[c];
  if (endSeg <= firstSeg) {
    if (GameObject* o = ch.object.get()) engine_.Destroy(o);
    chunks_.erase(c);
    return;
  }
  const auto i0 = static_cast<std::size_t>(firstSeg - firstId_);
  const auto i1 = static_cast<std::size_t>(endSeg - firstId_);
  const Vector3 origin = markers_[i0];
  if (!ch.render) ch.render = std::make_shared<Mesh>();
  if (!ch.collider) ch.collider = std::make_shared<Mesh>();
  BuildRibbon(type_, markers_, i0, i1, firstSeg, origin, *ch.render, *ch.collider);
  // Keep no spare capacity: a long road holds thousands of these.
  ch.render->vertices.shrink_to_fit();
  ch.render->normals.shrink_to_fit();
  ch.render->uvs.shrink_to_fit();
  ch.render->colors.shrink_to_fit();
  ch.render->indices.shrink_to_fit();
  ch.collider->vertices.shrink_to_fit();
  ch.collider->indices.shrink_to_fit();
  ch.render->MarkChanged();
  ch.collider->MarkChanged();

  GameObject* o = ch.object.get();
  if (!o || o->pendingDestroy()) {
    GameObject& made = engine_.CreateObject("Road Chunk " + std::to_string(c), &road->transform());
    made.layer = type_.layer;
    auto& r = made.AddComponent<platform::MeshRenderer>();
    r.mesh = ch.render;
    r.material = type_.material;
    r.castShadows = false;
    auto& mc = made.AddComponent<platform::MeshCollider>(ch.collider);
    mc.SetFriction(type_.friction);
    ch.object = Ref<GameObject>(made);
    o = &made;
  }
  o->transform().SetPosition(origin);
}

std::size_t RoadImpl::chunkCount() const {
  return chunks_.size();
}

std::size_t RoadImpl::memoryBytes() const {
  std::size_t b = sizeof(*this) + markers_.size() * sizeof(Vector3);
  for (const auto& [key, ch] : chunks_)
    b += sizeof(key) + sizeof(ch) + 2 * sizeof(void*) + MeshBytes(ch.render) +
         MeshBytes(ch.collider);
  return b;
}

MeshRef RoadImpl::renderMesh(long long chunk) const {
  auto it = chunks_.find(chunk);
  return it == chunks_.end() ? nullptr : it->second.render;
}

MeshRef RoadImpl::colliderMesh(long long chunk) const {
  auto it = chunks_.find(chunk);
  return it == chunks_.end() ? nullptr : it->second.collider;
}

GameObject* RoadImpl::chunkObject(long long chunk) const {
  auto it = chunks_.find(chunk);
  return it == chunks_.end() ? nullptr : it->second.object.get();
}

void RoadImpl::Restore() {
  if (restored_) return;
  restored_ = true;
  if (GameObject* o = object_.get()) engine_.Destroy(o);
  object_.reset();
  chunks_.clear();
  stale_.clear();
}

// --- network ---

RoadNetworkImpl::RoadNetworkImpl(Engine& engine, GameObject* existingRoot) : engine_(engine) {
  if (existingRoot) {
    root_ = Ref<GameObject>(existingRoot);
    ownsRoot_ = false;
  } else {
    GameObject& o = engine_.CreateObject("Road Network");
    o.layer = Layers::Road;
    root_ = Ref<GameObject>(o);
  }
}

std::shared_ptr<platform::Road> RoadNetworkImpl::CreateRoad(std::string name,
                                                            const platform::RoadType& type,
                                                            std::vector<Vector3> markers) {
  GameObject* root = root_.get();
  if (restored_ || !root) return nullptr;
  auto road = std::make_shared<RoadImpl>(engine_, std::move(name), type, std::move(markers), *root);
  impls_.push_back(road.get());
  roads_.push_back(road);
  return road;
}

void RoadNetworkImpl::Build() {
  if (restored_) return;
  for (RoadImpl* r : impls_) r->Build();
}

void RoadNetworkImpl::Restore() {
  if (restored_) return;
  restored_ = true;
  for (RoadImpl* r : impls_) r->Restore();
  if (ownsRoot_)
    if (GameObject* o = root_.get()) engine_.Destroy(o);
  root_.reset();
}

// --- service ---

std::shared_ptr<platform::RoadNetwork> RoadMeshService::CreateRoadNetwork(
    GameObject* existingRoot) {
  return std::make_shared<RoadNetworkImpl>(engine_, existingRoot);
}

std::shared_ptr<platform::RoadType> RoadMeshService::CreateRoadType() {
  return std::make_shared<platform::RoadType>();
}

}  // namespace mm::roadmesh

namespace mm::platform {

RoadMesh& InstallRoadMesh(Engine& engine) {
  if (RoadMesh* existing = engine.Get<RoadMesh>()) return *existing;
  return engine.AddService<RoadMesh>(std::make_unique<roadmesh::RoadMeshService>(engine));
}

}  // namespace mm::platform
