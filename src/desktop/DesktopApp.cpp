/*
 * Runs the game in an SDL window: Init opens the window and OpenGL context and starts what draws,
 * plays and listens, and Shutdown takes it down in the order the context dictates. In Frame,
 * events and controls come first, then the engine's tick, drawing into the back buffer, any
 * requested capture, and last the swap. Run repeats Frame at a capped rate with measured time. The
 * drawable size, refreshed on every poll, is shared by drawing, the UI and read-back, while the
 * capture flags carry a request from an event to the end of that frame.
 */
#include "desktop/DesktopApp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "desktop/GlLoader.h"
#include "desktop/KeepLibrariesLoaded.h"
#include "platform/AudioStream.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"
#include "scenes/GameSetup.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace mm::desktop {

Color Picture::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
  // The index is worked out in size_t so that a large picture cannot overflow an int.
  const std::uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// Clipping comes first, so only pixels inside the picture count: the box (-5, 0, 2, 1) shrinks to
// x 0..1 on row 0 and averages two pixels. An empty, reversed or fully outside box gives clear.
Color Picture::Average(int x0, int y0, int x1, int y1) const {
  x0 = std::clamp(x0, 0, width);
  x1 = std::clamp(x1, 0, width);
  y0 = std::clamp(y0, 0, height);
  y1 = std::clamp(y1, 0, height);
  double s[4] = {};
  long n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      Color c = At(x, y);
      s[0] += c.r, s[1] += c.g, s[2] += c.b, s[3] += c.a;
      ++n;
    }
  if (!n) return Color::clear();
  return {static_cast<float>(s[0] / n), static_cast<float>(s[1] / n), static_cast<float>(s[2] / n),
          static_cast<float>(s[3] / n)};
}

bool Picture::SavePng(const std::string& path, std::string& error) const {
  if (empty()) {
    error = "no picture to write";
    return false;
  }
  // Encoded in memory and written here, so that every failed write (a full disk) is seen.
  std::string png;
  // stb takes a plain function pointer, so the lambda captures nothing and gets the string through
  // its first argument.
  auto append = [](void* out, void* data, int size) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(data),
                                           static_cast<size_t>(size));
  };
  if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4)) {
    error = "cannot encode the picture for " + path;
    return false;
  }
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  int err = 0;
  // write may take only part of the data, so done advances by what it took. A call interrupted by
  // a signal is repeated; a return of 0 counts as a full disk, or the loop would never end.
  for (size_t done = 0; done < png.size() && !err;) {
    ssize_t n = ::write(fd, png.data() + done, png.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      err = n < 0 ? errno : ENOSPC;
    else
      done += static_cast<size_t>(n);
  }
  struct stat st {};
  // Asked while fd is still open. Only a regular file is removed after a failure; a path such as
  // /dev/stdout has to stay.
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // Some file systems report a failed write only on close. An earlier error is kept, being the
  // first cause.
  if (::close(fd) != 0 && !err) err = errno;
  if (err) {
    if (regular) ::unlink(path.c_str());  // no half picture left behind
    error = "cannot write " + path + ": " + std::strerror(err);
    return false;
  }
  return true;
}

