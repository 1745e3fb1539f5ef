/*
 * Gives materials, mesh renderers, cameras and post effects their behaviour. Cameras join the
 * rendering service when enabled and leave when disabled, and are then asked for view and
 * projection matrices. Lookups that miss answer with null or the caller's fallback.
 */
#include "platform/Rendering.h"

#include "core/Engine.h"
#include "core/GameObject.h"
#include "core/Transform.h"

namespace mm::platform {

void Material::EnableKeyword(std::string_view keyword) {
  if (keyword.empty()) return;
  // version_ moves only when the set really changes, so enabling the same keyword twice counts
  // once.
  if (keywords_.emplace(keyword).second) ++version_;
}

void Material::DisableKeyword(std::string_view keyword) {
  auto it = keywords_.find(keyword);
  if (it == keywords_.end()) return;
  keywords_.erase(it);
  ++version_;
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return keywords_.find(keyword) != keywords_.end();
}

// A null material removes the path; a path already present gets the new material.
void MaterialRegistry::Register(std::string path, MaterialRef material) {
  if (!material) {
    auto it = materials_.find(path);
    if (it != materials_.end()) materials_.erase(it);
    return;
  }
  materials_[std::move(path)] = std::move(material);
}

MaterialRef MaterialRegistry::Load(std::string_view path) const {
  auto it = materials_.find(path);
  return it == materials_.end() ? nullptr : it->second;
}

std::vector<std::string> MaterialRegistry::paths() const {
  std::vector<std::string> out;
  out.reserve(materials_.size());
  for (auto& [p, m] : materials_) out.push_back(p);
  return out;
}

Bounds MeshRenderer::bounds() const {
  const Transform& t = transform();
  if (!mesh) return Bounds(t.position(), Vector3::zero());
  const Bounds& local = mesh->bounds;
  Vector3 mn = local.min(), mx = local.max();
  const Matrix4& m = t.localToWorldMatrix();
  // Starts from a real corner, since a box begun at the origin would always contain the origin.
  // The bits of i pick the other corners: i = 5 takes max x, min y, max z.
  Bounds out(m.MultiplyPoint(mn), Vector3::zero());
  for (int i = 1; i < 8; ++i) {
    Vector3 c{(i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z};
    out.Encapsulate(m.MultiplyPoint(c));
  }
  return out;
}

void Camera::OnEnable() {
  if (auto* r = engine().Get<Rendering>()) r->AddCamera(this);
}

void Camera::OnDisable() {
  if (auto* r = engine().Get<Rendering>()) r->RemoveCamera(this);
}

Matrix4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  // The transform's scale is left out, so a scaled camera object does not stretch the view.
  Matrix4 view = Matrix4::TRS(t.position(), t.rotation(), Vector3::one()).InverseAffine();
  // Our cameras look along +z; OpenGL's view space looks along -z.
  for (int c = 0; c < 4; ++c) view.at(2, c) = -view.at(2, c);
  return view;
}

Matrix4 Camera::projectionMatrix(float aspect) const {
  // An aspect of zero or less, as from an empty window, counts as square.
  return Matrix4::Perspective(fieldOfView, aspect > 0 ? aspect : 1.0f, nearClipPlane, farClipPlane);
}

float PostEffect::GetFloat(std::string_view key, float fallback) const {
  auto it = floats.find(key);
  return it == floats.end() ? fallback : it->second;
}

Color PostEffect::GetColor(std::string_view key, Color fallback) const {
  auto it = colors.find(key);
  return it == colors.end() ? fallback : it->second;
}

// The reference outlives growth of the list, because each effect sits in its own shared_ptr. Get
// finds the first effect of a type, so a second one of that type stays hidden from it.
PostEffect& Profile::Add(std::string type) {
  effects.push_back(std::make_shared<PostEffect>(std::move(type)));
  return *effects.back();
}

PostEffect* Profile::Get(std::string_view type) const {
  for (auto& e : effects)
    if (e && e->type == type) return e.get();
  return nullptr;
}

}  // namespace mm::platform
