/*
 * Drives the headlight switch, the rear-view toggle and the two dial needles in a small simulated
 * scene, and compares lamps, objects and angles with values worked out by hand. Where a component
 * needs wiring, it is added while its object or car is still inactive and activated afterwards, so
 * that its start-up code sees the finished references. From then on a test invokes a button's
 * click event, calls the toggle directly or runs frames of a fixed step. The outcome is read back
 * from the car controller, the material, the scene objects or the needle's transform.
 */
#include <gtest/gtest.h>

#include <memory>

#include "car/CarTestSupport.h"
#include "car/LightsControl.h"
#include "car/ReverseGearUI.h"
#include "car/SpeedometerNeedle.h"
#include "car/TachometerNeedle.h"
#include "core/Engine.h"
#include "core/GameObject.h"
#include "engine/services/input/InputService.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

using platform::Button;
using platform::kEmissionKeyword;
using platform::Material;
using test::CarRig;

// Frame step in seconds: 50 frames make one simulated second.
constexpr float kDt = 0.02f;

// --- headlights ---

class LightsTest : public ::testing::Test {
 protected:
  // The material and the button are made outside any car, so the test that has no car can use the
  // same ones.
  LightsTest() {
    platform::InstallPhysics(te.engine);
    test::MakeGround(te.engine);
    material = std::make_shared<Material>("Headlights");
    button = &te->CreateObject("LightsButton").AddComponent<Button>();
  }
  test::TestEngine te;
  platform::MaterialRef material;
  Button* button;
};

// Lamps and glow are both switched on before activation, so the two dark checks prove a reset at
// start-up rather than a default. The listener count matters too: a handler bound twice would flip
// twice per press and seem to do nothing.
TEST_F(LightsTest, EveryRunStartsDarkAndEachPressFlipsLampsAndGlowTogether) {
  CarRig rig(te.engine);
  rig.vc->SetLowBeamHeadlights(true);
  material->EnableKeyword(kEmissionKeyword);
  auto& lights = rig.Add<LightsControl>();
  lights.lightsButton = button;
  lights.headlightMaterial = material;
  rig.Activate();
  EXPECT_FALSE(rig.vc->lowBeamHeadlightsOn());
  EXPECT_FALSE(material->emissive());
  EXPECT_EQ(button->onClick.listenerCount(), 1);
  button->onClick.Invoke();
  EXPECT_TRUE(rig.vc->lowBeamHeadlightsOn());
  EXPECT_TRUE(material->emissive());
  button->onClick.Invoke();
  EXPECT_FALSE(rig.vc->lowBeamHeadlightsOn());
  EXPECT_FALSE(material->emissive());
}

// The material is assigned and could glow, yet a press leaves it dark: without a controller the
// whole toggle is skipped, not just its lamp half.
TEST_F(LightsTest, WithoutControllerTheButtonIsBoundTheMaterialDarkenedAndPressesDoNothing) {
  GameObject& o = te->CreateObject("NotACar");
  o.SetActive(false);
  material->EnableKeyword(kEmissionKeyword);
  auto& lights = o.AddComponent<LightsControl>();
  lights.lightsButton = button;
  lights.headlightMaterial = material;
  o.SetActive(true);
  EXPECT_FALSE(material->emissive());
  EXPECT_EQ(button->onClick.listenerCount(), 1);
  button->onClick.Invoke();
  EXPECT_FALSE(material->emissive());
}

// With no button assigned, the test calls the toggle itself; the missing material must not keep
// the lamps from switching.
TEST_F(LightsTest, WithoutMaterialOrButtonTheLampsStillSwitch) {
  CarRig rig(te.engine);
  auto& lights = rig.Add<LightsControl>();
  rig.Activate();
  lights.ToggleLights();
  EXPECT_TRUE(rig.vc->lowBeamHeadlightsOn());
  lights.ToggleLights();
  EXPECT_FALSE(rig.vc->lowBeamHeadlightsOn());
}

// --- rear view ---

