/*
 * Turns lists of road markers into meshes and colliders, and keeps only the stretches near a focus
 * point loaded. Segments have ids that stay fixed while the road grows at either end, and groups
 * of them form chunks. A new marker makes its neighbouring chunks stale; RebuildStale builds those
 * again and then joins finished neighbours into larger sections, which are never changed
 * afterwards. KeepNear releases far sections of the top level, remembering only their ground
 * rectangle, and builds them again from the markers when the focus returns. Restore ends a road or
 * network for good.
 */
#include "engine/roadmesh/RoadMeshService.h"

#include <algorithm>
#include <cmath>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/roadmesh/RoadRibbon.h"
#include "platform/Physics.h"

namespace mm::roadmesh {

namespace {

// Plain division rounds toward zero, which would put segment -1 into chunk 0 beside segment 0. Ids
// go negative when markers are inserted at the start, so this rounds down: -1 over 8 gives -1.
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

// A released section frees a few hundred kilobytes of mesh and tree in many mid-size blocks,
// while tiles and props keep allocating around them: the holes are reused only in part, so the
// heap's resident pages would follow the most road ever held near at once. Giving the free
// pages back once the section is gone keeps resident memory with what is held now.
void ReturnFreedMemory() {
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

}  // namespace

// --- road ---

RoadImpl::RoadImpl(Engine& engine, std::string name, const platform::RoadType& type,
                   std::vector<Vector3> markers, GameObject& parent)
    : engine_(engine),
      name_(std::move(name)),
      type_(type),
      markers_(markers.begin(), markers.end()) {
  // These limits keep later arithmetic sound: a chunk size of 0 would divide by zero in ChunkOf,
  // and a merge factor of 1 would give sections no larger than their parts. levels_[0] holds the
  // chunks, the rest the merged sections.
  type_.markersPerChunk = std::max(1, type_.markersPerChunk);
  type_.mergeFactor = std::max(2, type_.mergeFactor);
  type_.mergeLevels = std::clamp(type_.mergeLevels, 0, 4);
  levels_.resize(static_cast<std::size_t>(type_.mergeLevels) + 1);
  GameObject& o = engine_.CreateObject(name_, &parent.transform());
  o.layer = type_.layer;
  object_ = Ref<GameObject>(o);
}

// With 8 markers per chunk and a merge factor of 8, level 0 covers 8 segments, level 1 covers 64
// and level 2 covers 512.
long long RoadImpl::SegmentsPerBlock(int level) const {
  long long n = type_.markersPerChunk;
  for (int l = 0; l < level; ++l) n *= type_.mergeFactor;
  return n;
}

long long RoadImpl::ChunkOf(long long segmentId) const {
  return FloorDiv(segmentId, type_.markersPerChunk);
}

void RoadImpl::MarkSegment(long long segmentId) {
  // Callers may name a neighbour that does not exist, such as the segment before the first one; it
  // is dropped here.
  if (segmentId < firstId_ || segmentId > lastSegment()) return;
  const long long c = ChunkOf(segmentId);
  if (std::find(stale_.begin(), stale_.end(), c) == stale_.end()) stale_.push_back(c);
}

int RoadImpl::AppendMarker(Vector3 position, bool refresh) {
  markers_.push_back(position);
  // Segment i runs from marker i to marker i + 1. With markers 0 to 9, the appended one gets id
  // 10, so segment 9 is new and segment 8 changes its end. The return value is an index into
  // markers_, not an id.
  const long long id = firstId_ + static_cast<long long>(markers_.size()) - 1;
  // The new segment, and the one before it whose end tangent now sees the new marker.
  MarkSegment(id - 1);
  MarkSegment(id - 2);
  if (refresh) RebuildStale();
  return static_cast<int>(markers_.size() - 1);
}

int RoadImpl::InsertMarkerAtStart(Vector3 position, bool refresh) {
  markers_.push_front(position);
  // The ids of existing markers stay as they are while their indices move up by one. firstId_ has
  // to drop before the marking, or MarkSegment would reject the new segment as outside the road.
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
      for (long long c = ChunkOf(firstId_); c <= ChunkOf(lastSegment()); ++c) stale_.push_back(c);
      // Markers added before the first Build may have queued some chunks already, so duplicates
      // are taken out.
      std::sort(stale_.begin(), stale_.end());
      stale_.erase(std::unique(stale_.begin(), stale_.end()), stale_.end());
    }
    RebuildStale();
    // A road made long at once merges every stretch that is already final.
    for (int l = 1; l < static_cast<int>(levels_.size()); ++l) {
      const long long n = SegmentsPerBlock(l);
      for (long long i = FloorDiv(firstId_, n); i <= FloorDiv(std::max(firstId_, lastSegment()), n);
           ++i)
        TryMerge(l, i);
    }
    return;
  }
  RebuildStale();
}

