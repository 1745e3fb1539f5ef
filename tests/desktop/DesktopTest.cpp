// The desktop window, renderer, UI drawing and controls, driven frame by frame in SDL's
// off-screen video driver; skipped where no OpenGL 3.3 context can be made.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "desktop/DesktopApp.h"
#include "desktop/SceneRun.h"
#include "engine/services/audio/AudioMixer.h"
#include "engine/services/input/InputService.h"
#include "engine/services/particles/ParticleService.h"
#include "engine/services/rendering/Primitives.h"
#include "engine/services/rendering/RenderingService.h"
#include "engine/services/sky/SkyService.h"
#include "engine/services/ui/UiBuild.h"
#include "engine/services/ui/UiService.h"
#include "platform/Rendering.h"
#include "platform/Sky.h"
#include "platform/Ui.h"
#include "platform/Walker.h"
#include "scenes/CursorPanel.h"
#include "scenes/Models.h"
#include "support/TestSupport.h"

namespace mm::desktop {
namespace {

using platform::Camera;
using platform::Light;
using platform::Material;
using platform::MeshRenderer;

// Draws small scenes and checks sampled pixels, renderer counters, input values and engine state
// against what the scene should give. For the fixture tests, SetUp opens the window, Open builds
// and loads a scene, and Frames steps the app and hands back the picture of the last step. Input
// goes in as SDL events pushed on the queue, which take effect at the next frame, so a check has
// to follow a Frames or Frame call. Picture rows count down from the top, while UI positions count
// up in 1280x720 reference pixels, four to one window pixel. The scene runner is tested at the end
// without the fixture, because it opens a window of its own.
constexpr int kW = 320, kH = 180;

// Every call makes a fresh material, so a test that changes one object's colour or emission leaves
// the others alone. The mesh is shared: a test that kept its own reference can still edit it after
// this call. The returned renderer is how callers reach the material.
MeshRenderer& AddMesh(GameObject& o, MeshRef mesh, Color color) {
  auto& r = o.AddComponent<MeshRenderer>();
  r.mesh = std::move(mesh);
  r.material = std::make_shared<Material>("m");
  r.material->color = color;
  return r;
}

// A flat square of ground centred on the origin.
GameObject& AddGround(SceneBuild& b, float size, Color color) {
  GameObject& ground = b.CreateObject("Ground");
  AddMesh(ground, primitives::MakePlane({size, size}, 1), color);
  return ground;
}

Camera& AddCamera(SceneBuild& b, Vector3 position, Quaternion rotation) {
  GameObject& cam = b.CreateObject("Camera");
  cam.transform().SetPositionAndRotation(position, rotation);
  return cam.AddComponent<Camera>();
}

// A directional light shining along the rotation's forward axis.
Light& AddSun(SceneBuild& b, Quaternion rotation, bool shadows, const char* name = "Sun") {
  // The name matters to the sky test, which finds the light by looking up "Sun".
  GameObject& sun = b.CreateObject(name);
  sun.transform().SetRotation(rotation);
  auto& l = sun.AddComponent<Light>();
  l.type = Light::Type::Directional;
  l.shadows = shadows;
  return l;
}

// A finger event at pixel (x, y) of the kW x kH window.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  // SDL gives touch positions as fractions of the window, not pixels, hence the divisions below:
  // pixel (295, 155) becomes about (0.92, 0.86). Zeroing the event first leaves the unset fields
  // at a known value.
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x / kW;
  e.tfinger.y = y / kH;
  return e;
}

// Blue has to lead red by a margin and be fairly bright, so neither grey nor a dark night sky
// passes.
bool IsSky(Color c) {
  return c.b > c.r + 0.08f && c.b > 0.4f;
}
// Dark and nearly grey. The road's own colour, 0.18, 0.18, 0.19, fits with room for light and haze
// to shift it.
bool IsRoad(Color c) {
  return c.r < 0.4f && c.g < 0.4f && c.b < 0.4f && std::fabs(c.r - c.b) < 0.08f;
}
// Red has to lead blue clearly. The ground's colour has 0.85 against 0.45, a lead of 0.40 where
// 0.12 is asked, which leaves room for lighting and fog.
bool IsSand(Color c) {
  return c.r > c.b + 0.12f && c.r > 0.4f;
}

// A headless engine with the presentation services and an open window of kW x kH.
class DesktopFixture : public ::testing::Test {
 protected:
  // The window opens here, so a machine without OpenGL skips the whole test.
  void SetUp() override {
    UseHeadlessDrivers();
    // SDL reads this variable when its audio starts, so it must be set before the app is
    // initialised. The last argument replaces a value already in the environment, which lets a
    // derived fixture choose the driver through audioDriver.
    setenv("SDL_AUDIODRIVER", audioDriver.c_str(), 1);
    InstallRendering(engine);
    InstallUi(engine, kW, kH);
    InstallInput(engine);
    InstallAudio(engine);
    InstallSky(engine);
    InstallParticles(engine);
    // Looked up after the installs above, since these services come from them. The pointers are
    // borrowed for the length of the test.
    rendering = engine->Get<platform::Rendering>();
    input = engine->Get<InputService>();
    ui = engine->Get<platform::Ui>();
    DesktopConfig cfg;
    cfg.width = kW;
    cfg.height = kH;
    cfg.hidden = true;
    std::string error;
    InitResult r = app.Init(engine, cfg, error);
    // Only a missing display or context skips; another failed result falls through to the
    // assertion and fails the test with its message.
    if (r == InitResult::NoDisplay) GTEST_SKIP() << "no OpenGL 3.3 context here: " << error;
    ASSERT_EQ(r, InitResult::Ok) << error;
    // The tests name pixels by window position, so the drawable must match the window one to one.
    // A display scale of two would put every sample in the wrong place.
    ASSERT_EQ(app.drawableWidth(), kW);
    ASSERT_EQ(app.drawableHeight(), kH);
  }
  // GoogleTest calls this even when SetUp skipped or failed, so Shutdown has to cope with an app
  // whose Init did not succeed.
  void TearDown() override { app.Shutdown(); }

  // Builds and loads the test's scene.
  void Open(std::function<void(SceneBuild&)> build) {
    // The build function is copied into the registered scene and again into its step, so it does
    // not depend on Open's own argument staying alive. Locals that a test's build captures by
    // reference must outlive the load.
    engine->scenes().Register("DesktopTest",
                              [build](SceneBuild& b) { b.Step([&b, build] { build(b); }); });
    // The load finishes before Open returns, which is why tests can use the pointers their build
    // function filled in on the very next line.
    ASSERT_TRUE(engine->scenes().LoadSceneImmediate("DesktopTest"));
  }

  // Steps the app n times by a fixed 1/60 s and returns a copy of the last step's picture. The
  // fixed step keeps waits in game time exact whatever the machine's speed: 31 frames are about
  // 0.52 s. With n of zero nothing runs and the earlier capture comes back.
  Picture Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // The request applies to the frame about to run, so it has to come before Frame. Earlier
      // frames are drawn without being read back.
      if (i == n - 1) app.CaptureNextFrame();
      app.Frame(1.0f / 60);
    }
    // MM_TEST_SHOTS=<folder> keeps every picture the tests look at, to look at by eye.
    if (const char* dir = std::getenv("MM_TEST_SHOTS")) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string error;
      // The running number keeps pictures of one test apart, as a test may call Frames several
      // times.
      app.lastCapture().SavePng(
          std::string(dir) + "/" + info->name() + "-" + std::to_string(shot_++) + ".png", error);
    }
    return app.lastCapture();
  }

  // Ground, a road ahead along +z, a camera 3 m up looking down 15 degrees, and the sun.
  static void Desert(SceneBuild& b, Camera** camOut = nullptr) {
    AddGround(b, 2000, Color(0.85f, 0.68f, 0.45f, 1));
    GameObject& road = b.CreateObject("Road");
    // The box is 0.04 m high and centred at 0.02, so its top lies 4 cm above the ground and is not
    // hidden by it. Being 600 m long and centred at 300, it runs from the camera's foot to z =
    // 600.
    road.transform().SetPosition({0, 0.02f, 300});
    AddMesh(road, primitives::MakeBox({4, 0.04f, 600}), Color(0.18f, 0.18f, 0.19f, 1));
    Camera& c = AddCamera(b, {0, 3, 0}, Quaternion::Euler(15, 0, 0));
    if (camOut) *camOut = &c;
    AddSun(b, Quaternion::Euler(50, 30, 0), true).intensity = 1;
  }

  // Declared before the app so that it is destroyed after it: the app is handed the engine in
  // Init.
  test::TestEngine engine;
  DesktopApp app;
  // Starts at zero in each test, because GoogleTest makes a new fixture object for every one.
  int shot_ = 0;
  std::string audioDriver = "dummy";  // SDL's name of the sound card driver to try
  // These three stay null until SetUp fills them in.
  platform::Rendering* rendering = nullptr;
  InputService* input = nullptr;
  platform::Ui* ui = nullptr;
};

TEST_F(DesktopFixture, SkyRoadAndGroundLieWhereTheCameraSeesThem) {
  Open([](SceneBuild& b) { Desert(b); });
  Picture p = Frames(3);
  ASSERT_EQ(p.width, kW);
  ASSERT_EQ(p.height, kH);
  Color sky = p.Average(0, 0, kW, kH / 10);
  // A patch 8 pixels wide in the middle near the bottom edge, where the road passes under the
  // camera. The two ground patches sit at the same height in the corners, beyond the road's 2 m
  // half width.
  Color road = p.Average(kW / 2 - 4, kH - 20, kW / 2 + 4, kH - 4);
  Color leftGround = p.Average(0, kH - 20, 12, kH - 4);
  Color rightGround = p.Average(kW - 12, kH - 20, kW, kH - 4);
  EXPECT_TRUE(IsSky(sky)) << sky.r << " " << sky.g << " " << sky.b;
  EXPECT_TRUE(IsRoad(road)) << road.r << " " << road.g << " " << road.b;
  EXPECT_TRUE(IsSand(leftGround)) << leftGround.r << " " << leftGround.g << " " << leftGround.b;
  EXPECT_TRUE(IsSand(rightGround));
  EXPECT_TRUE(app.scene().stats().screenCamera);
  // The ground and the road. The sky does not count as a drawn renderer.
  EXPECT_EQ(app.scene().stats().drawn, 2);
}

