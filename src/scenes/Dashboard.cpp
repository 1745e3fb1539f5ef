#include "scenes/Dashboard.h"

#include <cmath>
#include <string>

#include "car/SpeedometerNeedle.h"
#include "car/TachometerNeedle.h"
#include "core/Engine.h"
#include "engine/services/ui/UiBuild.h"
#include "platform/Input.h"
#include "scenes/EngineButtonLamp.h"
#include "scenes/PedalButton.h"

namespace mm::scenes {

namespace {

using platform::Image;
using platform::TextAnchor;

const Color kPanel{0.05f, 0.05f, 0.06f, 0.6f};
const Color kButton{0.14f, 0.14f, 0.16f, 0.85f};
const Color kFace{0.08f, 0.08f, 0.09f, 0.85f};
const Color kAmber{1.0f, 0.68f, 0.18f, 1};
const Color kDim{0.75f, 0.75f, 0.72f, 1};
const Color kText = Color::white();

// Reference-pixel offsets from a dial's centre for a share `t` of its sweep: the sweep
// starts at the lower left and runs clockwise over three quarters of a turn, as the
// needles turn (their angle grows clockwise from the rest position).
Vector2 DialPoint(float t, float radius, float restDegrees, float sweepDegrees) {
  float a = (restDegrees - sweepDegrees * t) * kDeg2Rad;
  return {std::cos(a) * radius, std::sin(a) * radius};
}

platform::Button& MakeButton(GameObject& parent, const char* name, const char* label,
                             Vector2 anchor, Vector2 pos, Vector2 size, int fontSize = 20) {
  GameObject& o = ui::Child(parent, name, anchor, pos, size, anchor);
  return ui::AddButton(o, label, kButton, fontSize, kText);
}

PedalButton& MakePedal(GameObject& parent, const char* name, const char* label, Vector2 anchor,
                       Vector2 pos, Vector2 size, std::string_view axis, float value) {
  GameObject& o = ui::Child(parent, name, anchor, pos, size, anchor);
  auto& img = ui::AddPanel(o, kButton);
  auto& p = o.AddComponent<PedalButton>();
  p.axis = std::string(axis);
  p.value = value;
  p.targetGraphic = &img;
  ui::AddLabel(ui::StretchedChild(o, "Text"), label, 18, TextAnchor::MiddleCenter, kText);
  return p;
}

// A needle: the turning object sits on the dial centre; its bar points straight up at
// rest and is turned by `rest` degrees (anticlockwise) to the dial's zero mark.
// Graphics are drawn turned by their world rotation about z, round their pivot.
GameObject& MakeNeedle(GameObject& dial, const char* name, float length, float rest,
                       Quaternion pivotRotation = Quaternion::identity(),
                       Quaternion barCorrection = Quaternion::identity()) {
  GameObject& needle = ui::Child(dial, name, {0.5f, 0.5f}, {0, 0}, {0, 0});
  needle.transform().SetLocalRotation(pivotRotation);
  GameObject& bar =
      ui::Child(needle, "Needle Bar", {0.5f, 0.5f}, {0, 0}, {5, length}, {0.5f, 0.1f});
  bar.transform().SetLocalRotation(barCorrection * Quaternion::Euler(0, 0, rest));
  ui::AddPanel(bar, {0.95f, 0.25f, 0.12f, 1}).raycastTarget = false;
  GameObject& hub = ui::Child(dial, "Hub", {0.5f, 0.5f}, {0, 0}, {14, 14});
  auto& h = ui::AddPanel(hub, {0.2f, 0.2f, 0.22f, 1});
  h.sprite = kCircleSprite;
  h.raycastTarget = false;
  return needle;
}

// A round dial face with its printed scale: `labels` values spread evenly over the sweep,
// and a tick between each two.
GameObject& MakeDial(GameObject& parent, const char* name, Vector2 centreFromBottom, float diameter,
                     const std::vector<std::string>& labels, int redFrom, const char* unit) {
  GameObject& dial = ui::Child(parent, name, {0.5f, 0}, centreFromBottom, {diameter, diameter});
  auto& face = ui::AddPanel(dial, kFace);
  face.sprite = kCircleSprite;
  const float r = diameter * 0.5f;
  const int n = static_cast<int>(labels.size());
  for (int i = 0; i < n; ++i) {
    float t = n > 1 ? static_cast<float>(i) / (n - 1) : 0;
    Vector2 p = DialPoint(t, r * 0.72f, 225, 270);
    GameObject& l = ui::Child(dial, "Scale", {0.5f, 0.5f}, p, {40, 20});
    ui::AddLabel(l, labels[static_cast<size_t>(i)], diameter > 180 ? 15 : 13,
                 TextAnchor::MiddleCenter, i >= redFrom ? Color{1, 0.3f, 0.2f, 1} : kDim);
  }
  for (int i = 0; i <= (n - 1) * 2; ++i) {
    float t = n > 1 ? static_cast<float>(i) / ((n - 1) * 2) : 0;
    GameObject& tick = ui::Child(dial, "Tick", {0.5f, 0.5f}, DialPoint(t, r * 0.9f, 225, 270),
                                 i % 2 ? Vector2{3, 3} : Vector2{5, 5});
    ui::AddPanel(tick, i >= redFrom * 2 ? Color{1, 0.3f, 0.2f, 1} : kDim).raycastTarget = false;
  }
  GameObject& u = ui::Child(dial, "Unit", {0.5f, 0.5f}, {0, -r * 0.3f}, {80, 18});
  ui::AddLabel(u, unit, 13, TextAnchor::MiddleCenter, kDim);
  return dial;
}

struct Gauge {
  Image* fill;
  Image* lamp;
  Transform* needle;
};

// A level gauge: name, warning lamp, a bar, and a small needle dial from E to F. The gauge
// needles turn about their local x axis. The pivot's rest pose (a quarter turn about z,
// then about y) lays that axis across the screen so the turn swings the pivot's own x axis
// in the screen plane, by 90 degrees plus the angle; the bar under it turns back the 90, so
// the needle leans by the angle: full to the right, empty to the left.
Gauge MakeGauge(GameObject& parent, const char* name, const char* title, Vector2 anchor,
                Vector2 pos, Color fillColor) {
  Gauge g{};
  GameObject& panel = ui::Child(parent, name, anchor, pos, {250, 96}, anchor);
  ui::AddPanel(panel, kPanel);
  ui::AddLabel(ui::Child(panel, "Title", {0, 1}, {12, -8}, {120, 24}, {0, 1}), title, 18,
               TextAnchor::MiddleLeft, kText);
  GameObject& lamp = ui::Child(panel, "Lamp", {0, 1}, {140, -10}, {20, 20}, {0, 1});
  g.lamp = &ui::AddPanel(lamp, Color::white());
  g.lamp->sprite = kCircleSprite;
  GameObject& bar = ui::Child(panel, "Bar", {0, 0}, {12, 18}, {150, 18}, {0, 0});
  ui::AddPanel(bar, {0.18f, 0.18f, 0.2f, 0.9f});
  GameObject& fill = ui::StretchedChild(bar, "Fill", 2, 2, 2, 2);
  g.fill = &ui::AddPanel(fill, fillColor);
  g.fill->type = Image::Type::Filled;
  g.fill->fillMethod = Image::FillMethod::Horizontal;
  GameObject& dial = ui::Child(panel, "Needle Dial", {1, 0.5f}, {-12, -4}, {72, 72}, {1, 0.5f});
  ui::AddPanel(dial, kFace).sprite = kCircleSprite;
  ui::AddLabel(ui::Child(dial, "E", {0.5f, 0.5f}, {-24, 16}, {16, 16}), "E", 13,
               TextAnchor::MiddleCenter, kDim);
  ui::AddLabel(ui::Child(dial, "F", {0.5f, 0.5f}, {24, 16}, {16, 16}), "F", 13,
               TextAnchor::MiddleCenter, kDim);
  GameObject& needle = MakeNeedle(dial, "Needle", 30, 0, Quaternion::Euler(0, -90, 90),
                                  Quaternion::Euler(0, 0, -90));
  g.needle = &needle.transform();
  return g;
}

}  // namespace

Dashboard BuildDashboard(SceneBuild& build, const platform::RenderTextureRef& rearView,
                         bool inCar) {
  Dashboard d;
  GameObject& canvas = build.CreateObject("Game Canvas");
  canvas.layer = Layers::UI;
  ui::MakeCanvas(canvas, 0);
  d.canvas = &canvas;

  // --- in the car ---
  GameObject& car = ui::StretchedChild(canvas, "Car UI");
  d.carUI = &car;

  Gauge fuel = MakeGauge(car, "Fuel Gauge", "FUEL", {0, 0}, {20, 20}, kAmber);
  d.fuelFill = fuel.fill;
  d.fuelLamp = fuel.lamp;
  d.fuelNeedle = fuel.needle;
  Gauge oil = MakeGauge(car, "Oil Gauge", "OIL", {1, 0}, {-20, 20}, {0.85f, 0.62f, 0.2f, 1});
  d.oilFill = oil.fill;
  d.oilLamp = oil.lamp;
  d.oilNeedle = oil.needle;

  // Dials in the middle: speed 0..240 km/h and revolutions 0..7000 a minute over 270
  // degrees, matching the needles' full scale.
  GameObject& speed = MakeDial(car, "Speedometer", {-110, 125}, 210,
                               {"0", "40", "80", "120", "160", "200", "240"}, 99, "km/h");
  d.speedNeedle = &MakeNeedle(speed, "Speed Needle", 86, 135);
  d.speedNeedle->AddComponent<SpeedometerNeedle>();
  GameObject& odo = ui::Child(speed, "Odometer", {0.5f, 0.5f}, {0, -78}, {96, 24});
  ui::AddPanel(odo, {0, 0, 0, 0.7f});
  d.odometerLabel =
      &ui::AddLabel(ui::StretchedChild(odo, "Text"), "0KM", 18, TextAnchor::MiddleCenter, kAmber);
  GameObject& rpm = MakeDial(car, "Tachometer", {95, 105}, 170,
                             {"0", "1", "2", "3", "4", "5", "6", "7"}, 6, "x1000 rpm");
  d.rpmNeedle = &MakeNeedle(rpm, "Rpm Needle", 68, 135);
  d.rpmNeedle->AddComponent<TachometerNeedle>();

  // Engine next to the dials, pedals on the right, steering on the left, within a thumb's
  // reach on a phone and clickable with the mouse.
  d.engineButton = &MakeButton(car, "Engine Button", "ENGINE", {1, 0}, {-290, 24}, {110, 110}, 20);
  d.engineButton->gameObject().GetComponent<Image>()->sprite = kCircleSprite;
  d.engineLamp = &d.engineButton->gameObject().AddComponent<EngineButtonLamp>();
  d.engineLamp->face = d.engineButton->gameObject().GetComponent<Image>();
  d.engineLamp->stoppedColor = kButton;
  d.brake = &MakePedal(car, "Brake Pedal", "BRAKE", {1, 0}, {-150, 140}, {110, 150},
                       platform::Axes::Brake, 1);
  d.throttle = &MakePedal(car, "Throttle Pedal", "GAS", {1, 0}, {-20, 140}, {120, 190},
                          platform::Axes::Throttle, 1);
  d.steerLeft =
      &MakePedal(car, "Steer Left", "<", {0, 0}, {20, 140}, {120, 120}, platform::Axes::Steer, -1);
  d.steerRight =
      &MakePedal(car, "Steer Right", ">", {0, 0}, {150, 140}, {120, 120}, platform::Axes::Steer, 1);

  // Top: leaving, the radio, the rear view picture, the mirror and lights buttons.
  d.exitButton = &MakeButton(car, "Exit Button", "EXIT", {0, 1}, {20, -20}, {130, 56});
  GameObject& radio = ui::Child(car, "Radio Panel", {0, 1}, {20, -88}, {416, 54}, {0, 1});
  ui::AddPanel(radio, kPanel);
  d.radioPrevious = &MakeButton(radio, "Radio Previous", "<<", {0, 0.5f}, {2, 0}, {56, 50});
  d.radioPlay = &MakeButton(radio, "Radio Play", "RADIO", {0, 0.5f}, {62, 0}, {86, 50}, 17);
  d.radioStop = &MakeButton(radio, "Radio Stop", "OFF", {0, 0.5f}, {62, 0}, {86, 50}, 17);
  d.radioNext = &MakeButton(radio, "Radio Next", ">>", {0, 0.5f}, {152, 0}, {56, 50});
  GameObject& station = ui::Child(radio, "Station", {0, 0.5f}, {214, 0}, {198, 50}, {0, 0.5f});
  d.stationLabel = &ui::AddLabel(station, "", 17, TextAnchor::MiddleCenter, kAmber);

  d.rearViewImage = &ui::Child(car, "Rear View", {0.5f, 1}, {0, -14}, {360, 135}, {0.5f, 1});
  auto& picture = d.rearViewImage->AddComponent<platform::RawImage>();
  picture.texture = rearView ? rearView->name : "";
  // A mirror: what is behind on the left shows on the left, so the camera's picture is
  // turned over left to right.
  picture.uvRect = {1, 0, -1, 1};
  picture.raycastTarget = false;
  d.rearViewImage->SetActive(false);  // the first press of the mirror button shows it

  // A row down: the clock and the pause button take the corner.
  d.rearViewButton = &MakeButton(car, "Rear View Button", "MIRROR", {1, 1}, {-160, -86}, {130, 56});
  d.lightsButton = &MakeButton(car, "Lights Button", "LIGHTS", {1, 1}, {-20, -86}, {130, 56});

  // --- on foot ---
  GameObject& foot = ui::StretchedChild(canvas, "Player UI");
  d.playerUI = &foot;
  // The look pad covers the right half; later siblings lie over it and take their taps.
  GameObject& look = ui::StretchedChild(foot, "Look Pad");
  auto* lookRect = look.GetComponent<platform::RectTransform>();
  lookRect->anchorMin = {0.5f, 0};
  lookRect->sizeDelta = {0, 0};
  lookRect->anchoredPosition = {0, 0};
  d.lookPad = &look.AddComponent<platform::LookPad>();

  GameObject& stickBase = ui::Child(foot, "Move Stick", {0, 0}, {40, 40}, {220, 220}, {0, 0});
  auto& base = ui::AddPanel(stickBase, {1, 1, 1, 0.18f});
  base.sprite = kCircleSprite;
  d.stick = &stickBase.AddComponent<platform::TouchStick>();
  GameObject& knob = ui::Child(stickBase, "Knob", {0.5f, 0.5f}, {0, 0}, {90, 90});
  auto& k = ui::AddPanel(knob, {1, 1, 1, 0.45f});
  k.sprite = kCircleSprite;
  k.raycastTarget = false;
  d.stick->knob = knob.GetComponent<platform::RectTransform>();
  d.stick->radius = 80;

  d.useButton = &MakeButton(foot, "Use Button", "USE", {1, 0}, {-60, 170}, {130, 130}, 24);
  d.useButton->gameObject().GetComponent<Image>()->sprite = kCircleSprite;

  car.SetActive(inCar);
  foot.SetActive(!inCar);
  return d;
}

}  // namespace mm::scenes