void RoadImpl::RebuildStale() {
  if (restored_) {
    stale_.clear();
    return;
  }
  if (stale_.empty()) return;
  std::vector<long long> todo;
  // The queue is emptied before the merging starts, because TryMerge refuses a section while one
  // of its chunks is still listed as stale.
  todo.swap(stale_);
  for (long long c : todo) RebuildChunk(c);
  MergeNearEnds();
}

void RoadImpl::MergeNearEnds() {
  // Growing an end can only finish the blocks just inside it.
  for (int l = 1; l < static_cast<int>(levels_.size()); ++l) {
    // A block is finished once the segment after it exists. With n = 64, block 0 ends at segment
    // 63 and is picked when lastSegment() reaches 64; at the other end, block -1 is picked when
    // firstId_ reaches -65.
    const long long n = SegmentsPerBlock(l);
    TryMerge(l, FloorDiv(lastSegment() - n, n));
    TryMerge(l, FloorDiv(firstId_ + n, n));
  }
}

GameObject& RoadImpl::MakeObject(const std::string& name, Block& b) {
  GameObject& made = engine_.CreateObject(name, &object_->transform());
  made.layer = type_.layer;
  auto& r = made.AddComponent<platform::MeshRenderer>();
  r.mesh = b.render;
  r.material = type_.material;
  r.castShadows = false;
  auto& mc = made.AddComponent<platform::MeshCollider>(b.collider);
  mc.SetFriction(type_.friction);
  b.object = Ref<GameObject>(made);
  // Vertices are stored relative to the block's origin, so the object has to stand there for the
  // road to appear in place.
  made.transform().SetPosition(b.origin);
  return made;
}

void RoadImpl::RebuildChunk(long long c) {
  GameObject* road = object_.get();
  if (!road) return;  // the road's object went with its scene: nothing to draw into
  const long long k = type_.markersPerChunk;
  // The chunk is clipped to the road that exists: with k = 8 and firstId_ = 3, chunk 0 covers
  // segments 3 to 7. endSeg is one past the last.
  const long long firstSeg = std::max(c * k, firstId_);
  const long long endSeg = std::min(c * k + k, lastSegment() + 1);
  // A stretch already merged into a section is final: nothing of it is rebuilt.
  for (int l = 1; l < static_cast<int>(levels_.size()); ++l)
    if (levels_[static_cast<std::size_t>(l)].count(FloorDiv(c * k, SegmentsPerBlock(l))) ||
        IsReleased(l, FloorDiv(c * k, SegmentsPerBlock(l))))
      return;
  auto& chunks = levels_[0];
  if (endSeg <= firstSeg) {
    auto it = chunks.find(c);
    if (it != chunks.end()) {
      if (GameObject* o = it->second.object.get()) engine_.Destroy(o);
      chunks.erase(it);
    }
    return;
  }
  Block& ch = chunks[c];
  const auto i0 = static_cast<std::size_t>(firstSeg - firstId_);
  const auto i1 = static_cast<std::size_t>(endSeg - firstId_);
  ch.origin = markers_[i0];
  // An existing object already uses these meshes, so they are refilled in place instead of
  // replaced.
  if (!ch.render) ch.render = std::make_shared<Mesh>();
  if (!ch.collider) ch.collider = std::make_shared<Mesh>();
  BuildRibbon(type_, markers_, i0, i1, firstSeg, ch.origin, *ch.render, *ch.collider);
  ch.render->MarkChanged();
  ch.collider->MarkChanged();
  GameObject* o = ch.object.get();
  if (!o || o->pendingDestroy())
    MakeObject("Road Chunk " + std::to_string(c), ch);
  else
    o->transform().SetPosition(ch.origin);
}