TEST_F(DesktopFixture, ObjectOnTheRightOfTheCameraShowsOnTheRight) {
  // Catches a mirrored view or projection.
  Open([](SceneBuild& b) {
    GameObject& cam = b.CreateObject("Camera");
    auto& c = cam.AddComponent<Camera>();
    // A black background makes the glowing box the one source of light in the picture, so the
    // average of a quarter tells whether the box is in it.
    c.clearFlags = Camera::Clear::SolidColor;
    c.backgroundColor = Color::black();
    GameObject& box = b.CreateObject("Box");
    box.transform().SetPosition({3, 2, 10});  // right and up
    auto& r = AddMesh(box, primitives::MakeBox({2, 2, 2}), Color::white());
    // With emission on, the box shows bright without a lamp in the scene. The keyword is needed as
    // well as the colour.
    r.material->EnableKeyword(platform::kEmissionKeyword);
    r.material->emissionColor = Color(1, 1, 1, 1);
  });
  Picture p = Frames(2);
  Color upperRight = p.Average(kW / 2 + 10, 0, kW, kH / 2 - 10);
  Color lowerLeft = p.Average(0, kH / 2 + 10, kW / 2 - 10, kH);
  // The limit is low because the box fills just part of the quarter that is averaged. A picture
  // mirrored sideways or upside down would leave this quarter black, and one turned both ways
  // would light the opposite one.
  EXPECT_GT(upperRight.r, 0.05f);
  EXPECT_LT(lowerLeft.r, 0.01f);
}

TEST_F(DesktopFixture, NoScreenCameraDrawsBlack) {
  Open([](SceneBuild& b) {
    GameObject& ground = b.CreateObject("Ground");
    AddMesh(ground, primitives::MakePlane({100, 100}, 1), Color::white());
  });
  Picture p = Frames(1);
  Color c = p.Average(0, 0, kW, kH);
  // The white ground must not show: without a camera for the screen the frame is cleared and no
  // object is drawn.
  EXPECT_LT(c.r + c.g + c.b, 0.01f);
  EXPECT_FALSE(app.scene().stats().screenCamera);
}

TEST_F(DesktopFixture, InactiveOrDisabledRenderersAreNotDrawn) {
  // Filled in while the scene is built, then used to switch the box off in two ways: the component
  // alone, and the whole object.
  MeshRenderer* box = nullptr;
  Open([&](SceneBuild& b) {
    GameObject& cam = b.CreateObject("Camera");
    auto& c = cam.AddComponent<Camera>();
    c.clearFlags = Camera::Clear::SolidColor;
    c.backgroundColor = Color::black();
    GameObject& o = b.CreateObject("Box");
    o.transform().SetPosition({0, 0, 6});
    box = &AddMesh(o, primitives::MakeBox({3, 3, 3}), Color::white());
    box->material->EnableKeyword(platform::kEmissionKeyword);
    box->material->emissionColor = Color(1, 0, 0, 1);
  });
  EXPECT_GT(Frames(1).At(kW / 2, kH / 2).r, 0.9f);
  box->SetEnabled(false);
  EXPECT_LT(Frames(1).At(kW / 2, kH / 2).r, 0.05f);
  // Switched on again first, so that the inactive object is the one reason for the dark third
  // picture.
  box->SetEnabled(true);
  box->gameObject().SetActive(false);
  EXPECT_LT(Frames(1).At(kW / 2, kH / 2).r, 0.05f);
}

TEST_F(DesktopFixture, EmissionGlowsOnlyWhileTheKeywordIsOn) {
  platform::MaterialRef lamp;
  Open([&](SceneBuild& b) {
    GameObject& cam = b.CreateObject("Camera");
    auto& c = cam.AddComponent<Camera>();
    c.clearFlags = Camera::Clear::SolidColor;
    c.backgroundColor = Color::black();
    GameObject& o = b.CreateObject("Lamp");
    o.transform().SetPosition({0, 0, 5});
    auto& r = AddMesh(o, primitives::MakeBox({2, 2, 2}), Color(0.05f, 0.05f, 0.05f, 1));
    // The glow colour is set here but the keyword is left off, so the first picture shows the
    // colour alone has no effect.
    r.material->emissionColor = Color(1, 0.9f, 0.2f, 1);
    // The test holds the same material the renderer uses, so the keyword switched on later shows
    // in the next frame without touching the scene.
    lamp = r.material;
  });
  // With no lamp and no ambient light the box has nothing but its emission to be bright with.
  rendering->renderSettings().ambientColor = Color::black();
  float off = Frames(1).At(kW / 2, kH / 2).r;
  lamp->EnableKeyword(platform::kEmissionKeyword);
  float on = Frames(1).At(kW / 2, kH / 2).r;
  EXPECT_LT(off, 0.2f);
  EXPECT_GT(on, 0.9f);
}

TEST_F(DesktopFixture, ChangedMeshIsUploadedAgain) {
  MeshRef mesh;
  Open([&](SceneBuild& b) {
    GameObject& cam = b.CreateObject("Camera");
    auto& c = cam.AddComponent<Camera>();
    c.clearFlags = Camera::Clear::SolidColor;
    c.backgroundColor = Color::black();
    GameObject& o = b.CreateObject("Quad");
    o.transform().SetPosition({0, 0, 5});
    mesh = primitives::MakeBox({2, 2, 2});
    // One colour for each vertex; the count must match the vertices. Green here and red later tell
    // which version of the mesh the picture was drawn from.
    mesh->colors.assign(mesh->vertices.size(), Color(0, 1, 0, 1));
    auto& r = AddMesh(o, mesh, Color::white());
    r.material->EnableKeyword(platform::kEmissionKeyword);
    r.material->emissionColor = Color::black();
  });
  // White ambient light shows the vertex colours without a lamp. The emission was set to black, so
  // it adds nothing to them.
  rendering->renderSettings().ambientColor = Color::white();
  Color before = Frames(1).At(kW / 2, kH / 2);
  mesh->colors.assign(mesh->vertices.size(), Color(1, 0, 0, 1));
  Color unchanged = Frames(1).At(kW / 2, kH / 2);  // not announced: the GPU copy stays
  // Raises the mesh's change mark, which is what makes the renderer upload it again. Whoever edits
  // mesh arrays directly has to call this, or the old GPU copy goes on being drawn.
  mesh->MarkChanged();
  Color after = Frames(1).At(kW / 2, kH / 2);
  EXPECT_GT(before.g, 0.3f);
  EXPECT_GT(unchanged.g, 0.3f);
  EXPECT_GT(after.r, 0.3f);
  EXPECT_LT(after.g, 0.05f);
}

TEST_F(DesktopFixture, GpuCopiesOfMeshesThatAreGoneAreFreed) {
  GameObject* box = nullptr;
  Open([&](SceneBuild& b) {
    b.CreateObject("Camera").AddComponent<Camera>();
    box = &b.CreateObject("Box");
    box->transform().SetPosition({0, 0, 5});
    // The scene holds the last reference to this mesh, so destroying the box lets the mesh go. The
    // other box gets a mesh of its own, which gives the count of two.
    AddMesh(*box, primitives::MakeBox(), Color::white());
    GameObject& other = b.CreateObject("Other");
    other.transform().SetPosition({2, 0, 5});
    AddMesh(other, primitives::MakeBox(), Color::white());
  });
  Frames(1);
  EXPECT_EQ(app.scene().stats().gpuMeshes, 2);
  engine->Destroy(box);
  Frames(61);  // the renderer sweeps now and then, not every frame
  EXPECT_EQ(app.scene().stats().gpuMeshes, 1);
}

TEST_F(DesktopFixture, DeveloperOverlayShowsOverThePicture) {
  Open([](SceneBuild& b) { Desert(b); });
  // The top 12 rows are plain sky before the overlay is switched on, so a drop in blue can be put
  // down to the overlay.
  Color plain = Frames(1).Average(0, 0, kW, 12);
  app.overlay = true;
  Color over = Frames(1).Average(0, 0, kW, 12);
  EXPECT_LT(over.b, plain.b - 0.2f);  // the dark strip behind the text
}

TEST_F(DesktopFixture, DebugRaysShowOnlyInTheDeveloperOverlay) {
  Open([](SceneBuild& b) {
    auto& c = b.CreateObject("Camera").AddComponent<Camera>();
    c.clearFlags = Camera::Clear::SolidColor;
    c.backgroundColor = Color::black();
  });
  // Queues a red line across the view, draws one frame and counts red pixels in the five rows
  // round the middle. The rows on either side allow for the line landing a pixel off the exact
  // centre.
  auto redPixels = [&] {
    // The line is 40 m long at 10 m from the camera, so it reaches past both edges of the picture.
    // It is queued while the overlay is off too: the first count shows that it is held back, not
    // that it was missing.
    rendering->DrawLine({-20, 0, 10}, {20, 0, 10}, Color::red(), 1);
    Picture p = Frames(1);
    int n = 0;
    for (int x = 0; x < kW; ++x)
      for (int y = kH / 2 - 2; y <= kH / 2 + 2; ++y)
        if (p.At(x, y).r > 0.5f && p.At(x, y).g < 0.2f) ++n;
    return n;
  };
  EXPECT_EQ(redPixels(), 0);
  app.overlay = true;
  // A line one pixel thick over the full width would give about 320; half of that is enough to
  // tell it from stray pixels.
  EXPECT_GT(redPixels(), kW / 2);
}

TEST_F(DesktopFixture, RenderersBeyondTheDrawDistanceAreSkipped) {
  Open([](SceneBuild& b) {
    // The far plane lies well beyond the last pillar, so the camera itself cuts nothing off and
    // the quality level's draw distance alone decides the counts.
    b.CreateObject("Camera").AddComponent<Camera>().farClipPlane = 5000;
    for (float z : {50.0f, 200.0f, 400.0f, 900.0f}) {
      GameObject& o = b.CreateObject("Pillar");
      o.transform().SetPosition({0, 0, z});
      AddMesh(o, primitives::MakeBox({5, 5, 5}), Color::white());
    }
  });
  // The lowest level reaches the pillars at 50 and 200 m and leaves out those at 400 and 900 m;
  // the level tried next reaches all four.
  rendering->SetQualityLevel(0);
  Frames(1);
  int low = app.scene().stats().drawn;
  rendering->SetQualityLevel(2);
  Frames(1);
  int high = app.scene().stats().drawn;
  EXPECT_EQ(low, 2);   // 250 m
  EXPECT_EQ(high, 4);  // 1000 m
}

