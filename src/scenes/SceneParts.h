#pragma once
// Small shorthands the scene builders share.
#include <string>

#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Mesh.h"
#include "core/Scene.h"
#include "platform/Rendering.h"
#include "platform/Sky.h"

namespace mm::scenes {

// A child of `parent` at a local pose (scale 1).
GameObject& Child(GameObject& parent, std::string name, Vector3 localPosition,
                  Quaternion localRotation = Quaternion::identity());
// A mesh renderer on `o`.
platform::MeshRenderer& AddMesh(GameObject& o, MeshRef mesh, platform::MaterialRef material);
// A child drawing a box of `size` centred on its origin, with a box collider when asked.
GameObject& BoxPart(GameObject& parent, std::string name, Vector3 size, Vector3 localPosition,
                    platform::MaterialRef material, bool collider);
// A child drawing an upright cylinder, with a capsule collider when asked.
GameObject& PillarPart(GameObject& parent, std::string name, float radius, float height,
                       Vector3 localPosition, platform::MaterialRef material, bool collider);

// Exponential-squared fog of `fogColor` and `fogDensity`, the sun (a directional light
// casting shadows) and the sky that moves it. The sky keeps its defaults for the caller to set.
platform::SkyCore& AddSunAndSky(SceneBuild& b, Color fogColor, float fogDensity);

}  // namespace mm::scenes
