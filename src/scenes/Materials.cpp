#include "scenes/Materials.h"

#include <memory>

namespace mm::scenes {

namespace {

platform::MaterialRef Make(const char* name, Color color, float smoothness = 0.15f) {
  auto m = std::make_shared<platform::Material>(name);
  m->color = color;
  m->smoothness = smoothness;
  return m;
}

}  // namespace

GameMaterials MakeMaterials(platform::Rendering* rendering) {
  GameMaterials g;
  g.sand = Make("Sand", Color::white(), 0.05f);
  g.road = Make("Road", Color::white(), 0.25f);
  g.vegetation = Make("Cactus", Color::white(), 0.2f);
  g.rock = Make("Sandstone", Color::white(), 0.08f);
  g.carBody = Make("Car Body", Color::white(), 0.6f);
  g.wheel = Make("Wheel", Color::white(), 0.3f);
  // Warm white lamps; dark until the lights are switched on.
  g.headlight = Make("Headlight", {0.85f, 0.85f, 0.8f, 1}, 0.9f);
  g.headlight->emissionColor = {1.0f, 0.95f, 0.8f, 1};
  g.concrete = Make("Concrete", {0.66f, 0.64f, 0.6f, 1}, 0.1f);
  g.wall = Make("Station Wall", {0.88f, 0.84f, 0.74f, 1}, 0.1f);
  g.roof = Make("Station Roof", {0.55f, 0.18f, 0.14f, 1}, 0.2f);
  g.canopy = Make("Canopy", {0.92f, 0.92f, 0.9f, 1}, 0.3f);
  g.metal = Make("Metal", {0.55f, 0.56f, 0.58f, 1}, 0.6f);
  g.glass = Make("Window", {0.16f, 0.22f, 0.27f, 1}, 0.85f);
  g.pump = Make("Pump", {0.78f, 0.16f, 0.12f, 1}, 0.4f);
  g.signPanel = Make("Sign", {0.95f, 0.75f, 0.15f, 1}, 0.3f);
  if (rendering) rendering->Materials().Register(kRoadMaterialPath, g.road);
  return g;
}

}  // namespace mm::scenes