TEST_F(DesktopFixture, LargeMeshesSendOnlyThePartsInViewAndLookTheSame) {
  MeshRef sand = models::MakeSandTile(100, 50, 0.3f, 1);  // 5,000 triangles
  Open([&](SceneBuild& b) {
    AddMesh(b.CreateObject("Sand"), sand, Color(0.85f, 0.68f, 0.45f, 1));
    // Low over the tile's middle, looking along it: half of it lies behind.
    AddCamera(b, {0, 2, 0}, Quaternion::Euler(12, 0, 0));
    AddSun(b, Quaternion::Euler(50, 30, 0), false).intensity = 1;
  });
  // Kept as a copy, as the second capture would otherwise replace the picture it is compared with.
  const Picture parts = Frames(1);
  const int sent = app.scene().stats().triangles;
  // Zero turns the splitting into parts off. The split is made when a mesh is uploaded, so the
  // setting has no effect on this mesh until it is marked changed.
  app.scene().meshes().SetClusterTriangles(0);
  sand->MarkChanged();  // uploaded again, whole
  const Picture whole = Frames(1);
  EXPECT_EQ(app.scene().stats().triangles, 5000);
  EXPECT_GT(sent, 0);
  // About half the tile is behind the camera, so far fewer than the 5,000 triangles should go out.
  // The bound is loose because parts that straddle the edge of the view are sent whole.
  EXPECT_LT(sent, 3500) << sent;
  int differ = 0, onSand = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      Color a = parts.At(x, y), b = whole.At(x, y);
      if (IsSand(b)) ++onSand;
      // The differences of the three channels are added up. The limit of 0.02 is about five steps
      // of an 8-bit channel, so rounding passes but a missing triangle does not.
      if (std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 0.02f) ++differ;
    }
  // At least 19,200 of the 57,600 pixels must be sand; otherwise two pictures of empty sky would
  // agree and prove nothing.
  EXPECT_GT(onSand, kW * kH / 3);
  EXPECT_EQ(differ, 0);
}

TEST_F(DesktopFixture, FarRenderersDrawTheirLighterStandIns) {
  MeshRenderer* r = nullptr;
  GameObject* cam = nullptr;
  Open([&](SceneBuild& b) {
    GameObject& o = b.CreateObject("Tower");
    o.transform().SetPosition({0, 0, 0});
    MeshRef near = primitives::MakeBox({4, 4, 4}), mid = primitives::MakeBox({4, 4, 4}),
            far = primitives::MakeBox({4, 4, 4});
    near->colors.assign(near->vertices.size(), Color(1, 0, 0, 1));
    mid->colors.assign(mid->vertices.size(), Color(0, 1, 0, 1));
    far->colors.assign(far->vertices.size(), Color(0, 0, 1, 1));
    r = &AddMesh(o, near, Color::white());
    r->material->EnableKeyword(platform::kEmissionKeyword);
    r->material->emissionColor = Color::black();
    // Given out of order: the farthest stand-in that applies wins.
    r->lods = {{far, 120}, {mid, 40}, {nullptr, 60}};
    Camera& c = AddCamera(b, {0, 0, -10}, Quaternion::identity());
    c.clearFlags = Camera::Clear::SolidColor;
    c.backgroundColor = Color::black();
    c.fieldOfView = 5;  // the box fills the middle of the picture at every distance
    cam = &c.gameObject();
  });
  rendering->renderSettings().ambientColor = Color::white();
  // Fog would mix its colour into the box at the longer distances and upset the channel checks.
  rendering->renderSettings().fog = false;
  struct Case {
    float z;  // camera 2 m less from the box's near face
    int channel;
  } cases[] = {{-10, 0}, {-41, 0}, {-43, 1}, {-100, 1}, {-123, 2}, {-200, 2}};
  // Distance is measured to the box's near face, 2 m in front of its centre. At z = -41 it is 39
  // m, short of the green mesh's 40, so red stays; at -43 it is 41 and green takes over. At -100
  // it is 98: past the null entry's 60, which is passed over, so green holds until blue starts at
  // 120.
  for (const Case& c : cases) {
    cam->transform().SetPosition({0, 0, c.z});
    Color px = Frames(1).At(kW / 2, kH / 2);
    const float ch[3] = {px.r, px.g, px.b};
    for (int i = 0; i < 3; ++i) {
      if (i == c.channel)
        EXPECT_GT(ch[i], 0.3f) << "camera at " << c.z;
      else
        EXPECT_LT(ch[i], 0.05f) << "camera at " << c.z;
    }
  }
  // A stand-in with nothing to draw leaves the mesh in place.
  r->lods = {{std::make_shared<Mesh>(), 1}};
  cam->transform().SetPosition({0, 0, -100});
  EXPECT_GT(Frames(1).At(kW / 2, kH / 2).r, 0.3f);
}

TEST_F(DesktopFixture, UiElementsKeepTheirOrderWhateverTheyAreDrawnWith) {
  // An image, a label over it, and a plain panel over the label's left half: each in turn
  // covers the one before, though plain panels and text share draws.
  Open([&](SceneBuild& b) {
    auto& c = b.CreateObject("Camera").AddComponent<Camera>();
    c.clearFlags = Camera::Clear::SolidColor;
    c.backgroundColor = Color::black();
    GameObject& canvas = b.CreateObject("Canvas");
    canvas.AddComponent<platform::Canvas>();
    // Makes an element anchored and pivoted at the canvas's bottom-left corner, so position and
    // size read as a plain rectangle in reference pixels. The elements are drawn in the order they
    // are created here.
    auto element = [&](const char* name, Vector2 pos, Vector2 size) -> GameObject& {
      GameObject& o = b.CreateObject(name, &canvas.transform());
      o.AddComponent<platform::RectTransform>().SetAnchored({0, 0}, pos, size, {0, 0});
      return o;
    };
    element("Under", {0, 0}, {1280, 720}).AddComponent<platform::Image>().color = Color(0, 0, 1, 1);
    auto& text = element("Label", {0, 0}, {1280, 720}).AddComponent<platform::Text>();
    text.text = "MMMMMMMM";
    text.fontSize = 200;
    text.alignment = platform::TextAnchor::MiddleCenter;
    text.color = Color(1, 1, 1, 1);
    // 640 of the 1280 reference pixels, so it ends at column 160 of the picture.
    element("Over", {0, 0}, {640, 720}).AddComponent<platform::Image>().color = Color(0, 1, 0, 1);
  });
  Picture p = Frames(1);
  int green = 0, white = 0, blue = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      Color c = p.At(x, y);
      // Columns 159 to 161 belong to neither side, so blending along the green panel's edge cannot
      // fail the strict colour checks.
      bool left = x<kW / 2 - 1, right = x> kW / 2 + 1;
      if (left) {
        EXPECT_TRUE(c.g > 0.95f && c.r < 0.05f && c.b < 0.05f) << x << "," << y;
        ++green;
      }
      // White shows that the label lies over the blue image, and the blue counted next shows that
      // the image is still there between the letters. On the left a single pixel of either colour
      // fails, since the panel covers both.
      if (right && c.r > 0.9f && c.g > 0.9f && c.b > 0.9f) ++white;
      if (right && c.b > 0.95f && c.r < 0.05f) ++blue;
    }
  EXPECT_GT(green, 0);
  EXPECT_GT(white, 200);
  EXPECT_GT(blue, 2000);
}

TEST_F(DesktopFixture, ThingsTooSmallToCoverAPixelAreLeftOut) {
  GameObject* pebble = nullptr;
  Open([&](SceneBuild& b) {
    b.CreateObject("Camera").AddComponent<Camera>();
    pebble = &b.CreateObject("Pebble");
    AddMesh(*pebble, primitives::MakeBox({0.1f, 0.1f, 0.1f}), Color::white());
    // The rock stays put and large enough to be drawn in every case, so it accounts for one of the
    // count and the pebble for the other.
    GameObject& rock = b.CreateObject("Rock");
    rock.transform().SetPosition({0, 0, 100});
    AddMesh(rock, primitives::MakeBox({5, 5, 5}), Color::white());
  });
  struct Case {
    float z;
    int drawn;
  } cases[] = {{5, 2}, {10, 2}, {100, 1}, {200, 1}};
  // What counts is size against distance: 0.1 m at 10 m spans a hundredth of a radian and is
  // drawn, while at 100 m it spans a thousandth, less than a pixel at this window size, and is
  // left out.
  for (const Case& c : cases) {
    pebble->transform().SetPosition({0.2f, 0, c.z});
    Frames(1);
    EXPECT_EQ(app.scene().stats().drawn, c.drawn) << "pebble at " << c.z << " m";
  }
}

TEST_F(DesktopFixture, SunShadowsDarkenTheGroundFromMediumQualityUp) {
  Open([](SceneBuild& b) {
    AddGround(b, 400, Color(0.9f, 0.9f, 0.9f, 1));
    GameObject& roof = b.CreateObject("Roof");
    roof.transform().SetPosition({0, 4, 12});
    AddMesh(roof, primitives::MakeBox({12, 0.5f, 12}), Color::white());
    AddCamera(b, {0, 2, 0}, Quaternion::Euler(10, 0, 0));
    // A quarter turn about the x axis points the light's forward axis down, so the shadow lies
    // exactly below the roof, from z = 6 to 18.
    AddSun(b, Quaternion::Euler(90, 0, 0), true);  // straight down
  });
  rendering->renderSettings().fog = false;
  // Ground under the roof, seen below it.
  auto under = [&] { return Frames(1).Average(kW / 2 - 5, 88, kW / 2 + 5, 100).r; };
  rendering->SetQualityLevel(0);
  float low = under();
  EXPECT_FALSE(app.scene().stats().shadows);
  rendering->SetQualityLevel(1);
  float medium = under();
  EXPECT_TRUE(app.scene().stats().shadows);
  // The low level draws no shadows and serves as the lit measure, so the test does not depend on
  // the exact brightness of the ground.
  EXPECT_LT(medium, low - 0.2f);
}