class ReverseTest : public ::testing::Test {
 protected:
  // Both scene objects are made whatever the flags say; the flags only decide which references are
  // handed over. A test can therefore check that an unassigned object is left alone.
  ReverseGearUI& Build(bool withCamera, bool withPicture, bool visibleAtStart) {
    GameObject& o = te->CreateObject("Dashboard");
    o.SetActive(false);
    camera = &te->CreateObject("RearCamera");
    picture = &te->CreateObject("RearPicture");
    // Visibility is set before the component goes live, so a later difference can only come from
    // the component.
    camera->SetActive(visibleAtStart);
    picture->SetActive(visibleAtStart);
    button = &te->CreateObject("RearButton").AddComponent<Button>();
    auto& r = o.AddComponent<ReverseGearUI>();
    if (withCamera) r.reverseCamera = camera;
    if (withPicture) r.reverseTexture = picture;
    r.reverseButton = button;
    o.SetActive(true);
    return r;
  }
  test::TestEngine te;
  GameObject *camera, *picture;
  Button* button;
};

TEST_F(ReverseTest, FirstPressShowsAndSecondHidesLeavingTheSceneStateAtCreation) {
  auto& r = Build(true, true, false);
  EXPECT_FALSE(camera->activeSelf());
  EXPECT_FALSE(r.reverseActive());
  button->onClick.Invoke();
  EXPECT_TRUE(r.reverseActive());
  EXPECT_TRUE(camera->activeSelf());
  EXPECT_TRUE(picture->activeSelf());
  button->onClick.Invoke();
  EXPECT_FALSE(camera->activeSelf());
  EXPECT_FALSE(picture->activeSelf());
}

// The toggle flips its own flag, which starts as false, and copies that flag to the objects. It
// doesn't invert what it finds: the first press turns the flag true and shows what is already
// visible, and the second hides it.
TEST_F(ReverseTest, AViewVisibleAtStartStaysVisibleAtTheFirstPress) {
  auto& r = Build(true, true, true);
  EXPECT_TRUE(camera->activeSelf());  // creation leaves it as the scene has it
  r.ToggleReverseMode();
  EXPECT_TRUE(camera->activeSelf());
  EXPECT_TRUE(picture->activeSelf());
  r.ToggleReverseMode();
  EXPECT_FALSE(camera->activeSelf());
  EXPECT_FALSE(picture->activeSelf());
}

TEST_F(ReverseTest, WithOneObjectMissingTheOtherStillFollows) {
  auto& r = Build(false, true, false);
  r.ToggleReverseMode();
  EXPECT_TRUE(picture->activeSelf());
  EXPECT_FALSE(camera->activeSelf());  // not ours to touch
  r.ToggleReverseMode();
  EXPECT_FALSE(picture->activeSelf());
  EXPECT_FALSE(r.reverseActive());
}

// --- dials ---

float Wrap180(float deg) {
  // A tiny negative tilt is reported as nearly 360; 359.999 becomes -0.001 here and passes a check
  // against zero.
  return deg > 180 ? deg - 360 : deg;
}

// Angle about the local z axis in -360..0, as the needles set it; no tilt about x or y.
float NeedleAngle(const Transform& t) {
  // The engine reports angles as positive numbers, so a needle turned to -30 reads 330 and comes
  // back as -30. The tilt checks sit in this helper so that reading an angle also proves that x
  // and y were reset.
  Vector3 e = t.localEulerAngles();
  EXPECT_NEAR(Wrap180(e.x), 0, 1e-3);
  EXPECT_NEAR(Wrap180(e.y), 0, 1e-3);
  return e.z > 0 ? e.z - 360 : e.z;
}

class NeedleTest : public ::testing::Test {
 protected:
  // The input reference is taken from the engine inside te, which works because te is declared
  // before input and so is constructed first.
  NeedleTest() : input(InstallInput(te.engine)) {
    platform::InstallPhysics(te.engine);
    test::MakeGround(te.engine);
  }
  // A needle under the car's dashboard, tilted in the scene.
  template <class N>
  N& MakeNeedle(CarRig& rig, const char* name) {
    GameObject& dash = te->CreateObject("Dashboard", &rig.car->transform());
    GameObject& needle = te->CreateObject(name, &dash.transform());
    // The x and y tilt is there to be overwritten: a needle that changed only z would fail the
    // checks in NeedleAngle.
    needle.transform().SetLocalEulerAngles({15, 10, 5});
    return needle.AddComponent<N>();
  }
  // Adding a half before the cut to int rounds to the nearest frame; without it a quotient just
  // under 25 would run 24 frames.
  void Seconds(float s) { te->RunFrames(static_cast<int>(s / kDt + 0.5f), kDt); }
  test::TestEngine te;
  InputService& input;
};