bool RoadImpl::TryMerge(int level, long long index) {
  if (restored_ || !object_ || level < 1 || level >= static_cast<int>(levels_.size())) return false;
  auto& here = levels_[static_cast<std::size_t>(level)];
  if (here.count(index) || IsReleased(level, index)) return false;
  // Final once the segments on both sides exist: no tangent inside can change any more.
  const long long n = SegmentsPerBlock(level);
  // Block 0 of 64 segments needs segments -1 and 64 to exist. The block at either tip of the road
  // therefore stays in smaller pieces until the road grows past it.
  if (!(firstId_ <= index * n - 1 && lastSegment() >= (index + 1) * n)) return false;
  const long long f = type_.mergeFactor;
  auto& below = levels_[static_cast<std::size_t>(level - 1)];
  for (long long i = index * f; i < (index + 1) * f; ++i) {
    // Missing merged parts are tried first, so one call can complete several levels; chunks are
    // not built here, and one that is missing ends the attempt.
    if (!below.count(i) && level - 1 > 0) TryMerge(level - 1, i);
    auto it = below.find(i);
    if (it == below.end() || !it->second.render) return false;
  }
  // RebuildChunk skips merged stretches, so joining a stale chunk would freeze its outdated shape.
  if (level - 1 == 0)
    for (long long c : stale_)
      if (c >= index * f && c < (index + 1) * f) return false;

  std::vector<const Block*> parts;
  for (long long i = index * f; i < (index + 1) * f; ++i) parts.push_back(&below.at(i));
  Block merged;
  // parts points into the level below, so the join has to finish before those entries are erased.
  Join(parts, merged);
  for (long long i = index * f; i < (index + 1) * f; ++i) {
    if (GameObject* o = below.at(i).object.get()) engine_.Destroy(o);
    below.erase(i);
  }
  Block& placed = here[index] = std::move(merged);
  MakeObject("Road Section " + std::to_string(level) + "-" + std::to_string(index), placed);
  return true;
}

void RoadImpl::Join(const std::vector<const Block*>& parts, Block& out) {
  out.origin = parts.front()->origin;
  out.render = std::make_shared<Mesh>();
  out.collider = std::make_shared<Mesh>();
  std::size_t rv = 0, ri = 0, cv = 0, ci = 0;
  for (const Block* b : parts) {
    rv += b->render->vertices.size();
    ri += b->render->indices.size();
    cv += b->collider->vertices.size();
    ci += b->collider->indices.size();
  }
  Mesh& R = *out.render;
  Mesh& C = *out.collider;
  R.vertices.reserve(rv);
  R.normals.reserve(rv);
  R.uvs.reserve(rv);
  R.colors.reserve(rv);
  R.indices.reserve(ri);
  C.vertices.reserve(cv);
  C.indices.reserve(ci);
  for (const Block* b : parts) {
    // Each part is moved from its own origin to the first part's: one that starts 50 m further on
    // has 50 m added to its vertices. Its indices are raised by the vertex count so far, so after
    // 120 vertices index 0 becomes 120. Render and collider meshes count separately.
    const Vector3 shift = b->origin - out.origin;
    const auto rbase = static_cast<std::uint32_t>(R.vertices.size());
    for (const Vector3& v : b->render->vertices) R.vertices.push_back(v + shift);
    R.normals.insert(R.normals.end(), b->render->normals.begin(), b->render->normals.end());
    R.uvs.insert(R.uvs.end(), b->render->uvs.begin(), b->render->uvs.end());
    R.colors.insert(R.colors.end(), b->render->colors.begin(), b->render->colors.end());
    for (std::uint32_t x : b->render->indices) R.indices.push_back(x + rbase);
    const auto cbase = static_cast<std::uint32_t>(C.vertices.size());
    for (const Vector3& v : b->collider->vertices) C.vertices.push_back(v + shift);
    for (std::uint32_t x : b->collider->indices) C.indices.push_back(x + cbase);
  }
  // GroundOf reads the render bounds to decide whether a section is far, so they must match the
  // joined vertices.
  R.RecalculateBounds();
  C.RecalculateBounds();
  R.MarkChanged();
  C.MarkChanged();
}