TEST_F(DesktopFixture, ThinThingsNearTheCameraCastFullShadowsAndFarThingsStillCast) {
  Open([](SceneBuild& b) {
    AddGround(b, 400, Color(0.9f, 0.9f, 0.9f, 1));
    // A bar 8 cm wide across the view just ahead, and a roof 30 m away.
    GameObject& bar = b.CreateObject("Bar");
    // The bar's shadow falls on the ground 1.2 m ahead, seen from 0.6 m up at about 27 degrees
    // down, just below the view's centre at 25. The bar itself is seen about 14 degrees down, so
    // it appears higher in the picture than its shadow.
    bar.transform().SetPosition({0, 0.3f, 1.2f});
    AddMesh(bar, primitives::MakeBox({6, 0.04f, 0.08f}), Color::white());
    GameObject& roof = b.CreateObject("Roof");
    roof.transform().SetPosition({0, 6, 30});
    AddMesh(roof, primitives::MakeBox({20, 0.5f, 10}), Color::white());
    AddCamera(b, {0, 0.6f, 0}, Quaternion::Euler(25, 0, 0));
    AddSun(b, Quaternion::Euler(90, 0, 0), true);  // straight down
  });
  rendering->renderSettings().fog = false;
  rendering->SetQualityLevel(1);
  Picture p = Frames(1);
  auto row = [&](int y) { return p.Average(kW / 2 - 20, y, kW / 2 + 20, y + 1).r; };
  // Ground nearer to the camera than the bar's shadow, with nothing above it: the fully lit
  // measure.
  const float lit = row(150);
  // The darkest row on the ground under each (the roof's shadow lies just below the horizon).
  auto darkest = [&](int y0, int y1) {
    // Starts at full brightness, so the first darker row replaces it. The shadow's exact row need
    // not be known, just a range that holds it.
    float d = 1;
    for (int y = y0; y < y1; ++y) d = std::min(d, row(y));
    return d;
  };
  const float farShadow = darkest(19, 26);
  const float strip = darkest(80, 110);
  EXPECT_LT(farShadow, lit - 0.2f) << "the roof 30 m away shades the ground under it";
  // The strip may lie at most a quarter of the way from full shadow to full light. With light at
  // 0.8 and shadow at 0.4, for example, it would have to stay below 0.5; a shadow map too coarse
  // for an 8 cm bar would blur it above that.
  EXPECT_LT(strip, farShadow + 0.25f * (lit - farShadow))
      << "the bar's shadow is as dark as a full shadow, not smeared into the light round it";
}

TEST_F(DesktopFixture, SpotLightLightsTheGroundAtNight) {
  Light* lamp = nullptr;
  Open([&](SceneBuild& b) {
    AddGround(b, 400, Color(0.8f, 0.8f, 0.8f, 1));
    AddCamera(b, {0, 2, 0}, Quaternion::Euler(20, 0, 0));
    GameObject& head = b.CreateObject("Headlight");
    // Mounted 1 m up and tilted 25 degrees, the lamp's axis meets the ground about 2.1 m ahead, in
    // the lower part of the picture where the patch is sampled.
    head.transform().SetPositionAndRotation({0, 1, 0}, Quaternion::Euler(25, 0, 0));
    lamp = &head.AddComponent<Light>();
    lamp->type = Light::Type::Spot;
    lamp->range = 40;
    lamp->spotAngle = 50;
    lamp->intensity = 2;
    AddSun(b, Quaternion::Euler(90, 0, 0), false, "Moon").intensity = 0.01f;
  });
  rendering->renderSettings().ambientColor = Color(0.02f, 0.02f, 0.03f, 1);
  rendering->renderSettings().fog = false;
  // Draws a frame and measures a patch of 20 by 10 pixels below the centre. Both calls look at the
  // same ground, so the lamp is the one thing that differs between them.
  auto spot = [&] {
    return Frames(1).Average(kW / 2 - 10, kH * 3 / 4 - 10, kW / 2 + 10, kH * 3 / 4).r;
  };
  float lit = spot();
  lamp->SetEnabled(false);
  float dark = spot();
  EXPECT_GT(lit, dark + 0.3f);
}

// Each renderer is lit by the lamps that reach it, and only by those.
TEST_F(DesktopFixture, PointLightsLightWhatTheyReachAndNothingElse) {
  Light* red = nullptr;
  Open([&](SceneBuild& b) {
    // Two equal boxes, mirrored about the view's axis, with front faces at z = 9. The lamps stand
    // 2 m in front of those faces.
    for (float x : {-3.0f, 3.0f}) {
      GameObject& box = b.CreateObject("Box");
      box.transform().SetPosition({x, 1, 10});
      AddMesh(box, primitives::MakeBox({2, 2, 2}), Color::white());
    }
    AddCamera(b, {0, 1, 0}, Quaternion::identity());
    auto lamp = [&](float x, Color c) {
      GameObject& o = b.CreateObject("Lamp");
      o.transform().SetPosition({x, 1, 7});
      Light& l = o.AddComponent<Light>();
      l.type = Light::Type::Point;
      // Far enough for the lamp's own box at 2 m but not for the other one: from x = -3, z = 7 the
      // nearest point of the right box is 5 m across and 2 m deeper, about 5.4 m away.
      l.range = 4;
      l.intensity = 3;
      l.color = c;
      return &l;
    };
    red = lamp(-3, Color::red());
    lamp(3, Color(0, 0, 1, 1));
    AddSun(b, Quaternion::Euler(90, 0, 0), false, "Moon").intensity = 0.01f;
  });
  rendering->renderSettings().ambientColor = Color(0.02f, 0.02f, 0.03f, 1);
  rendering->renderSettings().fog = false;
  Picture p = Frames(1);
  // The two patches are centred at columns 108 and 212, which is 52 pixels either side of the
  // middle, and so fall on the two front faces.
  Color left = p.Average(102, kH / 2 - 4, 114, kH / 2 + 4);
  Color right = p.Average(206, kH / 2 - 4, 218, kH / 2 + 4);
  EXPECT_GT(left.r, 0.4f);
  // The blue lamp must not leak onto the left box. Colouring the lamps differently shows which
  // lamp lit a face, where brightness alone would not.
  EXPECT_LT(left.b, 0.1f);
  EXPECT_GT(right.b, 0.4f);
  EXPECT_LT(right.r, 0.1f);
  red->SetEnabled(false);
  p = Frames(1);
  EXPECT_LT(p.Average(102, kH / 2 - 4, 114, kH / 2 + 4).r, 0.1f);
  // The lamp that is still on must keep its box lit, so switching one off does not drop the other
  // or swap them.
  EXPECT_GT(p.Average(206, kH / 2 - 4, 218, kH / 2 + 4).b, 0.4f);
}

TEST_F(DesktopFixture, SkyCoreGivesTheSkyColoursAndTheSun) {
  platform::SkyCore* sky = nullptr;
  Open([&](SceneBuild& b) {
    // Has to run first: the sun it creates is looked up by name further down, and the sky would
    // get a null light if it did not exist yet.
    Desert(b);
    GameObject& o = b.CreateObject("Sky");
    sky = &o.AddComponent<platform::SkyCore>();
    // Keeps the time of day where the test puts it, so the frames drawn do not move it on.
    sky->progressTime = false;
    sky->timelineStart = 12;
    // The scene's directional light is the sky's sun.
    sky->sunLight =
        b.engine().Find("Sun") ? b.engine().Find("Sun")->GetComponent<Light>() : nullptr;
  });
  rendering->renderSettings().fog = false;
  Picture noon = Frames(2);
  // The timeline counts hours: 12 was noon, and 0 is midnight.
  sky->SetTimeline(0);
  Picture night = Frames(2);
  Color noonSky = noon.Average(0, 0, kW, 10), nightSky = night.Average(0, 0, kW, 10);
  Color noonSand = noon.Average(0, kH - 20, 12, kH - 4);
  Color nightSand = night.Average(0, kH - 20, 12, kH - 4);
  EXPECT_TRUE(IsSky(noonSky)) << noonSky.r << " " << noonSky.g << " " << noonSky.b;
  EXPECT_LT(nightSky.r + nightSky.g + nightSky.b, 0.4f);
  // The sky also drives the light of the scene through its sun, so the ground has to darken along
  // with the sky.
  EXPECT_GT(noonSand.r, nightSand.r + 0.4f);
}

TEST_F(DesktopFixture, FogTurnsDistantGroundIntoTheFogColour) {
  Open([](SceneBuild& b) { Desert(b); });
  auto& s = rendering->renderSettings();
  s.fogColor = Color(1, 0, 1, 1);
  s.fogMode = platform::RenderSettings::FogMode::Linear;
  s.fogStartDistance = 0;
  // Linear fog is complete from 1 m on. The camera is 3 m above the ground, so every point of the
  // ground is already past that and takes the fog colour entirely. Magenta is used because nothing
  // in the scene comes near it.
  s.fogEndDistance = 1;
  Picture p = Frames(1);
  Color ground = p.Average(0, kH - 20, 12, kH - 4);
  EXPECT_GT(ground.r, 0.9f);
  EXPECT_GT(ground.b, 0.9f);
  EXPECT_LT(ground.g, 0.1f);
}

TEST_F(DesktopFixture, VignetteAndColourGradingFollowTheProfile) {
  std::shared_ptr<platform::Profile> profile;
  Open([&](SceneBuild& b) {
    GameObject& cam = b.CreateObject("Camera");
    auto& c = cam.AddComponent<Camera>();
    c.clearFlags = Camera::Clear::SolidColor;
    // An even grey over the whole picture: a difference between corner and centre then comes from
    // the vignette, and one between channels from the grading.
    c.backgroundColor = Color(0.6f, 0.6f, 0.6f, 1);
    profile = std::make_shared<platform::Profile>("Look");
    auto& v = profile->Add("Vignette");
    v.SetFloat("intensity", 0.6f);
    auto& g = profile->Add("ColorGrading");
    // Takes all the colour out before the filter is applied. The grey then becomes roughly 0.6,
    // 0.3, 0.3 under the filter, twice the lead of red that the check asks for.
    g.SetFloat("saturation", -100);
    g.SetColor("colorFilter", Color(1, 0.5f, 0.5f, 1));
    b.CreateObject("Volume").AddComponent<platform::Volume>().profile = profile;
  });
  // A plain picture comes first as the measure, then one effect at a time is switched on, so that
  // each change has one possible cause.
  profile->SetAllActive(false);
  Picture plain = Frames(1);
  profile->Get("Vignette")->active = true;
  Picture vignette = Frames(1);
  profile->Get("Vignette")->active = false;
  profile->Get("ColorGrading")->active = true;
  Picture graded = Frames(1);

  EXPECT_NEAR(plain.At(2, 2).r, plain.At(kW / 2, kH / 2).r, 0.01f);
  EXPECT_LT(vignette.At(2, 2).r, vignette.At(kW / 2, kH / 2).r - 0.2f);
  // The vignette has to darken the edges and leave the centre as it was; a picture darkened all
  // over would fail here.
  EXPECT_NEAR(vignette.At(kW / 2, kH / 2).r, plain.At(kW / 2, kH / 2).r, 0.02f);
  Color g = graded.At(kW / 2, kH / 2);
  EXPECT_GT(g.r, g.g + 0.15f);  // the filter tints red after the grey-out
}

