#pragma once
// The desktop game around an engine: the SDL window with its OpenGL 3.3 core context, the
// renderers, sound and controls. main() drives it with real time; tests drive it frame by
// frame with a fixed time and read the pixels back.
//
//   DesktopApp app;
//   if (app.Init(engine, config, error) != InitResult::Ok) ...
//   while (app.Frame(dt)) {}
//   app.Shutdown();
#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Engine.h"
#include "desktop/AudioOutput.h"
#include "desktop/Controls.h"
#include "desktop/SceneRenderer.h"
#include "desktop/Textures.h"
#include "desktop/UiRenderer.h"

namespace mm::desktop {

struct DesktopConfig {
  int width = 1280, height = 720;
  bool fullscreen = false;  // borderless on the whole desktop
  bool hidden = false;      // a window nobody sees (tests)
  bool audio = true;
  std::string title = "Mirage Mile";
  std::string assetDir;       // pictures; empty: $MM_ASSET_DIR, else the source tree's assets
  std::string screenshotDir;  // where F12 writes; empty: the working folder
};

enum class InitResult {
  Ok,
  NoDisplay,  // no window or OpenGL 3.3 context can be made here
  Failed,     // something else broke (shaders, fonts)
};

// A picture read back from the screen: RGBA, top row first.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;

  bool empty() const { return rgba.empty(); }
  // The pixel at (x, y) from the top-left corner, channels 0..1.
  Color At(int x, int y) const;
  // Mean colour of the box [x0, x1) x [y0, y1), clipped to the picture.
  Color Average(int x0, int y0, int x1, int y1) const;
  // Writes a PNG; false with a reason.
  bool SavePng(const std::string& path, std::string& error) const;
};

class DesktopApp {
 public:
  DesktopApp() = default;
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;
  ~DesktopApp() { Shutdown(); }

  InitResult Init(Engine& engine, const DesktopConfig& config, std::string& error);
  void Shutdown();
  bool initialized() const { return window_ != nullptr; }

  // One frame: window events, the engine's frame of `dt` seconds, drawing, and the swap.
  // A capture asked for is read before the swap. False once the window was closed or the
  // engine is quitting.
  bool Frame(float dt);
  // The parts of Frame, for callers that need to act between them.
  bool PollEvents();
  void Render();
  void Present();
  // Reads the frame drawn by the last Render (valid until Present).
  Picture ReadPixels() const;
  // The next Frame keeps its picture in lastCapture().
  void CaptureNextFrame() { captureNext_ = true; }
  const Picture& lastCapture() const { return capture_; }

  // Runs with real frame times (stalls clamped to kMaxFrameTime), capped to the engine's
  // target frame rate. `frames` < 0 runs until the window closes; `screenshot` (if set) is
  // written after the last frame.
  int Run(int frames, const std::string& screenshot);

  static constexpr float kMaxFrameTime = 0.1f;
  // The cap while the game has set no target frame rate.
  static constexpr int kDefaultFrameRate = 60;

  int drawableWidth() const { return drawableW_; }
  int drawableHeight() const { return drawableH_; }
  SDL_Window* window() const { return window_; }
  SceneRenderer& scene() { return scene_; }
  Controls& controls() { return controls_; }
  const AudioOutput& audio() const { return audio_; }
  bool overlay = false;

 private:
  void HandleAction(Action a);
  void DrawOverlay();
  void SaveF12Screenshot();
  // A line of text over the bottom of the picture for a few seconds (F12's result).
  void ShowToast(std::string text);
  void DrawToast();

  Engine* engine_ = nullptr;
  DesktopConfig config_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool ownsVideo_ = false;
  int drawableW_ = 0, drawableH_ = 0;
  Textures textures_;
  SceneRenderer scene_;
  UiRenderer ui_;
  AudioOutput audio_;
  Controls controls_;
  bool quit_ = false;
  bool captureNext_ = false;
  bool screenshotAsked_ = false;
  static constexpr float kToastSeconds = 4;
  std::string toast_;
  float toastLeft_ = 0;
  Picture capture_;
  float fps_ = 0;
  Uint64 lastFrameCounter_ = 0;
};

}  // namespace mm::desktop
