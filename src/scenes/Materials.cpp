/*
 * Makes a new set of shared materials for one scene's meshes. Every material comes from
 * MakeMaterial as a separate allocation, so changing one set leaves the sets of earlier calls as
 * they were. The road material is also entered in the rendering service's registry, for code that
 * finds it by path.
 */
#include "scenes/Materials.h"

#include <memory>

namespace mm::scenes {

platform::MaterialRef MakeMaterial(const char* name, Color color, float smoothness) {
  auto m = std::make_shared<platform::Material>(name);
  m->color = color;
  m->smoothness = smoothness;
  return m;
}

GameMaterials MakeMaterials(platform::Rendering* rendering) {
  GameMaterials g;
  g.sand = MakeMaterial("Sand", Color::white(), 0.05f);
  g.road = MakeMaterial("Road", Color::white(), 0.25f);
  g.vegetation = MakeMaterial("Cactus", Color::white(), 0.2f);
  g.rock = MakeMaterial("Sandstone", Color::white(), 0.08f);
  g.carBody = MakeMaterial("Car Body", Color::white(), 0.6f);
  g.wheel = MakeMaterial("Wheel", Color::white(), 0.3f);
  // Warm white lamps; dark until the lights are switched on.
  g.headlight = MakeMaterial("Headlight", {0.85f, 0.85f, 0.8f, 1}, 0.9f);
  // The colour alone lights nothing: the glow also needs the emission keyword, which is left off
  // here.
  g.headlight->emissionColor = {1.0f, 0.95f, 0.8f, 1};
  g.concrete = MakeMaterial("Concrete", {0.66f, 0.64f, 0.6f, 1}, 0.1f);
  g.wall = MakeMaterial("Station Wall", {0.88f, 0.84f, 0.74f, 1}, 0.1f);
  g.roof = MakeMaterial("Station Roof", {0.55f, 0.18f, 0.14f, 1}, 0.2f);
  g.canopy = MakeMaterial("Canopy", {0.92f, 0.92f, 0.9f, 1}, 0.3f);
  g.metal = MakeMaterial("Metal", {0.55f, 0.56f, 0.58f, 1}, 0.6f);
  g.glass = MakeMaterial("Window", {0.16f, 0.22f, 0.27f, 1}, 0.85f);
  g.pump = MakeMaterial("Pump", {0.78f, 0.16f, 0.12f, 1}, 0.4f);
  g.signPanel = MakeMaterial("Sign", {0.95f, 0.75f, 0.15f, 1}, 0.3f);
  // Without a rendering service the set is still complete; just this path entry is skipped.
  if (rendering) rendering->Materials().Register(kRoadMaterialPath, g.road);
  return g;
}

}  // namespace mm::scenes