// The high-quality volume adds its effects over the scene's look instead of replacing it.
TEST_F(DesktopFixture, VolumesStackEachEffectFromTheHighestPriorityVolumeThatHasIt) {
  std::shared_ptr<platform::Profile> look, extra;
  Open([&](SceneBuild& b) {
    GameObject& cam = b.CreateObject("Camera");
    auto& c = cam.AddComponent<Camera>();
    c.clearFlags = Camera::Clear::SolidColor;
    c.backgroundColor = Color(0.6f, 0.6f, 0.6f, 1);
    look = std::make_shared<platform::Profile>("Look");
    look->Add("ColorGrading").SetColor("colorFilter", Color(1, 0.4f, 0.4f, 1));
    b.CreateObject("Look Volume").AddComponent<platform::Volume>().profile = look;
    extra = std::make_shared<platform::Profile>("Extra");
    extra->Add("Vignette").SetFloat("intensity", 0.6f);
    auto& v = b.CreateObject("Extra Volume").AddComponent<platform::Volume>();
    v.profile = extra;
    // Puts this volume above the other one, whose priority is left at its default.
    v.priority = 1;
  });
  // With its one effect inactive the higher volume offers nothing, so the look below must come
  // through whole. Choosing one volume by priority alone would lose the tint here.
  extra->SetAllActive(false);
  Picture lookOnly = Frames(1);
  extra->SetAllActive(true);
  Picture both = Frames(1);
  Color centre = lookOnly.At(kW / 2, kH / 2);
  EXPECT_GT(centre.r, centre.g + 0.15f);  // the look's tint, under an idle higher volume
  Color c2 = both.At(kW / 2, kH / 2);
  EXPECT_GT(c2.r, c2.g + 0.15f);             // still tinted
  EXPECT_LT(both.At(2, 2).r, c2.r - 0.15f);  // and vignetted
}

TEST_F(DesktopFixture, TonemappingBendsBrightColoursAndKeepsTheRest) {
  std::shared_ptr<platform::Profile> profile;
  MeshRenderer* wall = nullptr;
  Open([&](SceneBuild& b) {
    GameObject& cam = b.CreateObject("Camera");
    cam.AddComponent<Camera>();
    // A glowing wall filling the view: its emission is exactly what reaches the screen.
    GameObject& w = b.CreateObject("Wall");
    w.transform().SetPosition({0, 0, 5});
    // Its near face is 4.5 m away and 40 m across, so it covers the view. The black surface
    // reflects no light, which leaves the emission alone to reach the screen.
    wall = &AddMesh(w, primitives::MakeBox({40, 40, 1}), Color::black());
    wall->material->EnableKeyword(platform::kEmissionKeyword);
    profile = std::make_shared<platform::Profile>("Look");
    profile->Add("Tonemapping");
    b.CreateObject("Volume").AddComponent<platform::Volume>().profile = profile;
  });
  // Sets the effect and the glow, draws one frame and averages 20 by 20 pixels at the centre, so
  // that each check compares pictures of the same wall.
  auto centre = [&](bool tonemap, Color glow) {
    profile->Get("Tonemapping")->active = tonemap;
    wall->material->emissionColor = glow;
    Picture p = Frames(1);
    return p.Average(kW / 2 - 10, kH / 2 - 10, kW / 2 + 10, kH / 2 + 10);
  };
  // Too bright for the screen: clipped, red and green look the same; bent, they stay apart
  // and below white.
  const Color bright(1.6f, 1.2f, 0.5f, 1);
  // Red at 1.6 and green at 1.2 both end at 1 on the screen, so the difference between them is
  // lost.
  Color clipped = centre(false, bright);
  EXPECT_GT(clipped.r, 0.99f);
  EXPECT_GT(clipped.g, 0.99f);
  Color bent = centre(true, bright);
  EXPECT_GT(bent.r, bent.g + 0.02f);
  EXPECT_LT(bent.g, 0.98f);
  EXPECT_GT(bent.g, 0.8f);
  // Blue was within range at 0.5 and has to stay there even though the other two channels are
  // bent: the curve works on each channel by itself.
  EXPECT_NEAR(bent.b, 0.5f, 0.02f);
  // Ordinary colours pass unchanged.
  const Color mid(0.5f, 0.35f, 0.2f, 1);
  Color plain = centre(false, mid), curved = centre(true, mid);
  EXPECT_NEAR(curved.r, plain.r, 0.01f);
  EXPECT_NEAR(curved.g, plain.g, 0.01f);
  EXPECT_NEAR(curved.b, plain.b, 0.01f);
}

TEST_F(DesktopFixture, CameraWithAPictureTargetFeedsTheUiImage) {
  Open([](SceneBuild& b) {
    auto rt = std::make_shared<platform::RenderTexture>();
    rt->name = "RearView";
    rt->width = 128;
    rt->height = 64;
    GameObject& main = b.CreateObject("Camera");
    auto& c = main.AddComponent<Camera>();
    c.clearFlags = Camera::Clear::SolidColor;
    c.backgroundColor = Color::black();
    GameObject& rear = b.CreateObject("RearCamera");
    auto& rc = rear.AddComponent<Camera>();
    // The camera draws into this texture instead of the window. It clears to green while the main
    // camera clears to black, so green on the screen can have come only by way of the texture.
    rc.targetTexture = rt;
    rc.clearFlags = Camera::Clear::SolidColor;
    rc.backgroundColor = Color(0, 1, 0, 1);
    GameObject& canvas = b.CreateObject("Canvas");
    canvas.AddComponent<platform::Canvas>();
    GameObject& mirror = b.CreateObject("Mirror", &canvas.transform());
    mirror.AddComponent<platform::RectTransform>().SetAnchored({0.5f, 1}, {0, -60}, {400, 100});
    // The image names its texture rather than pointing to it, so this string must match the name
    // given to the render texture above.
    mirror.AddComponent<platform::RawImage>().texture = "RearView";
  });
  Picture p = Frames(2);
  // Mirror: top centre, 400x100 reference pixels = 100x25 here, 15 px below the top.
  Color m = p.Average(kW / 2 - 30, 10, kW / 2 + 30, 20);
  // The bottom-left corner lies outside the mirror and has to show the main camera's black, which
  // rules out green having filled the whole window.
  Color outside = p.Average(0, kH - 20, 20, kH);
  EXPECT_GT(m.g, 0.9f);
  EXPECT_LT(outside.g, 0.05f);
  // Both cameras are counted, the one drawing to the texture and the one drawing to the screen.
  EXPECT_EQ(app.scene().stats().cameras, 2);
}

TEST_F(DesktopFixture, RawImageUvRectTurnsThePictureOver) {
  platform::RawImage* picture = nullptr;
  Open([&](SceneBuild& b) {
    auto rt = std::make_shared<platform::RenderTexture>();
    rt->name = "RearView";
    rt->width = 128;
    rt->height = 64;
    GameObject& main = b.CreateObject("Camera");
    auto& c = main.AddComponent<Camera>();
    c.clearFlags = Camera::Clear::SolidColor;
    c.backgroundColor = Color::black();
    // No layer passes the mask, so the main camera draws no objects and the red on the screen
    // comes from the mirror alone.
    c.cullingMask = 0;
    // The picture camera sees a glowing red box on its right and nothing else.
    GameObject& rear = b.CreateObject("RearCamera");
    rear.transform().SetPosition({0, 0, -200});
    auto& rc = rear.AddComponent<Camera>();
    rc.targetTexture = rt;
    rc.clearFlags = Camera::Clear::SolidColor;
    rc.backgroundColor = Color::black();
    GameObject& box = b.CreateObject("Box");
    // The box spans x = 0.5 to 2.5 and lies 5 m in front of the picture camera, so it is wholly to
    // the right of that camera's axis.
    box.transform().SetPosition({1.5f, 0, -195});
    auto& r = AddMesh(box, primitives::MakeBox({2, 2, 1}), Color::black());
    r.material->emissionColor = Color(1, 0, 0, 1);
    r.material->EnableKeyword(platform::kEmissionKeyword);
    GameObject& canvas = b.CreateObject("Canvas");
    canvas.AddComponent<platform::Canvas>();
    GameObject& mirror = b.CreateObject("Mirror", &canvas.transform());
    mirror.AddComponent<platform::RectTransform>().SetAnchored({0.5f, 0.5f}, {0, 0}, {800, 400});
    picture = &mirror.AddComponent<platform::RawImage>();
    picture->texture = "RearView";
  });
  // The mirror covers the middle 200x100 pixels; compare its two halves.
  auto redLeftRight = [](const Picture& p) {
    // The two patches mirror each other about the middle column and keep 10 pixels away from it
    // and from the mirror's edges, so they can be compared directly once the picture is turned
    // over.
    return std::pair{p.Average(kW / 2 - 90, kH / 2 - 40, kW / 2 - 10, kH / 2 + 40).r,
                     p.Average(kW / 2 + 10, kH / 2 - 40, kW / 2 + 90, kH / 2 + 40).r};
  };
  auto [left, right] = redLeftRight(Frames(2));
  EXPECT_GT(right, left + 0.1f) << "the box shows on the right as the camera sees it";
  // Starts at u = 1 and runs back by 1: the left edge reads the texture at 1 + 0 * -1 = 1, its
  // right side, and the right edge reads it at 0. Height is unchanged.
  picture->uvRect = {1, 0, -1, 1};
  auto [mLeft, mRight] = redLeftRight(Frames(1));
  EXPECT_GT(mLeft, mRight + 0.1f) << "turned over, it shows on the left";
  EXPECT_NEAR(mLeft, right, 0.05f);
}