// Builds a block from the markers alone, without scene objects or changes to levels_. Higher
// levels build their mergeFactor parts recursively and join them; the parts are freed on return.
// Revive relies on this giving the released shape again, which holds because the markers around a
// merged section no longer change.
void RoadImpl::MakeBlock(int level, long long index, Block& out) const {
  if (level == 0) {
    const long long k = type_.markersPerChunk;
    const long long firstSeg = std::max(index * k, firstId_);
    const long long endSeg = std::min(index * k + k, lastSegment() + 1);
    out.render = std::make_shared<Mesh>();
    out.collider = std::make_shared<Mesh>();
    if (endSeg <= firstSeg) return;
    const auto i0 = static_cast<std::size_t>(firstSeg - firstId_);
    const auto i1 = static_cast<std::size_t>(endSeg - firstId_);
    out.origin = markers_[i0];
    BuildRibbon(type_, markers_, i0, i1, firstSeg, out.origin, *out.render, *out.collider);
    out.render->MarkChanged();
    out.collider->MarkChanged();
    return;
  }
  const long long f = type_.mergeFactor;
  std::vector<Block> below(static_cast<std::size_t>(f));
  std::vector<const Block*> parts;
  for (long long i = 0; i < f; ++i) {
    MakeBlock(level - 1, index * f + i, below[static_cast<std::size_t>(i)]);
    parts.push_back(&below[static_cast<std::size_t>(i)]);
  }
  Join(parts, out);
}

RoadImpl::Released RoadImpl::GroundOf(const Block& b) {
  const Bounds& k = b.render->bounds;
  const Vector3 mn = k.min() + b.origin, mx = k.max() + b.origin;
  return {mn.x, mn.z, mx.x, mx.z};
}

// Cells are 1000 m wide and numbered by rounding down, so -0.5 lies in cell -1. The clamp keeps
// huge coordinates within what GridKey can pack into 32 bits.
long long RoadImpl::GridCell(float v) const {
  constexpr double kCell = 1000;
  const double c = std::floor(static_cast<double>(v) / kCell);
  return static_cast<long long>(std::clamp(c, -1e9, 1e9));
}

std::uint64_t RoadImpl::GridKey(long long cx, long long cz) const {
  // The mask keeps a negative cz out of the upper half: without it, -1 would set all 64 bits and
  // disturb cx.
  return (static_cast<std::uint64_t>(cx) << 32) ^ (static_cast<std::uint64_t>(cz) & 0xffffffffu);
}

// The rectangle is measured while the mesh still exists, then listed in each grid cell it touches:
// x from 900 to 2100 goes into cells 0, 1 and 2. A block that is absent is ignored.
void RoadImpl::Release(int level, long long index) {
  auto& l = levels_[static_cast<std::size_t>(level)];
  auto it = l.find(index);
  if (it == l.end() || !it->second.render) return;
  const Released g = GroundOf(it->second);
  if (GameObject* o = it->second.object.get()) engine_.Destroy(o);
  l.erase(it);
  released_[{level, index}] = g;
  for (long long cx = GridCell(g.minX); cx <= GridCell(g.maxX); ++cx)
    for (long long cz = GridCell(g.minZ); cz <= GridCell(g.maxZ); ++cz)
      releasedGrid_[GridKey(cx, cz)].push_back({level, index});
}

void RoadImpl::Revive(const BlockKey& key) {
  auto it = released_.find(key);
  if (it == released_.end()) return;
  const Released g = it->second;
  released_.erase(it);
  // The stored rectangle leads back to the same cells that Release filled, so no entry for this
  // section stays behind.
  for (long long cx = GridCell(g.minX); cx <= GridCell(g.maxX); ++cx)
    for (long long cz = GridCell(g.minZ); cz <= GridCell(g.maxZ); ++cz) {
      auto cell = releasedGrid_.find(GridKey(cx, cz));
      if (cell == releasedGrid_.end()) continue;
      auto& v = cell->second;
      v.erase(std::remove(v.begin(), v.end(), key), v.end());
      if (v.empty()) releasedGrid_.erase(cell);
    }
  Block& b = levels_[static_cast<std::size_t>(key.first)][key.second];
  MakeBlock(key.first, key.second, b);
  MakeObject("Road Section " + std::to_string(key.first) + "-" + std::to_string(key.second), b);
}