InitResult DesktopApp::Init(Engine& engine, const DesktopConfig& config, std::string& error) {
  // Lets Init be called again on a running app: the old window, context and renderers go first.
  Shutdown();
  // The engine is borrowed, not owned, so it must outlive every later Frame, PollEvents and
  // Render.
  engine_ = &engine;
  config_ = config;
  quit_ = false;
  // Stops SDL from making mouse events out of touches and the reverse, so one input does not
  // arrive as two.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // When the caller has already started SDL video, ownsVideo_ stays false and Shutdown leaves it
  // running.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      error = std::string("cannot start the video system: ") + SDL_GetError();
      return InitResult::NoDisplay;
    }
    ownsVideo_ = true;
  }
  // SDL uses these attributes while creating the window and the context, so they are set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (config.hidden) flags |= SDL_WINDOW_HIDDEN;
  window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::max(config.width, 1), std::max(config.height, 1), flags);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    Shutdown();
    return InitResult::NoDisplay;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    error = std::string("cannot make an OpenGL 3.3 core context: ") + SDL_GetError();
    Shutdown();
    return InitResult::NoDisplay;
  }
  // gl::Load needs a current context, and everything below that makes GL calls needs the pointers
  // it fills.
  SDL_GL_MakeCurrent(window_, context_);
  KeepLoadedLibrariesUnderSanitizer();
  if (!gl::Load(error)) {
    Shutdown();
    return InitResult::NoDisplay;
  }
  // Vsync where the display has it; the frame cap in Run holds the target rate anyway.
  SDL_GL_SetSwapInterval(1);
  SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);

  // Both renderers are handed textures_, so it is set up before them.
  textures_.SetAssetDir(AssetDirectory(config.assetDir));
  textures_.Init();
  if (!scene_.Init(textures_, error) || !ui_.Init(textures_, error)) {
    Shutdown();
    return InitResult::Failed;
  }
  controls_.Attach(engine);
  if (auto* ui = engine.Get<platform::Ui>()) ui->SetScreenSize(drawableW_, drawableH_);

  if (config.audio) {
    std::string why;
    if (!audio_.Open(engine.Get<platform::AudioStream>(), why))
      std::fprintf(stderr, "mm-game: %s; playing without sound\n", why.c_str());
  }
  lastFrameCounter_ = SDL_GetPerformanceCounter();
  return InitResult::Ok;
}

// Undoes Init from any half-finished state, since each handle is tested and then cleared; Init
// relies on this when a step fails, and the destructor may repeat the call. GL objects are freed
// while their context exists, the context goes before its window, and the window before the video
// system.
void DesktopApp::Shutdown() {
  audio_.Close();
  if (context_) {
    controls_.ReleaseAll();
    ui_.Shutdown();
    scene_.Shutdown();
    textures_.Release();
    SDL_GL_DeleteContext(context_);
    context_ = nullptr;
  }
  if (window_) {
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (ownsVideo_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    ownsVideo_ = false;
  }
}

bool DesktopApp::PollEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // Closing the window quits as the Quit button does: through the engine, at the end
    // of the next frame, so every component keeps what it holds.
    if (e.type == SDL_QUIT) {
      engine_->RequestQuit();
      quit_ = true;
    }
    HandleAction(controls_.Handle(e, window_));
  }
  // Read after the queue is drained, so a resize or fullscreen switch among the events already
  // applies to this frame's drawing.
  SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
  if (auto* ui = engine_->Get<platform::Ui>()) {
    if (ui->screenWidth() != drawableW_ || ui->screenHeight() != drawableH_)
      ui->SetScreenSize(std::max(drawableW_, 1), std::max(drawableH_, 1));
  }
  return !quit_;
}

void DesktopApp::HandleAction(Action a) {
  switch (a) {
    case Action::ToggleFullscreen: {
      // The state is read from the window itself, so the toggle is also right when config opened
      // it fullscreen.
      bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
      SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      break;
    }
    case Action::Screenshot:
      // captureNext_ makes Frame read the pixels and screenshotAsked_ makes it write them to a
      // file as well; CaptureNextFrame sets only the first.
      screenshotAsked_ = true;
      captureNext_ = true;
      break;
    case Action::ToggleOverlay:
      overlay = !overlay;
      break;
    case Action::None:
      break;
  }
}

void DesktopApp::Render() {
  if (!window_) return;
  // The drawable can be 0 pixels wide or high, and the renderers are given at least 1.
  int w = std::max(drawableW_, 1), h = std::max(drawableH_, 1);
  scene_.drawDebugRays = overlay;
  scene_.Render(*engine_, w, h);
  ui_.Draw(*engine_, scene_, w, h);
  if (overlay) DrawOverlay();
  DrawToast();
}