TEST_F(DesktopFixture, UiPanelsFillsAndLabelsAreDrawnOverTheScene) {
  platform::Text* label = nullptr;
  Open([&](SceneBuild& b) {
    Desert(b);
    GameObject& canvas = b.CreateObject("Canvas");
    canvas.AddComponent<platform::Canvas>();
    GameObject& bar = b.CreateObject("Bar", &canvas.transform());
    bar.AddComponent<platform::RectTransform>().SetAnchored({0, 0}, {0, 0}, {640, 80}, {0, 0});
    auto& img = bar.AddComponent<platform::Image>();
    img.color = Color(1, 0, 0, 1);
    img.type = platform::Image::Type::Filled;
    img.fillMethod = platform::Image::FillMethod::Horizontal;
    // Half of the bar's 160 window pixels, so columns 0 to 79 are filled. The checks look at
    // columns 40 and 120, the middle of each half.
    img.fillAmount = 0.5f;
    GameObject& text = b.CreateObject("Label", &canvas.transform());
    text.AddComponent<platform::RectTransform>().SetAnchored({0, 1}, {20, -20}, {800, 200}, {0, 1});
    label = &text.AddComponent<platform::Text>();
    label->text = "MMMM";
    label->fontSize = 120;
    label->color = Color(1, 0, 1, 1);
  });
  Picture p = Frames(1);
  // Bar: bottom-left 160x20 pixels here, filled over its left half.
  EXPECT_GT(p.At(40, kH - 10).r, 0.95f);
  EXPECT_LT(p.At(40, kH - 10).g, 0.05f);
  // The sand and road behind may be bright in red as well, so the bar's colour is told by high red
  // together with low green.
  EXPECT_FALSE(p.At(120, kH - 10).r > 0.95f && p.At(120, kH - 10).g < 0.05f);
  // Counts the label's pixels in the top-left area, which is larger than the label's own 200 by 50
  // pixels. Magenta occurs nowhere in the desert, so the count belongs to the text.
  auto magenta = [](const Picture& pic) {
    int n = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 220; ++x) {
        Color c = pic.At(x, y);
        if (c.r > 0.8f && c.b > 0.8f && c.g < 0.3f) ++n;
      }
    return n;
  };
  EXPECT_GT(magenta(p), 150);
  label->gameObject().SetActive(false);
  // Zero without the label proves that the earlier count came from the text and not from the
  // scene.
  EXPECT_EQ(magenta(Frames(1)), 0);
}

TEST_F(DesktopFixture, RadialFillCoversItsShare) {
  Open([](SceneBuild& b) {
    GameObject& canvas = b.CreateObject("Canvas");
    canvas.AddComponent<platform::Canvas>();
    GameObject& dial = b.CreateObject("Dial", &canvas.transform());
    dial.AddComponent<platform::RectTransform>().SetAnchored({0.5f, 0.5f}, {0, 0}, {400, 400});
    auto& img = dial.AddComponent<platform::Image>();
    // No camera is created, so the background stays black, and the image keeps its default colour.
    img.type = platform::Image::Type::Filled;
    img.fillMethod = platform::Image::FillMethod::Radial360;
    img.fillOrigin = 2;  // top
    img.fillClockwise = true;
    img.fillAmount = 0.25f;
  });
  Picture p = Frames(1);
  // 100x100 pixels at the centre; a quarter clockwise from the top: the upper-right part.
  int cx = kW / 2, cy = kH / 2;
  // The four points lie 30 pixels out along the diagonals, inside the dial's half size of 50, one
  // in each quarter. A wrong starting side or direction would light another of them.
  EXPECT_GT(p.At(cx + 30, cy - 30).r, 0.9f);
  EXPECT_LT(p.At(cx - 30, cy - 30).r, 0.1f);
  EXPECT_LT(p.At(cx + 30, cy + 30).r, 0.1f);
  EXPECT_LT(p.At(cx - 30, cy + 30).r, 0.1f);
}

TEST_F(DesktopFixture, TurnedElementsAreDrawnTurnedAboutTheirPivot) {
  GameObject* needle = nullptr;
  Open([&](SceneBuild& b) {
    GameObject& canvas = b.CreateObject("Canvas");
    canvas.AddComponent<platform::Canvas>();
    GameObject& dial = b.CreateObject("Dial", &canvas.transform());
    // The pivot is left at its default, the centre, so turning the dial later keeps the needle's
    // foot in place.
    dial.AddComponent<platform::RectTransform>().SetAnchored({0.5f, 0.5f}, {0, 0}, {400, 400});
    GameObject& n = b.CreateObject("Needle", &dial.transform());
    // 40 x 300 reference pixels standing up from the dial's centre.
    n.AddComponent<platform::RectTransform>().SetAnchored({0.5f, 0.5f}, {0, 0}, {40, 300},
                                                          {0.5f, 0});
    n.AddComponent<platform::Image>().color = Color(1, 0, 0, 1);
    needle = &n;
  });
  int cx = kW / 2, cy = kH / 2;  // the pivot; the needle is 10 x 75 pixels here
  Picture up = Frames(1);
  // 50 pixels from the pivot is inside the needle's 75, and to the side it is far outside its half
  // width of 5.
  EXPECT_GT(up.At(cx, cy - 50).r, 0.9f);
  EXPECT_LT(up.At(cx + 50, cy).r, 0.1f);
  needle->transform().SetLocalRotation(Quaternion::Euler(0, 0, -90));  // a quarter clockwise
  Picture right = Frames(1);
  EXPECT_LT(right.At(cx, cy - 50).r, 0.1f);
  EXPECT_GT(right.At(cx + 50, cy).r, 0.9f);
  EXPECT_LT(right.At(cx - 50, cy).r, 0.1f);
  // A turned parent carries its children round with it.
  needle->transform().SetLocalRotation(Quaternion::identity());
  needle->parentObject()->transform().SetLocalRotation(Quaternion::Euler(0, 0, 90));
  Picture left = Frames(1);
  EXPECT_GT(left.At(cx - 50, cy).r, 0.9f);
  EXPECT_LT(left.At(cx + 50, cy).r, 0.1f);
}

// A 160 px button whose centre is 100 reference pixels left of and above the bottom-right
// corner, counting its clicks.
void AddCountingButton(SceneBuild& b, GameObject& canvas, int& clicks) {
  // The listener keeps a reference to the caller's counter, so that counter has to outlive the
  // button.
  GameObject& btn = b.CreateObject("EngineButton", &canvas.transform());
  btn.AddComponent<platform::RectTransform>().SetAnchored({1, 0}, {-100, 100}, {160, 160});
  btn.AddComponent<platform::Image>();
  btn.AddComponent<platform::Button>().onClick.AddListener([&clicks] { ++clicks; });
}

TEST_F(DesktopFixture, ClicksAndTouchesReachTheButtonUnderThem) {
  int clicks = 0;
  Open([&](SceneBuild& b) {
    GameObject& canvas = b.CreateObject("Canvas");
    canvas.AddComponent<platform::Canvas>();
    AddCountingButton(b, canvas, clicks);
  });
  // The button: centre 100 px left of and above the bottom-right corner in reference
  // pixels: (1180, 100) of 1280x720 = (295, 155) from the top-left here.
  auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); };
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = 295;
  down.button.y = 155;
  SDL_Event up = down;
  up.type = SDL_MOUSEBUTTONUP;
  // Press and release are queued together and handled within one frame, which still has to count
  // as a click.
  push(down);
  push(up);
  Frames(1);
  EXPECT_EQ(clicks, 1);
  // A click elsewhere reaches nothing.
  down.button.x = up.button.x = 20;
  push(down);
  push(up);
  Frames(1);
  EXPECT_EQ(clicks, 1);
  // A finger tap.
  push(Finger(SDL_FINGERDOWN, 7, 295, 155));
  push(Finger(SDL_FINGERUP, 7, 295, 155));
  Frames(1);
  EXPECT_EQ(clicks, 2);
  // The smoke tests' helper taps by name.
  EXPECT_TRUE(TapObject(engine, "EngineButton"));
  EXPECT_EQ(clicks, 3);
  EXPECT_FALSE(TapObject(engine, "NoSuchButton"));
}

// A finger held on the on-screen stick when the window loses focus lets go: the stick stops
// feeding and the finger's late release clicks nothing.
TEST_F(DesktopFixture, LosingFocusLetsGoOfOnScreenControls) {
  int clicks = 0;
  platform::TouchStick* stick = nullptr;
  Open([&](SceneBuild& b) {
    GameObject& canvas = b.CreateObject("Canvas");
    canvas.AddComponent<platform::Canvas>();
    GameObject& s = b.CreateObject("Stick", &canvas.transform());
    s.AddComponent<platform::RectTransform>().SetAnchored({0, 0}, {200, 200}, {200, 200});
    s.AddComponent<platform::Image>();
    stick = &s.AddComponent<platform::TouchStick>();
    AddCountingButton(b, canvas, clicks);
  });
  auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); };
  // The stick's centre, (200, 200) in reference pixels, is (50, 130) from the top-left here;
  // its full reach of 100 reference pixels is 25 pixels.
  push(Finger(SDL_FINGERDOWN, 3, 50, 130));
  // 25 pixels to the right is the stick's full reach, so the axis must come out as exactly 1.
  push(Finger(SDL_FINGERMOTION, 3, 75, 130));
  SDL_Event g = Finger(SDL_FINGERDOWN, 4, 295, 155);  // a second finger on the button
  push(g);
  Frames(1);
  // Makes sure the stick really is held before focus is lost; otherwise the checks for letting go
  // would pass without anything having happened.
  ASSERT_TRUE(stick->isPressed());
  EXPECT_FLOAT_EQ(input->GetAxis(platform::Axes::Horizontal), 1);

  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  push(focus);
  Frames(1);
  EXPECT_FALSE(stick->isPressed());
  EXPECT_FLOAT_EQ(input->GetAxis(platform::Axes::Horizontal), 0);
  // Reuses the second finger's event with the same id, so this is the release that matches its
  // press. Without the lost focus in between, the pair would be a click.
  g.type = SDL_FINGERUP;
  push(g);
  Frames(1);
  EXPECT_EQ(clicks, 0);
}