TEST_F(NeedleTest, NeedlesRestAtTheirMinimumWithTheCarStillAndTheEngineOff) {
  CarRig rig(te.engine);
  auto& speed = MakeNeedle<SpeedometerNeedle>(rig, "Speed");
  auto& revs = MakeNeedle<TachometerNeedle>(rig, "Revs");
  revs.minRotation = 30;
  revs.maxRotation = 300;
  rig.Activate();
  EXPECT_EQ(speed.carController(), rig.vc);
  EXPECT_EQ(revs.carController(), rig.vc);
  Seconds(1);
  ASSERT_LT(rig.vc->speed(), 0.05f);
  EXPECT_NEAR(NeedleAngle(speed.transform()), 0, 0.1);  // the scene's tilt is gone
  EXPECT_NEAR(NeedleAngle(revs.transform()), -30, 1e-3);
}

// The expected angles use the default sweep of 270 degrees over 240 km/h and 7000 revolutions: 120
// km/h gives -135 and 700 revolutions give -27.
TEST_F(NeedleTest, NeedlesFollowTheCarAndStopAtFullScale) {
  CarRig rig(te.engine);
  rig.vc->runEngineAtStart = true;
  rig.vc->canControl = true;
  auto& speed = MakeNeedle<SpeedometerNeedle>(rig, "Speed");
  auto& revs = MakeNeedle<TachometerNeedle>(rig, "Revs");
  rig.Activate();
  Seconds(0.5f);
  // Idling: the revolutions stand at the idle speed's share of the scale.
  const float idle = rig.vc->engineRPM();
  ASSERT_GT(idle, 0);
  EXPECT_NEAR(NeedleAngle(revs.transform()), -270 * idle / 7000, 0.05);

  input.SetAxis(platform::Axes::Throttle, 1);
  Seconds(6);
  const float kmh = rig.vc->speed();
  ASSERT_GT(kmh, 20);
  EXPECT_NEAR(NeedleAngle(speed.transform()), -270 * std::min(kmh / 240, 1.0f), 0.05);
  EXPECT_NEAR(NeedleAngle(revs.transform()), -270 * std::min(rig.vc->engineRPM() / 7000, 1.0f),
              0.05);
  // The car does more than 20 km/h, so a scale of 10 puts the ratio above 1. Clamped to 1, it
  // gives -(30 + 1 * (300 - 30)) = -300. One frame is enough, which shows that the needle reads
  // its limits while running and not just at start-up.
  speed.maxSpeed = 10;  // beyond full scale the needle stays there
  speed.minRotation = 30;
  speed.maxRotation = 300;
  te->Tick(kDt);
  EXPECT_NEAR(NeedleAngle(speed.transform()), -300, 1e-2);
}

// The needle is added to an object that is already active, so it looks for a controller at once;
// the car therefore has to be live before that line.
TEST_F(NeedleTest, ANeedleOutsideTheCarTakesTheScenesFirstController) {
  CarRig rig(te.engine);
  rig.Activate();
  GameObject& loose = te->CreateObject("LooseNeedle");
  auto& n = loose.AddComponent<SpeedometerNeedle>();
  EXPECT_EQ(n.carController(), rig.vc);
}

// The car is built only after the needle has gone live. A needle that searched again in later
// frames would find it and leave the 45 degrees.
TEST_F(NeedleTest, WithoutAnyControllerTheNeedleKeepsItsSceneRotation) {
  GameObject& loose = te->CreateObject("LooseNeedle");
  loose.SetActive(false);
  loose.transform().SetLocalEulerAngles({0, 0, 45});
  auto& n = loose.AddComponent<TachometerNeedle>();
  loose.SetActive(true);
  // A car that comes later is not looked for again.
  CarRig rig(te.engine);
  rig.Activate();
  Seconds(0.5f);
  EXPECT_EQ(n.carController(), nullptr);
  EXPECT_NEAR(loose.transform().localEulerAngles().z, 45, 1e-3);
}

}  // namespace
}  // namespace mm
