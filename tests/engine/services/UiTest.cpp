/*
 * Drives the UI service with simulated taps, clicks and pointer moves in a test engine and checks
 * which handlers run, what reaches the input service and what rectangles and draw items come out.
 * A test builds a canvas, hangs elements under it, adds listeners and then acts. Tap and the
 * pointer calls find their target by position, while Click is handed the element. The input
 * service shares the engine, so the effect of a stick or look pad is read back there, and
 * per-frame results appear once a test runs frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/input/InputService.h"
#include "engine/services/ui/UiService.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

using namespace platform;

// The screen is installed at the 1280x720 reference size, so a canvas has scale 1 and positions
// given to Element are also the positions to tap. A test that changes the screen size loses that
// equality.
class UiTest : public ::testing::Test {
 protected:
  UiTest() : ui(InstallUi(t.engine, 1280, 720)), input(InstallInput(t.engine)) {}
  Engine& e() { return t.engine; }

  GameObject& MakeCanvas(int order = 0) {
    GameObject& o = e().CreateObject("Canvas");
    o.AddComponent<Canvas>().sortingOrder = order;
    return o;
  }
  // An element with an image whose bottom-left corner is at `pos` (reference pixels).
  template <class T>
  T& Element(GameObject& parent, const char* name, Vector2 pos, Vector2 size) {
    // Anchor and pivot are both {0, 0}, so with pos {100, 100} and size {200, 80} a child of the
    // canvas covers x 100 to 300 and y 100 to 180.
    GameObject& o = e().CreateObject(name, &parent.transform());
    o.AddComponent<RectTransform>().SetAnchored({0, 0}, pos, size, {0, 0});
    o.AddComponent<Image>();
    return o.AddComponent<T>();
  }

  // Must stay declared before the two references: members are initialised in declaration order,
  // and both installers need a constructed engine.
  test::TestEngine t;
  UiService& ui;
  InputService& input;
};

// The two kinds are registered alternately, so the expected list needs the whole scene group to
// run before the run-time group. Plain registration order would give runtime1, scene1, runtime2,
// scene2.
TEST_F(UiTest, TapCallsSceneHandlersThenRunTimeOnesInOrder) {
  auto& b = Element<Button>(MakeCanvas(), "Use", {100, 100}, {200, 80});
  std::vector<std::string> calls;
  b.onClick.AddListener([&] { calls.push_back("runtime1"); });
  b.onClick.AddSceneHandler([&] { calls.push_back("scene1"); });
  b.onClick.AddListener([&] { calls.push_back("runtime2"); });
  b.onClick.AddSceneHandler([&] { calls.push_back("scene2"); });
  EXPECT_TRUE(ui.Tap({150, 120}));
  EXPECT_EQ(calls, (std::vector<std::string>{"scene1", "scene2", "runtime1", "runtime2"}));
}

TEST_F(UiTest, RemoveAllListenersKeepsSceneHandlersAndTheirCount) {
  auto& b = Element<Button>(MakeCanvas(), "Use", {0, 0}, {100, 100});
  int scene = 0, runtime = 0;
  EXPECT_EQ(b.onClick.sceneHandlerCount(), 0);
  b.onClick.AddSceneHandler([&] { ++scene; });
  b.onClick.AddListener([&] { ++runtime; });
  b.onClick.AddListener([&] { ++runtime; });
  EXPECT_EQ(b.onClick.sceneHandlerCount(), 1);
  EXPECT_EQ(b.onClick.listenerCount(), 2);
  // Scene handlers and run-time listeners are separate lists and this empties just the second: the
  // counts go from 1 and 2 to 1 and 0.
  b.onClick.RemoveAllListeners();
  EXPECT_EQ(b.onClick.sceneHandlerCount(), 1);
  EXPECT_EQ(b.onClick.listenerCount(), 0);
  ui.Click(b);
  EXPECT_EQ(scene, 1);
  EXPECT_EQ(runtime, 0);
}

// The use button rebinds itself from inside its own click: the running click finishes as it
// started, and the new binding acts from the next click on.
TEST_F(UiTest, HandlersChangedDuringAClickApplyFromTheNextClick) {
  auto& b = Element<Button>(MakeCanvas(), "Use", {0, 0}, {100, 100});
  std::vector<std::string> calls;
  // This listener empties the list it is being called from and then adds to it. The running click
  // must therefore work from the listeners as they were at its start: "second" is still called
  // although it has already been removed. The lambda must also stay alive past its own removal,
  // since it uses its captures afterwards.
  b.onClick.AddListener([&] {
    calls.push_back("first");
    b.onClick.RemoveAllListeners();
    b.onClick.AddListener([&] { calls.push_back("rebound"); });
  });
  b.onClick.AddListener([&] { calls.push_back("second"); });
  ui.Click(b);
  ui.Click(b);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "rebound"}));
}

// Both buttons share a canvas, so the later created one lies on top. Both counters are checked, to
// show that a tap goes to one element and does not fall through to the next.
TEST_F(UiTest, TapReachesTheTopMostShownInteractableElement) {
  GameObject& canvas = MakeCanvas();
  auto& below = Element<Button>(canvas, "Below", {0, 0}, {400, 400});
  auto& above = Element<Button>(canvas, "Above", {100, 100}, {100, 100});
  int nBelow = 0, nAbove = 0;
  below.onClick.AddListener([&] { ++nBelow; });
  above.onClick.AddListener([&] { ++nAbove; });

  ui.Tap({150, 150});
  EXPECT_EQ(nAbove, 1);
  EXPECT_EQ(nBelow, 0);
  ui.Tap({50, 50});  // only the lower one lies here
  EXPECT_EQ(nBelow, 1);

  above.gameObject().SetActive(false);  // hidden: ignored
  ui.Tap({150, 150});
  EXPECT_EQ(nAbove, 1);
  EXPECT_EQ(nBelow, 2);

  above.gameObject().SetActive(true);
  above.interactable = false;  // shown but not interactable: it swallows the tap
  // False does not mean that the place is empty: Tap gives the same answer for an element that
  // takes the hit without acting and for a point with nothing under it.
  EXPECT_FALSE(ui.Tap({150, 150}));
  EXPECT_EQ(nBelow, 2);
  EXPECT_EQ(nAbove, 1);

  EXPECT_FALSE(ui.Tap({900, 600}));  // nothing there
}

TEST_F(UiTest, HigherCanvasTakesTapsFirstWhateverItsCreationOrder) {
  // The canvas with order 10 is created first, so a rule that puts the newest canvas on top would
  // reach Bottom and fail here.
  GameObject& top = MakeCanvas(10);
  GameObject& bottom = MakeCanvas(0);
  auto& a = Element<Button>(top, "Top", {0, 0}, {200, 200});
  auto& b = Element<Button>(bottom, "Bottom", {0, 0}, {200, 200});
  int na = 0, nb = 0;
  a.onClick.AddListener([&] { ++na; });
  b.onClick.AddListener([&] { ++nb; });
  ui.Tap({100, 100});
  EXPECT_EQ(na, 1);
  EXPECT_EQ(nb, 0);
  top.SetActive(false);
  ui.Tap({100, 100});
  EXPECT_EQ(nb, 1);
}

TEST_F(UiTest, ElementsUnderAnInactiveParentAreNeitherTappedNorClicked) {
  GameObject& canvas = MakeCanvas();
  GameObject& panel = e().CreateObject("Panel", &canvas.transform());
  panel.AddComponent<RectTransform>().SetStretch();
  auto& b = Element<Button>(panel, "Continue", {0, 0}, {200, 200});
  int n = 0;
  b.onClick.AddListener([&] { ++n; });
  // The button's own active flag is not touched. Tap and Click both have to look at its ancestors,
  // and Click refuses with false even though it is handed the button directly.
  panel.SetActive(false);
  EXPECT_FALSE(ui.Tap({100, 100}));
  EXPECT_FALSE(ui.Click(b));
  EXPECT_EQ(n, 0);
  panel.SetActive(true);
  EXPECT_TRUE(ui.Click(b));
  EXPECT_EQ(n, 1);
}

TEST_F(UiTest, LabelOnAButtonDoesNotShadowIt) {
  auto& b = Element<Button>(MakeCanvas(), "Slot", {0, 0}, {200, 200});
  GameObject& label = e().CreateObject("Count", &b.transform());
  // The label covers the whole button, so it lies over every point where the button can be tapped.
  // If a Text counted as a target, the tap would stop there and n would stay 0.
  label.AddComponent<RectTransform>().SetStretch();
  label.AddComponent<Text>().text = "3";
  int n = 0;
  b.onClick.AddListener([&] { ++n; });
  ui.Tap({100, 100});
  EXPECT_EQ(n, 1);
}

TEST_F(UiTest, PressReleasedAwayFromTheElementIsNoClick) {
  auto& b = Element<Button>(MakeCanvas(), "B", {0, 0}, {100, 100});
  int n = 0;
  b.onClick.AddListener([&] { ++n; });
  // The pointer id ties press, move and release together. The press shows in isPressed at once,
  // but whether it becomes a click is decided by where the pointer comes up.
  ui.PointerDown(1, {50, 50});
  EXPECT_TRUE(b.isPressed());
  ui.PointerMove(1, {500, 500});
  ui.PointerUp(1, {500, 500});
  EXPECT_FALSE(b.isPressed());
  EXPECT_EQ(n, 0);
}

TEST_F(UiTest, LayoutFollowsAnchorsPivotAndWindowScale) {
  GameObject& canvas = MakeCanvas();
  GameObject& o = e().CreateObject("Gauge", &canvas.transform());
  auto& rt = o.AddComponent<RectTransform>();
  rt.SetAnchored({1, 1}, {-20, -10}, {200, 50}, {1, 1});  // top-right corner, inset
  // The pivot is the point that gets placed: (1280 - 20, 720 - 10) = (1260, 710). Going back by
  // the size gives the bottom-left corner (1060, 660).
  EXPECT_EQ(rt.rect(), (UiRect{1060, 660, 200, 50}));

  GameObject& child = e().CreateObject("Fill", &o.transform());
  auto& crt = child.AddComponent<RectTransform>();
  crt.SetStretch(10, 5, 10, 5);
  // Stretching takes the parent's rectangle less the insets: x 1060 + 10, y 660 + 5, width 200 -
  // 20, height 50 - 10.
  EXPECT_EQ(crt.rect(), (UiRect{1070, 665, 180, 40}));

  ui.SetScreenSize(2560, 1440);  // twice the reference
  EXPECT_FLOAT_EQ(canvas.GetComponent<Canvas>()->scaleFactor(), 2);
  // Offsets, sizes and insets all double without being set again, so rect() is in screen pixels,
  // not reference pixels.
  EXPECT_EQ(rt.rect(), (UiRect{2120, 1320, 400, 100}));
  EXPECT_EQ(crt.rect(), (UiRect{2140, 1330, 360, 80}));

  o.transform().SetLocalScale({0.5f, 0.5f, 1});  // about the pivot (top-right)
  // The pivot stays at (2520, 1420) while the size halves to 200 by 50, which moves the
  // bottom-left corner to (2320, 1370).
  EXPECT_EQ(rt.rect(), (UiRect{2320, 1370, 200, 50}));
}

// The blend follows both sides; expand keeps the whole 1280x720 layout on any window.
TEST_F(UiTest, CanvasScaleForWindowShapes) {
  struct Case {
    int w, h;
    bool expand;
    float scale;
  };
  // Without expand the scale is the geometric mean of the two side ratios: 1024x768 has 0.8 and
  // 1.0667, and the root of their product is 0.9238. With expand it is the smaller ratio, 0.8. The
  // wide 2560x1080 has ratios 2 and 1.5, hence 1.7321 and 1.5.
  const Case cases[] = {
      {1280, 720, false, 1},    {1280, 720, true, 1},         {1024, 768, false, 0.9238f},
      {1024, 768, true, 0.8f},  {2560, 1080, false, 1.7321f}, {2560, 1080, true, 1.5f},
      {800, 600, true, 0.625f}, {3840, 2160, true, 3},
  };
  GameObject& canvas = MakeCanvas();
  auto* c = canvas.GetComponent<Canvas>();
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.w << "x" << k.h << (k.expand ? " expand" : ""));
    c->expand = k.expand;
    ui.SetScreenSize(k.w, k.h);
    EXPECT_NEAR(c->scaleFactor(), k.scale, 1e-3f);
    // The reference layout fits the window whenever the canvas expands.
    if (k.expand) {
      EXPECT_LE(1280 * c->scaleFactor(), k.w + 0.01f);
      EXPECT_LE(720 * c->scaleFactor(), k.h + 0.01f);
    }
  }
}

TEST_F(UiTest, DrawListIsInDrawOrderWithTints) {
  GameObject& canvas = MakeCanvas();
  auto& back = Element<Button>(canvas, "Back", {0, 0}, {100, 100});
  auto* backImage = back.gameObject().GetComponent<Image>();
  // Links the button's state to this image, so that the disabled colour shows up in the image's
  // draw item.
  back.targetGraphic = backImage;
  back.interactable = false;
  auto& front = Element<Button>(canvas, "Front", {0, 0}, {50, 50});
  front.gameObject().SetActive(false);
  // A disabled element is still drawn, an inactive one has no item at all. Items run from back to
  // front, so Front comes second once it is shown.
  auto items = ui.DrawList();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].graphic, backImage);
  EXPECT_FLOAT_EQ(items[0].color.a, back.disabledColor.a);
  front.gameObject().SetActive(true);
  items = ui.DrawList();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].graphic, front.gameObject().GetComponent<Image>());
}

TEST_F(UiTest, FillAmountKeepsRawValues) {
  // The field keeps what it is given, unlike a slider's value, which is clamped when set. Code
  // that reads it must expect numbers outside 0 to 1.
  auto& img = e().CreateObject("Bar").AddComponent<Image>();
  img.fillAmount = 1.7f;
  EXPECT_FLOAT_EQ(img.fillAmount, 1.7f);
}

// The settings panel's exclusive quality group: each handler switches the three toggles,
// and a toggle switched off by that calls its own handler at once, nested.
TEST_F(UiTest, TogglesCallHandlersAtOnceReentrantlyAndOnlyOnRealChanges) {
  GameObject& canvas = MakeCanvas();
  Toggle* toggles[3] = {&Element<Toggle>(canvas, "Low", {0, 0}, {50, 50}),
                        &Element<Toggle>(canvas, "Medium", {100, 0}, {50, 50}),
                        &Element<Toggle>(canvas, "High", {200, 0}, {50, 50})};
  int current = 1;
  std::vector<std::string> calls;
  auto onChanged = [&](int level, bool on) {
    calls.push_back(std::to_string(level) + (on ? "+" : "-"));
    if (on) {
      // Has to be set before the loop. Switching the old toggle off calls this lambda again,
      // nested, and that call must find its level different from current; with the old value it
      // would switch itself back on.
      current = level;
      // Setting a toggle to the state it already has calls nothing, which is what ends the
      // recursion.
      for (int i = 0; i < 3; ++i) toggles[i]->SetIsOn(i == level);
      calls.push_back("applied" + std::to_string(level));
    } else if (level == current) {
      // The chosen toggle was switched off by its own click, so it goes on again and the group
      // keeps one choice. This nested call adds "2+" and "applied2" after "2-".
      toggles[level]->SetIsOn(true);
    }
  };
  for (int i = 0; i < 3; ++i) {
    toggles[i]->SetIsOn(i == 1);  // before the handler: calls nothing
    // The index is captured by value, because the loop variable is gone by the time a click runs
    // the handler.
    toggles[i]->onValueChanged.AddListener([&, i](bool on) { onChanged(i, on); });
  }
  EXPECT_TRUE(calls.empty());

  toggles[1]->SetIsOn(true);  // unchanged: no call
  EXPECT_TRUE(calls.empty());

  ui.Click(*toggles[2]);  // high on: medium goes off inside, its call does nothing
  EXPECT_EQ(calls, (std::vector<std::string>{"2+", "1-", "applied2"}));
  EXPECT_FALSE(toggles[1]->isOn());
  EXPECT_TRUE(toggles[2]->isOn());

  calls.clear();
  ui.Click(*toggles[2]);  // tapping the one that is on: it ends on again, applied again
  EXPECT_EQ(calls, (std::vector<std::string>{"2-", "2+", "applied2"}));
  EXPECT_TRUE(toggles[2]->isOn());
  EXPECT_FALSE(toggles[0]->isOn());
}

TEST_F(UiTest, ToggleCheckMarkFollowsTheState) {
  auto& tg = Element<Toggle>(MakeCanvas(), "T", {0, 0}, {50, 50});
  auto& mark = e().CreateObject("Check", &tg.transform()).AddComponent<Image>();
  tg.graphic = &mark;
  // The graphic is assigned first, so that setting the state can reach it. Even the setter that
  // notifies nobody has to update the mark.
  tg.SetIsOnWithoutNotify(false);
  EXPECT_FALSE(mark.enabled());
  ui.Tap({25, 25});
  EXPECT_TRUE(tg.isOn());
  EXPECT_TRUE(mark.enabled());
}

TEST_F(UiTest, SliderSetBeforeHandlerCallsNothingThenReportsRealChanges) {
  auto& s = Element<Slider>(MakeCanvas(), "Volume", {0, 0}, {400, 40});
  std::vector<float> got;
  s.SetValue(0.8f);
  s.onValueChanged.AddListener([&](float v) { got.push_back(v); });
  EXPECT_TRUE(got.empty());
  s.SetValue(0.8f);  // same value
  EXPECT_TRUE(got.empty());
  s.SetValue(2);  // clamped
  EXPECT_EQ(got, (std::vector<float>{1.0f}));
  // The track starts at 0 and is 400 wide, so x 300 means 0.75. The press alone already sets a
  // value, and the release where the last move ended adds no call, which leaves three entries.
  ui.PointerDown(3, {100, 20});  // a quarter along
  ui.PointerMove(3, {300, 20});
  ui.PointerUp(3, {300, 20});
  ASSERT_EQ(got.size(), 3u);
  EXPECT_FLOAT_EQ(got[1], 0.25f);
  EXPECT_FLOAT_EQ(got[2], 0.75f);
  EXPECT_FLOAT_EQ(s.value(), 0.75f);
}

// Polls a touch button every frame, as the gun does.
struct Poller : Component {
  Ref<TouchButton> button;
  // Frame numbers are kept instead of a count, so a click seen in the wrong frame fails as well as
  // one seen twice.
  std::vector<long long> clickedFrames;
  // Engine: every frame.
  void Update() override {
    if (button->IsClicked()) clickedFrames.push_back(engine().time().frameCount);
  }
};

TEST_F(UiTest, TouchButtonIsClickedForExactlyTheFrameAfterATap) {
  auto& fire = Element<TouchButton>(MakeCanvas(), "Fire", {1100, 100}, {120, 120});
  auto& poll = e().CreateObject("Gun").AddComponent<Poller>();
  poll.button = &fire;
  e().RunFrames(3, 0.016f);
  EXPECT_TRUE(poll.clickedFrames.empty());
  // The tap is held for the next frame, where Update sees it, and has expired by frame 5.
  ui.Tap({1150, 150});  // between frames 3 and 4
  e().RunFrames(5, 0.016f);
  EXPECT_EQ(poll.clickedFrames, (std::vector<long long>{4}));
  EXPECT_FALSE(fire.IsClicked());

  fire.gameObject().SetActive(false);  // hidden buttons take no taps
  ui.Tap({1150, 150});
  e().Tick(0.016f);
  EXPECT_EQ(poll.clickedFrames.size(), 1u);
}

TEST_F(UiTest, StickFeedsMovementAxesWhileHeld) {
  auto& stick = Element<TouchStick>(MakeCanvas(), "Stick", {100, 100}, {200, 200});
  stick.radius = 100;
  input.SetAxis("Vertical", 0.3f);  // a keyboard also feeds the axis
  ui.PointerDown(7, {200, 200});    // the centre
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0);
  ui.PointerMove(7, {250, 250});
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.5f);
  // An offset of 50 over a radius of 100 gives 0.5. The keyboard's 0.3 is not added to it, which
  // would make 0.8.
  EXPECT_FLOAT_EQ(input.GetAxis("Vertical"), 0.5f);
  ui.PointerMove(7, {500, 200});  // beyond the stick's reach: full deflection
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 1.0f);
  ui.PointerMove(7, {200, 100});
  EXPECT_FLOAT_EQ(input.GetAxis("Vertical"), -1.0f);
  ui.PointerUp(7, {200, 100});
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0);
  EXPECT_FLOAT_EQ(input.GetAxis("Vertical"), 0.3f);  // the keyboard's value stays

  ui.PointerDown(7, {200, 200});
  ui.PointerMove(7, {300, 200});
  // No PointerUp follows, so deactivating the object has to end the hold itself; otherwise the
  // axis would stay at 1.
  stick.gameObject().SetActive(false);  // hidden while held: let go
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0);
}

// Focus lost: every press ends as if its pointer came up elsewhere, so nothing is clicked
// and a held stick stops feeding; the pointers' later releases reach nothing.
TEST_F(UiTest, ReleasingEveryPointerEndsPressesWithoutClicks) {
  GameObject& canvas = MakeCanvas();
  auto& b = Element<Button>(canvas, "B", {0, 0}, {100, 100});
  auto& stick = Element<TouchStick>(canvas, "Stick", {300, 100}, {200, 200});
  int clicks = 0;
  b.onClick.AddListener([&] { ++clicks; });
  platform::Ui& game = *e().Get<platform::Ui>();
  game.PointerDown(1, {50, 50});
  game.PointerDown(2, {400, 200});
  game.PointerMove(2, {450, 200});
  // The stick's centre is (400, 200) and its radius is left at the default. That 50 pixels give
  // 0.5 means a reach of 100.
  ASSERT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.5f);
  game.ReleaseAllPointers();
  EXPECT_FALSE(b.isPressed());
  EXPECT_FALSE(stick.isPressed());
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0);
  // This pointer comes up right over the button, so it would count as a click if the press were
  // still remembered.
  game.PointerUp(1, {50, 50});
  game.PointerUp(2, {450, 200});
  EXPECT_EQ(clicks, 0);
  game.Tap({50, 50});  // the button still works afterwards
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, LookPadFeedsLookDeltasForOneFrame) {
  auto& pad = Element<LookPad>(MakeCanvas(), "Look", {640, 0}, {640, 720});
  pad.sensitivity = 0.1f;
  // The press only sets the starting point. The two moves add up to (60, 30), and the sensitivity
  // of 0.1 turns that into (6, 3).
  ui.PointerDown(2, {800, 300});
  ui.PointerMove(2, {850, 320});
  ui.PointerMove(2, {860, 330});
  EXPECT_EQ(input.lookDelta(), Vector2{});  // seen from the next frame
  e().Tick(0.016f);
  EXPECT_NEAR(input.lookDelta().x, 6.0f, 1e-4);
  EXPECT_NEAR(input.lookDelta().y, 3.0f, 1e-4);
  // A tick hands over what was gathered since the last one, so without new moves the delta returns
  // to zero instead of repeating.
  e().Tick(0.016f);
  EXPECT_EQ(input.lookDelta(), Vector2{});
}

}  // namespace
}  // namespace mm