TEST_F(DesktopFixture, KeysFeedTheInputAxesAndButtons) {
  Open([](SceneBuild& b) { Desert(b); });
  auto key = [](SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  };
  key(SDL_SCANCODE_W, true);
  key(SDL_SCANCODE_LEFT, true);
  key(SDL_SCANCODE_E, true);
  Frames(1);
  // One key feeds two axes, the car's and the walker's: W gives both throttle and vertical, and
  // the left arrow both steering and horizontal.
  EXPECT_EQ(input->GetAxis(platform::Axes::Throttle), 1);
  EXPECT_EQ(input->GetAxis(platform::Axes::Vertical), 1);
  EXPECT_EQ(input->GetAxis(platform::Axes::Steer), -1);
  EXPECT_EQ(input->GetAxis(platform::Axes::Horizontal), -1);
  EXPECT_EQ(input->GetAxis(platform::Axes::Brake), 0);
  EXPECT_TRUE(input->GetButtonDown("Use"));
  Frames(1);
  EXPECT_FALSE(input->GetButtonDown("Use"));  // one frame only
  EXPECT_TRUE(input->GetButton("Use"));
  // E is deliberately not released here. It stays held until focus is lost, where the last check
  // expects it to be let go.
  key(SDL_SCANCODE_W, false);
  key(SDL_SCANCODE_S, true);
  key(SDL_SCANCODE_SPACE, true);
  key(SDL_SCANCODE_ESCAPE, true);
  Frames(1);
  EXPECT_EQ(input->GetAxis(platform::Axes::Throttle), 0);
  EXPECT_EQ(input->GetAxis(platform::Axes::Brake), 1);
  EXPECT_EQ(input->GetAxis(platform::Axes::Vertical), -1);
  EXPECT_EQ(input->GetAxis(platform::Axes::Handbrake), 1);
  // Losing focus sends no key-up events in this test, so the release has to come from the controls
  // themselves.
  EXPECT_TRUE(input->GetButtonDown("Pause"));
  // Losing focus lets go of everything.
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&focus);
  Frames(1);
  EXPECT_EQ(input->GetAxis(platform::Axes::Brake), 0);
  EXPECT_FALSE(input->GetButton("Use"));
}

// Each key of the car's dashboard and the lose panel feeds its button, and only that one.
TEST_F(DesktopFixture, DashboardKeysFeedTheirButtons) {
  Open([](SceneBuild& b) { Desert(b); });
  // M is the one key here with two buttons, as it serves both the car's mirror and the panel's
  // menu.
  const std::vector<std::pair<SDL_Scancode, std::vector<std::string_view>>> cases = {
      {SDL_SCANCODE_Q, {platform::Buttons::EngineOnOff}},
      {SDL_SCANCODE_L, {platform::Buttons::Lights}},
      {SDL_SCANCODE_M, {platform::Buttons::Mirror, platform::Buttons::Menu}},
      {SDL_SCANCODE_P, {platform::Buttons::Radio}},
      {SDL_SCANCODE_COMMA, {platform::Buttons::RadioPrevious}},
      {SDL_SCANCODE_PERIOD, {platform::Buttons::RadioNext}},
  };
  // Holds two buttons that none of the keys above feeds, Use and Reload, so a key reaching a wrong
  // button outside its own group is caught as well.
  const std::vector<std::string_view> all = {
      platform::Buttons::EngineOnOff, platform::Buttons::Lights, platform::Buttons::Mirror,
      platform::Buttons::Menu,        platform::Buttons::Radio,  platform::Buttons::RadioPrevious,
      platform::Buttons::RadioNext,   platform::Buttons::Use,    platform::Buttons::Reload};
  for (const auto& [sc, fed] : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(sc));
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = sc;
    e.key.state = SDL_PRESSED;
    SDL_PushEvent(&e);
    Frames(1);
    for (std::string_view b : all) {
      const bool expected = std::find(fed.begin(), fed.end(), b) != fed.end();
      // Checks both ways: the key's own buttons must have gone down this frame, and the others
      // must not have.
      EXPECT_EQ(input->GetButtonDown(b), expected) << b;
    }
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    Frames(1);
    // The key is up again before the next case, so nothing still held can disturb that case's
    // checks.
    for (std::string_view b : fed) EXPECT_FALSE(input->GetButton(b)) << b;
  }
}

TEST_F(DesktopFixture, RightMouseButtonLooksAround) {
  Open([](SceneBuild& b) { Desert(b); });
  auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.xrel = 10;
  motion.motion.yrel = -4;
  push(motion);  // not looking yet
  Frames(1);
  EXPECT_EQ(input->lookDelta(), Vector2(0, 0));
  SDL_Event right{};
  right.type = SDL_MOUSEBUTTONDOWN;
  right.button.button = SDL_BUTTON_RIGHT;
  push(right);
  // Queued after the press, so it counts although both are handled in the same frame. The events
  // are taken in order.
  push(motion);
  Frames(1);
  // 10 pixels give 10 * 0.15 = 1.5. SDL's y grows downwards, so the movement of -4 becomes +0.6, a
  // look upwards.
  EXPECT_NEAR(input->lookDelta().x, 1.5f, 1e-4f);  // 0.15 degrees a pixel, y up
  EXPECT_NEAR(input->lookDelta().y, 0.6f, 1e-4f);
  right.type = SDL_MOUSEBUTTONUP;
  push(right);
  // The same order the other way round: movement that follows the release within one frame no
  // longer turns the view.
  push(motion);
  Frames(1);
  EXPECT_EQ(input->lookDelta(), Vector2(0, 0));
  EXPECT_FALSE(app.controls().mouseLook());
}

// On foot the mouse looks around, captured; it comes back for a panel that needs it, for
// Escape and Tab, and in the car; a click beside the buttons captures it again.
TEST_F(DesktopFixture, OnFootTheMouseLooksUntilAPanelOrThePlayerWantsThePointer) {
  GameObject* body = nullptr;
  GameObject* panel = nullptr;
  Open([&](SceneBuild& b) {
    Desert(b);
    body = &b.CreateObject("Player");
    // This component is what makes the controls treat the player as on foot; switching its object
    // off later stands for sitting in the car.
    body->AddComponent<platform::FirstPersonWalker>();
    panel = &b.CreateObject("Lose Panel");
    panel->AddComponent<CursorPanel>();
    panel->SetActive(false);
  });
  auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
  // Presses and releases a key before the next frame, so the controls must react to the press
  // itself and not to a key still held.
  auto key = [&](SDL_Scancode sc) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = sc;
    push(e);
    e.type = SDL_KEYUP;
    push(e);
  };
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.xrel = 10;
  Frames(2);
  EXPECT_TRUE(app.controls().onFoot());
  EXPECT_TRUE(app.controls().mouseLook());
  push(motion);
  Frames(1);
  EXPECT_NEAR(input->lookDelta().x, 1.5f, 1e-4f);
  // A panel that wants the pointer (found within half a second) frees the mouse.
  panel->SetActive(true);
  // 31 frames of 1/60 s are about 0.52 s, just over the half second the search for such panels may
  // take.
  Frames(31);
  EXPECT_TRUE(app.controls().panelShown());
  EXPECT_FALSE(app.controls().mouseLook());
  push(motion);
  Frames(1);
  EXPECT_EQ(input->lookDelta(), Vector2(0, 0));
  panel->SetActive(false);
  // Hiding needs one frame and not another half second: a panel already found is looked at every
  // time.
  Frames(1);
  EXPECT_TRUE(app.controls().mouseLook());
  // Escape lets it go; a click where there is no button takes it back.
  key(SDL_SCANCODE_ESCAPE);
  Frames(1);
  EXPECT_FALSE(app.controls().mouseLook());
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  // There is no button at this point, or anywhere in this scene, so the click belongs to the game.
  click.button.x = 20;
  click.button.y = 20;
  push(click);
  click.type = SDL_MOUSEBUTTONUP;
  push(click);
  Frames(1);
  EXPECT_TRUE(app.controls().mouseLook());
  // Tab works as a switch: the first press frees the mouse and the second captures it again.
  key(SDL_SCANCODE_TAB);
  Frames(1);
  EXPECT_FALSE(app.controls().mouseLook());
  key(SDL_SCANCODE_TAB);
  Frames(1);
  EXPECT_TRUE(app.controls().mouseLook());
  // In the car (the walker switched off) the pointer is free for the dashboard.
  body->SetActive(false);
  Frames(1);
  EXPECT_FALSE(app.controls().onFoot());
  EXPECT_FALSE(app.controls().mouseLook());
  // The capture comes back by itself, with no click needed, since the player did not ask for the
  // pointer.
  body->SetActive(true);
  Frames(1);
  EXPECT_TRUE(app.controls().mouseLook());
}

TEST_F(DesktopFixture, KeysForTheHandsTheSlotsAndThePanel) {
  Open([](SceneBuild& b) { Desert(b); });
  const struct {
    SDL_Scancode key;
    const char* button;
  } keys[] = {{SDL_SCANCODE_G, "Drop"},        {SDL_SCANCODE_F, "Store"},
              {SDL_SCANCODE_1, "Slot1"},       {SDL_SCANCODE_2, "Slot2"},
              {SDL_SCANCODE_3, "Slot3"},       {SDL_SCANCODE_4, "Slot4"},
              {SDL_SCANCODE_RETURN, "Submit"}, {SDL_SCANCODE_KP_ENTER, "Submit"}};
  // Each key is pressed and released within its turn, so the two keys for Submit are tested
  // separately and the second cannot ride on the first.
  for (const auto& k : keys) {
    SCOPED_TRACE(k.button);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = k.key;
    SDL_PushEvent(&e);
    Frames(1);
    EXPECT_TRUE(input->GetButtonDown(k.button));
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
    Frames(1);
    EXPECT_FALSE(input->GetButton(k.button));
  }
}

struct QuitProbe : Component {
  // Points to the test's own counter and must be set before the engine quits, as the hook writes
  // through it without a check.
  int* quits = nullptr;
  // Engine, at quit: counts.
  void OnApplicationQuit() override { ++*quits; }
};

// Closing the window goes the Quit button's way: through the engine's quit hooks.
TEST_F(DesktopFixture, ClosingTheWindowQuitsThroughTheEngine) {
  int quits = 0;
  Open([&](SceneBuild& b) { b.CreateObject("Probe").AddComponent<QuitProbe>().quits = &quits; });
  // Frame returns true for as long as the app should go on, so this shows that the change below
  // comes from the close event.
  EXPECT_TRUE(app.Frame(1.0f / 60));
  SDL_Event close{};
  close.type = SDL_QUIT;
  SDL_PushEvent(&close);
  EXPECT_FALSE(app.Frame(1.0f / 60));
  EXPECT_TRUE(engine->quitting());
  // Exactly one: the hook must run, and must not run again for the same quit.
  EXPECT_EQ(quits, 1);
}

class NoSoundCard : public DesktopFixture {
 protected:
  // Runs before SetUp, which is where the driver's name is read, so the app starts with a driver
  // SDL cannot open.
  NoSoundCard() { audioDriver = "no-such-driver"; }
};