void DesktopApp::DrawOverlay() {
  const RenderStats& s = scene_.stats();
  const auto* r = engine_->Get<platform::Rendering>();
  char line[256];
  std::snprintf(line, sizeof line,
                "%.0f fps  %d/%d drawn  %d lights  %d particles  %s  quality %s  %dx%d", fps_,
                s.drawn, s.renderers, s.lights, s.particles, s.shadows ? "shadows" : "no shadows",
                r ? r->quality().name.c_str() : "-", drawableW_, drawableH_);
  std::string text = line;
  const auto& log = engine_->log().lines();
  // Adds the last six log lines at most: with 10 lines, i runs from 4 to 9.
  for (size_t i = log.size() > 6 ? log.size() - 6 : 0; i < log.size(); ++i) text += "\n" + log[i];
  // Text grows with the picture but never below 12 pixels. At a height of 1000, px is 20, and
  // seven lines need a box of 20 * 1.3 * 7 + 8 = 190 pixels.
  float px = std::max(12.0f, static_cast<float>(drawableH_) / 50);
  ui_.Begin(drawableW_, drawableH_);
  float lines = 1 + static_cast<float>(std::min<size_t>(log.size(), 6));
  platform::UiRect box{0, static_cast<float>(drawableH_) - px * 1.3f * lines - 8,
                       static_cast<float>(drawableW_), px * 1.3f * lines + 8};
  ui_.Rect(box, Color(0, 0, 0, 0.55f));
  platform::UiRect inner{box.x + 8, box.y, box.width - 16, box.height - 4};
  ui_.Text(text, inner, px, Color(1, 1, 0.85f, 1), platform::TextAnchor::UpperLeft);
  ui_.End();
}