bool RoadImpl::IsFar(int level, long long index, const Released& g, Vector3 focus,
                     float distance) const {
  // Distance to the rectangle is 0 on an axis where the focus lies within it; with x from 0 to
  // 1000 and the focus at 1300, dx is 300. This cheap test settles most clearly distant sections
  // before the markers are walked.
  const float dx = std::max({g.minX - focus.x, 0.0f, focus.x - g.maxX});
  const float dz = std::max({g.minZ - focus.z, 0.0f, focus.z - g.maxZ});
  if (dx * dx + dz * dz > distance * distance) return true;
  // A winding section's box holds much ground the road never crosses: measure to the road
  // itself. The ribbon is a curve through the markers, no farther from each chord than a
  // quarter of its length, and half its width plus a verge to the side.
  const long long n = SegmentsPerBlock(level);
  const long long first = std::max(index * n, firstId_);
  const long long end = std::min((index + 1) * n, lastSegment() + 1);
  const float side = type_.width * 0.5f + std::max(0.0f, type_.shoulderWidth);
  for (long long sgm = first; sgm < end; ++sgm) {
    const Vector3 a = markers_[static_cast<std::size_t>(sgm - firstId_)];
    const Vector3 b = markers_[static_cast<std::size_t>(sgm - firstId_ + 1)];
    const float abx = b.x - a.x, abz = b.z - a.z;
    const float len2 = abx * abx + abz * abz;
    // t marks the point of the chord nearest the focus, held between its ends; a chord of zero
    // length uses its first marker.
    const float t =
        len2 > 0 ? std::clamp(((focus.x - a.x) * abx + (focus.z - a.z) * abz) / len2, 0.0f, 1.0f)
                 : 0.0f;
    const float px = a.x + abx * t - focus.x, pz = a.z + abz * t - focus.z;
    // For a distance of 500, a side of 5 and a 50 m chord, reach is 500 + 5 + 12.5 = 517.5.
    const float reach = distance + side + 0.25f * std::sqrt(len2);
    // A chord that is not a number cannot be measured: keep the section.
    if (!(px * px + pz * pz > reach * reach)) return false;
  }
  return true;
}

void RoadImpl::KeepNear(Vector3 focus, float distance) {
  // This comes before the early returns so that the trim still happens when the focus stands
  // still.
  if (trimAtFrame_ >= 0 && engine_.time().frameCount >= trimAtFrame_) {
    trimAtFrame_ = -1;
    ReturnFreedMemory();
  }
  // The negated comparison also turns away a distance that is not a number. Without merged levels
  // nothing is ever released.
  if (restored_ || !object_ || levels_.size() < 2 || !(distance >= 0)) return;
  if (!std::isfinite(focus.x) || !std::isfinite(focus.z)) return;
  // Sections are kilometres long: nothing changes while the focus moves a few metres and no
  // section was made.
  const std::size_t blocks = chunkCount();
  if (distance == lastDistance_ && blocks == lastBlocks_ &&
      Vector3::HorizontalDistance(focus, lastFocus_) < 20)
    return;
  lastFocus_ = focus;
  lastDistance_ = distance;

  // Only the top level's sections go: the levels below are still waiting to be merged.
  const int top = static_cast<int>(levels_.size()) - 1;
  // Release erases from the map being walked, so the indices are collected first.
  std::vector<long long> away;
  for (const auto& [index, b] : levels_[static_cast<std::size_t>(top)])
    if (b.render && IsFar(top, index, GroundOf(b), focus, distance)) away.push_back(index);
  for (long long index : away) Release(top, index);
  // The sections' objects go at the end of this frame, their meshes and trees with them.
  if (!away.empty()) trimAtFrame_ = engine_.time().frameCount + 2;

  std::vector<BlockKey> back;
  // A section within distance has a rectangle that overlaps this square, so searching these cells
  // finds it. It may be listed in several cells, hence the check for duplicates. Since both
  // directions use the same IsFar test, a section released above does not come straight back.
  for (long long cx = GridCell(focus.x - distance); cx <= GridCell(focus.x + distance); ++cx)
    for (long long cz = GridCell(focus.z - distance); cz <= GridCell(focus.z + distance); ++cz) {
      auto cell = releasedGrid_.find(GridKey(cx, cz));
      if (cell == releasedGrid_.end()) continue;
      for (const BlockKey& k : cell->second)
        if (!IsFar(k.first, k.second, released_.at(k), focus, distance) &&
            std::find(back.begin(), back.end(), k) == back.end())
          back.push_back(k);
    }
  // back holds copies of the keys, because Revive removes entries from the very cell lists they
  // came from.
  for (const BlockKey& k : back) Revive(k);
  // Counting again after the changes keeps this pass's own releases and rebuilds from triggering
  // another one.
  lastBlocks_ = chunkCount();
}