TEST_F(NoSoundCard, GameRunsOnSilently) {
  auto* mixer = engine->Get<AudioMixer>();
  // The mixer may be registered under its own type or just behind the audio interface, so the cast
  // covers the second case.
  if (!mixer) mixer = dynamic_cast<AudioMixer*>(engine->Get<platform::Audio>());
  ASSERT_NE(mixer, nullptr);
  Open([](SceneBuild& b) {
    Desert(b);
    auto& src = b.CreateObject("Radio").AddComponent<platform::AudioSource>();
    src.clip = platform::AudioClip::Tone("beep", 440, 2);
    src.playOnAwake = true;
  });
  // The missing card shows here and not as a failed start: SetUp has already required Init to
  // succeed.
  EXPECT_FALSE(app.audio().isOpen());
  Picture p = Frames(5);
  EXPECT_FALSE(p.empty());
  EXPECT_EQ(engine->time().frameCount, 5);
}

TEST_F(DesktopFixture, DummySoundCardPullsTheMixer) {
  auto* mixer = dynamic_cast<AudioMixer*>(engine->Get<platform::Audio>());
  ASSERT_NE(mixer, nullptr);
  Open([](SceneBuild& b) {
    Desert(b);
    auto& src = b.CreateObject("Radio").AddComponent<platform::AudioSource>();
    src.clip = platform::AudioClip::Tone("beep", 440, 5);
    src.loop = true;
    src.playOnAwake = true;
  });
  if (!app.audio().isOpen()) GTEST_SKIP() << "no dummy audio driver here";
  // Ten frames of 1/60 s queue 8000 frames; the card takes them as it plays. On a loaded
  // machine those frames take long enough to draw that the card may have played them all
  // already, so queue more from here and watch the card take them, allowing it plenty of time.
  Frames(10);
  bool pulled = false;
  // Up to five rounds of at most two seconds each, ending as soon as the card has taken something.
  // A slow machine costs time, not a failure.
  for (int attempt = 0; attempt < 5 && !pulled; ++attempt) {
    mixer->Render(4 * AudioOutput::kCushionFrames);  // 200 ms, well past the card's cushion
    // Read straight after rendering. No frame runs during the wait below, so nothing adds to the
    // buffer, and a smaller number can only mean that the card took frames out.
    const int queued = mixer->bufferedFrames();
    for (int waited = 0; waited < 2000 && !pulled; waited += 10) {
      SDL_Delay(10);
      pulled = mixer->bufferedFrames() < queued;
    }
  }
  EXPECT_TRUE(pulled) << "the sound card never took frames out of the mixer";
}

TEST_F(DesktopFixture, ParticlesAreDrawn) {
  Open([](SceneBuild& b) {
    GameObject& cam = b.CreateObject("Camera");
    auto& c = cam.AddComponent<Camera>();
    c.clearFlags = Camera::Clear::SolidColor;
    c.backgroundColor = Color::black();
    GameObject& fx = b.CreateObject("Flash");
    fx.transform().SetPositionAndRotation({0, 0, 4}, Quaternion::Euler(-90, 0, 0));
    auto& ps = fx.AddComponent<platform::ParticleSystem>();
    // Without speed the particles stay where they were born, in the middle of the view 4 m ahead,
    // where the pixel is checked.
    ps.startSpeed = 0;
    ps.startSize = 2;
    ps.burstCount = 5;
    // Much longer than the two frames drawn, so none has died by then. Equal start and end colours
    // also rule out fading.
    ps.startLifetime = 5;
    ps.startColor = Color(1, 0.8f, 0.2f, 1);
    ps.endColor = Color(1, 0.8f, 0.2f, 1);
  });
  Picture p = Frames(2);
  EXPECT_GT(app.scene().stats().particles, 0);
  EXPECT_GT(p.At(kW / 2, kH / 2).r, 0.5f);
}

TEST_F(DesktopFixture, RunHoldsTheTargetFrameRateAndWritesTheScreenshot) {
  Open([](SceneBuild& b) { Desert(b); });
  engine->SetTargetFrameRate(30);
  test::TempDir dir;
  Uint64 start = SDL_GetPerformanceCounter();
  // Zero is the success code. The path asks for the last frame's picture to be written as a file.
  EXPECT_EQ(app.Run(9, dir.file("last.png")), 0);
  double seconds = static_cast<double>(SDL_GetPerformanceCounter() - start) /
                   static_cast<double>(SDL_GetPerformanceFrequency());
  EXPECT_EQ(engine->time().frameCount, 9);
  EXPECT_GE(seconds, 8.0 / 30);  // nine frames of a 30 fps cap: eight waits at least
  // Real frame times reach the engine: the cap holds each frame to a thirtieth of a second at
  // least, and the last frame's time is its own, not a sum since the start. The first eight
  // frames took 8/30 s at least, so the last cannot have taken more than the rest of the run,
  // however slow a busy machine makes each frame.
  const float last = engine->time().unscaledDeltaTime;
  // The small allowance covers rounding in the float time.
  EXPECT_GE(last, 1.0f / 30 - 1e-4f);
  EXPECT_LE(last, seconds - 8.0 / 30 + 1e-3);
  // Opening it for reading is enough here; the contents of a saved picture are tested separately.
  FILE* f = std::fopen(dir.file("last.png").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_FALSE(app.lastCapture().empty());
}

TEST_F(DesktopFixture, ResizedWindowResizesThePictureAndTheUi) {
  Open([](SceneBuild& b) { Desert(b); });
  SDL_SetWindowSize(app.window(), 400, 300);
  // The second size is not a multiple of the first, so a picture that kept the old size or just
  // scaled it would show up.
  Picture p = Frames(2);
  EXPECT_EQ(p.width, 400);
  EXPECT_EQ(p.height, 300);
  EXPECT_EQ(ui->screenWidth(), 400);
  EXPECT_EQ(ui->screenHeight(), 300);
  // The off-screen driver keeps its first surface size; a real window shows it all.
  if (std::string(SDL_GetCurrentVideoDriver()) != "offscreen") {
    EXPECT_TRUE(IsSky(p.Average(0, 0, 400, 20)));
  }
}

TEST_F(DesktopFixture, ScreenshotIsAReadablePng) {
  Open([](SceneBuild& b) { Desert(b); });
  Picture p = Frames(1);
  test::TempDir dir;
  std::string error;
  ASSERT_TRUE(p.SavePng(dir.file("shot.png"), error)) << error;
  SDL_RWops* f = SDL_RWFromFile(dir.file("shot.png").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char sig[8] = {};
  // Reads eight items of one byte, so the result counts bytes and a file that is too short gives
  // less than 8.
  EXPECT_EQ(SDL_RWread(f, sig, 1, 8), 8u);
  SDL_RWclose(f);
  // Every PNG file carries these three letters from its second byte on.
  EXPECT_EQ(sig[1], 'P');
  EXPECT_EQ(sig[2], 'N');
  EXPECT_EQ(sig[3], 'G');
}

TEST_F(DesktopFixture, AScreenshotThatCannotBeWrittenIsAFailure) {
  Open([](SceneBuild& b) { Desert(b); });
  Picture p = Frames(1);
  std::string error;
  // On Linux this device accepts being opened and refuses every write for lack of space, which
  // makes a failed write repeatable. Where it does not exist, this part is left out.
  if (std::FILE* full = std::fopen("/dev/full", "wb")) {
    std::fclose(full);
    EXPECT_FALSE(p.SavePng("/dev/full", error));
    EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
  }
  test::TempDir dir;
  // The folder does not exist and is not created, so the file cannot even be opened. The message
  // has to name the path.
  EXPECT_FALSE(p.SavePng(dir.file("missing/shot.png"), error));
  EXPECT_NE(error.find("missing/shot.png"), std::string::npos) << error;
}

TEST_F(DesktopFixture, F12ThatCannotWriteSaysSo) {
  DesktopConfig cfg;
  cfg.width = kW;
  cfg.height = kH;
  cfg.hidden = true;
  cfg.screenshotDir = "/dev/null";  // not a folder: nothing can be written there
  std::string error;
  // SetUp has already initialised the app; this call does it again with the screenshot folder
  // changed, so Init has to work on an app that is open.
  ASSERT_EQ(app.Init(engine, cfg, error), InitResult::Ok) << error;
  Open([](SceneBuild& b) { Desert(b); });
  Frames(1);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_F12;
  ASSERT_EQ(SDL_PushEvent(&key), 1);
  key.type = SDL_KEYUP;
  ASSERT_EQ(SDL_PushEvent(&key), 1);
  // Several frames, so that the key can be read, the picture taken and the failed save reported
  // before the log is searched.
  Frames(3);
  bool said = false;
  // Looks for the message in any line, as the engine logs other things too.
  for (const auto& line : engine->log().lines())
    said = said || line.find("Screenshot not saved") != std::string::npos;
  EXPECT_TRUE(said);
}

TEST(SceneRun, RunsAPrebuiltSceneAndReturnsThePicture) {
  UseHeadlessDrivers();
  test::TestEngine engine;
  InstallRendering(engine);
  InstallUi(engine, 160, 90);
  InstallInput(engine);
  engine->scenes().Register("Flat", [](SceneBuild& b) {
    b.Step([&b] {
      auto& c = b.CreateObject("Camera").AddComponent<Camera>();
      c.clearFlags = Camera::Clear::SolidColor;
      c.backgroundColor = Color(0, 0, 1, 1);
    });
  });
  // The runner draws whatever scene is loaded, so loading comes before the run.
  ASSERT_TRUE(engine->scenes().LoadSceneImmediate("Flat"));
  SceneRun run;
  run.frames = 4;
  run.width = 160;
  run.height = 90;
  int calls = 0;
  // Checks the numbering as well as the count: the callback must get 0, 1, 2 and 3 in that order,
  // once for each frame.
  run.beforeFrame = [&](Engine&, int frame) { EXPECT_EQ(frame, calls++); };
  SceneRunResult r = RunFrames(engine, run);
  // Unlike in the fixture, the missing display shows only after the run, because the window is
  // opened inside RunFrames.
  if (r.init == InitResult::NoDisplay) GTEST_SKIP() << r.error;
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(engine->time().frameCount, 4);
  ASSERT_EQ(r.picture.width, 160);
  // The centre of the 160x90 picture, which must show the camera's blue background.
  EXPECT_GT(r.picture.At(80, 45).b, 0.95f);
}

}  // namespace
}  // namespace mm::desktop
