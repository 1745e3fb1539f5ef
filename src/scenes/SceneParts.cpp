/*
 * Helpers that scene builders use to put together object trees and the basic outdoor lighting. The
 * box and pillar parts both go through Child for the object and AddMesh for its look, then add a
 * collider on request. The references returned are to objects the engine creates, so callers can
 * go on to adjust them.
 */
#include "scenes/SceneParts.h"

#include "core/Engine.h"
#include "engine/services/rendering/Primitives.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/Sky.h"

namespace mm::scenes {

GameObject& Child(GameObject& parent, std::string name, Vector3 localPosition,
                  Quaternion localRotation) {
  GameObject& o = parent.engine().CreateObject(std::move(name), &parent.transform());
  // Copied once: changing the parent's layer later doesn't reach children already made.
  o.layer = parent.layer;
  o.transform().SetLocalPose(localPosition, localRotation);
  return o;
}

platform::MeshRenderer& AddMesh(GameObject& o, MeshRef mesh, platform::MaterialRef material) {
  auto& r = o.AddComponent<platform::MeshRenderer>();
  r.mesh = std::move(mesh);
  r.material = std::move(material);
  return r;
}

GameObject& BoxPart(GameObject& parent, std::string name, Vector3 size, Vector3 localPosition,
                    platform::MaterialRef material, bool collider) {
  GameObject& o = Child(parent, std::move(name), localPosition);
  AddMesh(o, primitives::MakeBox(size), std::move(material));
  if (collider) o.AddComponent<platform::BoxCollider>(Vector3::zero(), size);
  return o;
}

GameObject& PillarPart(GameObject& parent, std::string name, float radius, float height,
                       Vector3 localPosition, platform::MaterialRef material, bool collider) {
  GameObject& o = Child(parent, std::move(name), localPosition);
  AddMesh(o, primitives::MakeCylinder(radius, height, 12), std::move(material));
  // The collider is a capsule, so its ends are rounded where the drawn cylinder's are flat.
  if (collider) o.AddComponent<platform::CapsuleCollider>(Vector3::zero(), radius, height);
  return o;
}

platform::SkyCore& AddSunAndSky(SceneBuild& b, Color fogColor, float fogDensity) {
  // Without a rendering service only the fog setup is skipped; the sun and sky are still created.
  if (auto* r = b.engine().Get<platform::Rendering>()) {
    auto& s = r->renderSettings();
    s.fog = true;
    s.fogMode = platform::RenderSettings::FogMode::ExponentialSquared;
    s.fogColor = fogColor;
    s.fogDensity = fogDensity;
  }
  GameObject& sun = b.CreateObject("Sun");
  auto& light = sun.AddComponent<platform::Light>();
  light.type = platform::Light::Type::Directional;
  light.shadows = true;
  GameObject& skyObj = b.CreateObject("Sky");
  auto& sky = skyObj.AddComponent<platform::SkyCore>();
  // Links the sky to the sun made above, so the light has to exist first.
  sky.sunLight = &light;
  return sky;
}

}  // namespace mm::scenes
