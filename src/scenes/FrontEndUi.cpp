/*
 * Assembles translated labels and buttons, the bloom profile and the settings panel as scene
 * objects, and hands back references or pointers into them. AddTermLabel is the base that the
 * button, toggle and panel builders draw their wording from. A profile made by
 * AddHighQualityVolume goes on to BuildSettingsPanel, which passes it to the SettingManager
 * together with the slider and toggles. The builders only wire things up; nothing here reads or
 * stores a setting.
 */
#include "scenes/FrontEndUi.h"

#include "core/Engine.h"
#include "engine/services/ui/UiBuild.h"
#include "frontend/SettingManager.h"
#include "scenes/CursorPanel.h"
#include "scenes/TranslatedText.h"

namespace mm::scenes::frontend {

using platform::Image;
using platform::TextAnchor;

platform::Text& AddTermLabel(GameObject& o, const std::string& term, int fontSize,
                             TextAnchor alignment, Color color) {
  // The term is also the label's first text; TranslatedText gets both the term and the label, so
  // it can replace that text.
  auto& t = ui::AddLabel(o, term, fontSize, alignment, color);
  auto& tr = o.AddComponent<TranslatedText>();
  tr.term = term;
  tr.label = &t;
  return t;
}

platform::Button& AddTermButton(GameObject& parent, const std::string& name,
                                const std::string& term, Vector2 anchor, Vector2 position,
                                Vector2 size, int fontSize) {
  // The anchor is passed a second time as the pivot, so the position is the gap between matching
  // edges: {0.5, 0} with {0, 24} puts a button's bottom edge 24 above its parent's.
  GameObject& o = ui::Child(parent, name, anchor, position, size, anchor);
  auto& b = ui::AddButton(o, "", kButtonColor);
  AddTermLabel(ui::StretchedChild(o, "Text"), term, fontSize, TextAnchor::MiddleCenter, kTextColor);
  return b;
}

platform::ProfileRef MakeHighQualityProfile() {
  auto p = std::make_shared<platform::Profile>("High Quality");
  auto& bloom = p->Add("Bloom");
  bloom.SetFloat("intensity", 0.9f);
  bloom.SetFloat("threshold", 0.85f);
  return p;
}

platform::ProfileRef AddHighQualityVolume(SceneBuild& build) {
  auto profile = MakeHighQualityProfile();
  GameObject& hq = build.CreateObject("High Quality Post Processing");
  auto& volume = hq.AddComponent<platform::Volume>();
  // The volume and the caller share one profile object, so an effect switched through the returned
  // reference changes what this volume applies.
  volume.profile = profile;
  volume.priority = 1;
  return profile;
}

namespace {

// A quality toggle: a box with a check mark and a translated name beside it.
platform::Toggle& MakeQualityToggle(GameObject& parent, const char* name, const char* term,
                                    float x) {
  GameObject& o = ui::Child(parent, name, {0.5f, 0.5f}, {x, -30}, {170, 56});
  auto& bg = ui::AddPanel(o, kButtonColor);
  auto& t = o.AddComponent<platform::Toggle>();
  t.targetGraphic = &bg;
  GameObject& box = ui::Child(o, "Box", {0, 0.5f}, {14, 0}, {30, 30}, {0, 0.5f});
  ui::AddPanel(box, {0.9f, 0.88f, 0.82f, 1}).raycastTarget = false;
  GameObject& check = ui::Child(box, "Checkmark", {0.5f, 0.5f}, {0, 0}, {20, 20});
  auto& mark = ui::AddPanel(check, kAccent);
  mark.raycastTarget = false;
  t.graphic = &mark;
  // Starts unticked without raising a change event; the SettingManager is handed the toggles
  // later.
  t.SetIsOnWithoutNotify(false);
  // The box spans 14 to 44 from the left edge, so a left inset of 52 leaves 8 before the name.
  AddTermLabel(ui::StretchedChild(o, "Label", 52, 0, 6, 0), term, 22, TextAnchor::MiddleLeft);
  return t;
}

}  // namespace

SettingsPanel BuildSettingsPanel(SceneBuild& build, int sortingOrder,
                                 platform::ProfileRef highQualityProfile) {
  SettingsPanel s;
  GameObject& root = build.CreateObject("Settings Canvas");
  root.layer = Layers::UI;
  // The order is used as given, so the caller must choose one above its other canvases: the game
  // passes 30, over its pause menu's 25.
  ui::MakeCanvas(root, sortingOrder);
  s.root = &root;

  // The panel covers the screen's middle and takes every tap meant for what lies below.
  GameObject& panel = ui::StretchedChild(root, "Settings Panel");
  ui::AddPanel(panel, {0, 0, 0, 0.55f});
  panel.AddComponent<CursorPanel>();
  s.panel = &panel;
  // Opaque enough that the pause menu behind it does not show through.
  GameObject& box = ui::Child(panel, "Settings Box", {0.5f, 0.5f}, {0, 0}, {640, 460});
  ui::AddPanel(box, {0.06f, 0.05f, 0.05f, 0.97f});
  AddTermLabel(ui::Child(box, "Title", {0.5f, 1}, {0, -44}, {600, 60}), "SETTINGS", 40,
               TextAnchor::MiddleCenter, kAccent);

  AddTermLabel(ui::Child(box, "Volume Label", {0.5f, 0.5f}, {0, 100}, {560, 30}), "VOLUME", 22);
  GameObject& sliderObj = ui::Child(box, "Volume Slider", {0.5f, 0.5f}, {0, 60}, {480, 34});
  auto& track = ui::AddPanel(sliderObj, {0.22f, 0.2f, 0.18f, 1});
  auto& slider = sliderObj.AddComponent<platform::Slider>();
  slider.targetGraphic = &track;
  // An inset of 4 on each side leaves a 472 by 26 bar inside the 480 by 34 track.
  GameObject& fillObj = ui::StretchedChild(sliderObj, "Fill", 4, 4, 4, 4);
  auto& fill = ui::AddPanel(fillObj, kAccent);
  fill.type = Image::Type::Filled;
  fill.raycastTarget = false;
  slider.fillImage = &fill;

  AddTermLabel(ui::Child(box, "Quality Label", {0.5f, 0.5f}, {0, 14}, {560, 30}),
               "GRAPHICS QUALITY", 22);
  // Toggles 170 wide with centres 185 apart leave gaps of 15, and the row takes 540 of the box's
  // 640.
  auto& low = MakeQualityToggle(box, "Low Quality", "LOW", -185);
  auto& medium = MakeQualityToggle(box, "Medium Quality", "MEDIUM", 0);
  auto& high = MakeQualityToggle(box, "High Quality", "HIGH", 185);

  s.back = &AddTermButton(box, "Settings Back", "BACK", {0.5f, 0}, {0, 24}, {220, 60});
  // The click handler outlives this function, so it keeps its own Ref and checks it before use.
  Ref<GameObject> panelRef(&panel);
  s.back->onClick.AddSceneHandler([panelRef] {
    if (GameObject* p = panelRef.get()) p->SetActive(false);
  });

  // On the canvas, which is active from the start, so the stored settings apply when the
  // scene does, not when the panel is first opened.
  auto& m = root.AddComponent<SettingManager>();
  m.volumeSlider = &slider;
  m.lowQualityToggle = &low;
  m.mediumQualityToggle = &medium;
  m.highQualityToggle = &high;
  m.volumeProfile = std::move(highQualityProfile);
  s.manager = &m;
  // Only the panel is hidden, so whoever opens the settings must activate the panel and leave the
  // root alone.
  panel.SetActive(false);
  return s;
}

}  // namespace mm::scenes::frontend