Picture DesktopApp::ReadPixels() const {
  Picture p;
  if (!window_) return p;
  p.width = std::max(drawableW_, 1);
  p.height = std::max(drawableH_, 1);
  std::vector<std::uint8_t> raw(static_cast<size_t>(p.width) * p.height * 4);
  // Reads the window's own back buffer, whatever framebuffer was bound before, and leaves
  // framebuffer 0 bound.
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl::ReadBuffer(GL_BACK);
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(0, 0, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  // OpenGL reads from the bottom row up.
  p.rgba.resize(raw.size());
  // Rows are copied in reverse: at a height of 720, row 0 of the picture comes from row 719 of
  // raw.
  const size_t row = static_cast<size_t>(p.width) * 4;
  for (int y = 0; y < p.height; ++y)
    std::copy_n(&raw[static_cast<size_t>(p.height - 1 - y) * row], row,
                &p.rgba[static_cast<size_t>(y) * row]);
  // Alpha left by blending would make the saved PNG see-through, so every pixel is made opaque.
  for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
  return p;
}

void DesktopApp::Present() {
  if (window_) SDL_GL_SwapWindow(window_);
}

bool DesktopApp::Frame(float dt) {
  if (!window_) return false;
  // The result is kept rather than acted on at once: the engine still gets its tick after a quit
  // event, and the frame is drawn and shown.
  bool open = PollEvents();
  controls_.Update(window_);
  Uint64 now = SDL_GetPerformanceCounter();
  double real = static_cast<double>(now - lastFrameCounter_) /
                static_cast<double>(SDL_GetPerformanceFrequency());
  lastFrameCounter_ = now;
  // A running average that moves a tenth of the way each frame: at 60 fps, one frame of 1/30 s
  // gives 60 * 0.9 + 30 * 0.1 = 57. The first measurement is taken as it is.
  if (real > 0)
    fps_ = fps_ <= 0 ? static_cast<float>(1 / real)
                     : fps_ * 0.9f + static_cast<float>(1 / real) * 0.1f;
  engine_->Tick(dt);
  // The toast runs on real time, so its duration does not depend on the dt a caller passes in.
  if (toastLeft_ > 0) toastLeft_ -= static_cast<float>(real > 0 ? real : dt);
  Render();
  // This has to sit between Render and Present, because the back buffer's content is undefined
  // after the swap.
  if (captureNext_) {
    capture_ = ReadPixels();
    captureNext_ = false;
    if (screenshotAsked_) {
      screenshotAsked_ = false;
      SaveF12Screenshot();
    }
  }
  Present();
  return open && !engine_->quitting();
}

// Writes capture_, so Frame calls it only after filling that. A failure is logged and shown but
// does not stop the game.
void DesktopApp::SaveF12Screenshot() {
  char name[64];
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  std::strftime(name, sizeof name, "mirage-mile-%Y%m%d-%H%M%S.png", &tm);
  std::string dir = config_.screenshotDir.empty() ? "." : config_.screenshotDir;
  std::string path = dir + "/" + name, error;
  if (capture_.SavePng(path, error)) {
    std::fprintf(stderr, "mm-game: screenshot %s\n", path.c_str());
    ShowToast("Screenshot saved: " + path);
  } else {
    std::fprintf(stderr, "mm-game: %s\n", error.c_str());
    engine_->log().Error("Screenshot not saved: " + error);
    ShowToast("Screenshot not saved: " + error);
  }
}

// A new text replaces the one on screen and restarts the full time.
void DesktopApp::ShowToast(std::string text) {
  toast_ = std::move(text);
  toastLeft_ = kToastSeconds;
}

void DesktopApp::DrawToast() {
  if (toastLeft_ <= 0 || toast_.empty()) return;
  float px = std::max(12.0f, static_cast<float>(drawableH_) / 45);
  ui_.Begin(drawableW_, drawableH_);
  platform::UiRect box{0, px * 2.5f, static_cast<float>(drawableW_), px * 1.8f};
  ui_.Rect(box, Color(0, 0, 0, 0.6f));
  ui_.Text(toast_, box, px, Color(1, 1, 0.85f, 1), platform::TextAnchor::MiddleCenter);
  ui_.End();
}

int DesktopApp::Run(int frames, const std::string& screenshot) {
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  float dt = 1.0f / 60;
  for (int i = 0; frames < 0 || i < frames; ++i) {
    // The request must be made before Frame runs. With frames < 0 no frame is known to be the
    // last, so the picture is left to the code after the loop.
    bool lastFrame = frames >= 0 && i == frames - 1;
    if (lastFrame && !screenshot.empty()) CaptureNextFrame();
    if (!Frame(dt)) break;
    // Hold the engine's target frame rate ourselves: vsync is not there everywhere (Xvfb).
    int target = engine_->targetFrameRate();
    if (target <= 0) target = kDefaultFrameRate;
    {
      // The budget counts from the end of the previous wait, so Frame's own work is included. At
      // 60 fps it is 16.7 ms; after 10 ms of work 6.7 ms are left, the loop sleeps 5 ms, and the
      // last 2 ms or less are spun through because SDL_Delay may oversleep.
      double budget = 1.0 / target;
      for (;;) {
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - last) / freq;
        double left = budget - spent;
        if (left <= 0) break;
        if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000));
      }
    }
    Uint64 now = SDL_GetPerformanceCounter();
    dt = static_cast<float>(static_cast<double>(now - last) / freq);
    // After a stall of 2 s the engine is told 0.1 s, and dt never reaches zero.
    dt = std::clamp(dt, 0.0001f, kMaxFrameTime);
    last = now;
  }
  if (!screenshot.empty()) {
    if (capture_.empty()) {
      // The window closed early: draw once more for the picture.
      Render();
      capture_ = ReadPixels();
    }
    std::string error;
    // A picture that cannot be written is the only case in which Run returns 1.
    if (!capture_.SavePng(screenshot, error)) {
      std::fprintf(stderr, "mm-game: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace mm::desktop