std::size_t RoadImpl::chunkCount() const {
  std::size_t n = 0;
  for (const auto& l : levels_) n += l.size();
  return n;
}

std::size_t RoadImpl::blockCount(int level) const {
  return level >= 0 && level < static_cast<int>(levels_.size())
             ? levels_[static_cast<std::size_t>(level)].size()
             : 0;
}

// An estimate: each map entry is charged two extra pointers, and meshes count by vector capacity.
// A released section costs only its key and rectangle.
std::size_t RoadImpl::memoryBytes() const {
  std::size_t b = sizeof(*this) + markers_.size() * sizeof(Vector3);
  for (const auto& l : levels_)
    for (const auto& [key, blk] : l)
      b += sizeof(key) + sizeof(blk) + 2 * sizeof(void*) + MeshBytes(blk.render) +
           MeshBytes(blk.collider);
  b += released_.size() * (sizeof(BlockKey) + sizeof(Released) + 2 * sizeof(void*));
  return b;
}

// Null also for a block that was merged into a higher level or released, so callers cannot take
// null to mean that the road has no such stretch.
MeshRef RoadImpl::renderMesh(long long block, int level) const {
  if (level < 0 || level >= static_cast<int>(levels_.size())) return nullptr;
  const auto& l = levels_[static_cast<std::size_t>(level)];
  auto it = l.find(block);
  return it == l.end() ? nullptr : it->second.render;
}

MeshRef RoadImpl::colliderMesh(long long block, int level) const {
  if (level < 0 || level >= static_cast<int>(levels_.size())) return nullptr;
  const auto& l = levels_[static_cast<std::size_t>(level)];
  auto it = l.find(block);
  return it == l.end() ? nullptr : it->second.collider;
}

GameObject* RoadImpl::chunkObject(long long block, int level) const {
  if (level < 0 || level >= static_cast<int>(levels_.size())) return nullptr;
  const auto& l = levels_[static_cast<std::size_t>(level)];
  auto it = l.find(block);
  return it == l.end() ? nullptr : it->second.object.get();
}

void RoadImpl::Restore() {
  if (restored_) return;
  // The flag is not cleared again in this file: from here on Build, RebuildStale, TryMerge and
  // KeepNear no longer build anything, though markers can still be added.
  restored_ = true;
  if (GameObject* o = object_.get()) engine_.Destroy(o);
  object_.reset();
  for (auto& l : levels_) l.clear();
  stale_.clear();
  released_.clear();
  releasedGrid_.clear();
}

// --- network ---

RoadNetworkImpl::RoadNetworkImpl(Engine& engine, GameObject* existingRoot) : engine_(engine) {
  if (existingRoot) {
    root_ = Ref<GameObject>(existingRoot);
    // A root passed in belongs to the caller, and Restore leaves it in the scene.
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
  // Null after Restore or once the root object is gone, so callers have to check. A new road has
  // no meshes until Build runs or a marker is added with refresh.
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
  // Roads are taken down before the root, as their objects hang beneath it.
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
  auto t = std::make_shared<platform::RoadType>();
  // Sections of 64 segments (3.2 km): far ones are released, so the road stays few objects
  // without the long merges of a second level, whose cost shows as a hitch.
  t->mergeLevels = 1;
  return t;
}

}  // namespace mm::roadmesh

namespace mm::platform {

RoadMesh& InstallRoadMesh(Engine& engine) {
  // Calling this again returns the service already installed, so existing road networks keep
  // theirs.
  if (RoadMesh* existing = engine.Get<RoadMesh>()) return *existing;
  return engine.AddService<RoadMesh>(std::make_unique<roadmesh::RoadMeshService>(engine));
}

}  // namespace mm::platform
