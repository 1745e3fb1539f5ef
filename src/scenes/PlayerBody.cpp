/*
 * Assembles the on-foot player as a small object tree: a body at the given feet position, a camera
 * 1.65 above it, and two anchors parented to the camera so that they follow the view. The walker
 * is added first because its height and radius size the collider. The returned rig only points at
 * the objects.
 */
#include "scenes/PlayerBody.h"

#include "core/Engine.h"
#include "platform/Audio.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/Walker.h"
#include "scenes/SceneParts.h"

namespace mm::scenes {

PlayerRig BuildPlayer(SceneBuild& build, Vector3 feet, Quaternion rotation, bool startInCar) {
  PlayerRig rig;
  GameObject& body = build.CreateObject("Player");
  rig.root = &body;
  body.tag = "Player";
  // Must precede the Child calls, since Child copies the parent's layer at creation.
  body.layer = Layers::Player;
  body.transform().SetPositionAndRotation(feet, rotation);

  auto& walker = body.AddComponent<platform::FirstPersonWalker>();
  // The creature finds the player by this collider, on layer "Player".
  body.AddComponent<platform::CapsuleCollider>(Vector3{0, walker.height * 0.5f, 0}, walker.radius,
                                               walker.height);

  rig.camera = &Child(body, "Player Camera", {0, 1.65f, 0});
  auto& cam = rig.camera->AddComponent<platform::Camera>();
  cam.fieldOfView = 65;
  cam.nearClipPlane = 0.05f;
  cam.farClipPlane = 1200;
  rig.camera->AddComponent<platform::AudioListener>();
  walker.cameraPivot = rig.camera;

  // Where carried things and the gun sit in view.
  rig.takePosition = &Child(*rig.camera, "Take Position", {0.32f, -0.28f, 0.55f});
  rig.shotgunPosition = &Child(*rig.camera, "Shotgun Position", {0.22f, -0.24f, 0.4f});

  if (startInCar) body.SetActive(false);
  return rig;
}

}  // namespace mm::scenes
