#pragma once
// Plays the engine's sound through an SDL audio device (48 kHz float stereo). The sound
// card's thread pulls from platform::AudioStream::Mix, which is safe against the main thread.
// Without a device (no card, SDL_AUDIODRIVER=dummy refusing, a failed open) the game runs
// on in silence.
#include <SDL2/SDL.h>

#include <atomic>
#include <string>

namespace mm::platform {
class AudioStream;
}

namespace mm::desktop {

class AudioOutput {
 public:
  // Frames the stream must hold before the card starts pulling, so one late frame of the
  // game does not leave the card without samples.
  static constexpr int kCushionFrames = 2400;  // 50 ms

  AudioOutput() = default;
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;
  ~AudioOutput() { Close(); }

  // False with a reason when there is no device; the game then plays silently.
  bool Open(platform::AudioStream* stream, std::string& why);
  void Close();
  bool isOpen() const { return device_ != 0; }
  const std::string& driver() const { return driver_; }

 private:
  static void Callback(void* self, Uint8* stream, int len);
  SDL_AudioDeviceID device_ = 0;
  platform::AudioStream* stream_ = nullptr;
  std::atomic<bool> primed_{false};
  bool ownsSubsystem_ = false;
  std::string driver_;
};

}  // namespace mm::desktop
