/*
 * Connects the engine's sound stream to an SDL device whose own thread calls Callback for samples.
 * Open prepares the state that thread reads and then starts playback; Close stops the thread
 * before clearing that state. Callback plays silence until the stream has built up a cushion.
 */
#include "desktop/AudioOutput.h"

#include <cstring>

#include "platform/AudioStream.h"

namespace mm::desktop {

bool AudioOutput::Open(platform::AudioStream* stream, std::string& why) {
  Close();
  if (!stream) {
    why = "the engine has no audio service";
    return false;
  }
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      why = std::string("no audio: ") + SDL_GetError();
      return false;
    }
    ownsSubsystem_ = true;
  }
  // Set before the device starts, because the callback reads both from another thread.
  stream_ = stream;
  primed_ = false;
  SDL_AudioSpec want{}, have{};
  want.freq = platform::AudioStream::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = platform::AudioStream::kChannels;
  want.samples = 1024;
  want.callback = &AudioOutput::Callback;
  want.userdata = this;
  // No changes allowed: SDL converts to whatever the card really takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    why = std::string("no audio device: ") + SDL_GetError();
    // Also shuts the audio subsystem down if this call started it; the error text is taken first,
    // while it is still SDL's latest.
    Close();
    return false;
  }
  const char* d = SDL_GetCurrentAudioDriver();
  driver_ = d ? d : "";
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioOutput::Close() {
  if (device_) {
    // Must come before stream_ is cleared, or a running callback could lose the stream halfway.
    SDL_CloseAudioDevice(device_);  // waits for a callback in progress
    device_ = 0;
  }
  if (ownsSubsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsSubsystem_ = false;
  }
  stream_ = nullptr;
}

void AudioOutput::Callback(void* self, Uint8* stream, int len) {
  auto* out = static_cast<AudioOutput*>(self);
  auto* samples = reinterpret_cast<float*>(stream);
  // SDL gives the length in bytes: 8192 bytes of stereo float are 8192 / (4 * 2) = 1024 frames.
  const int frames = len / static_cast<int>(sizeof(float) * platform::AudioStream::kChannels);
  if (!out->stream_) {
    std::memset(stream, 0, static_cast<size_t>(len));
    return;
  }
  if (!out->primed_) {
    if (out->stream_->bufferedFrames() < kCushionFrames) {
      std::memset(stream, 0, static_cast<size_t>(len));
      return;
    }
    out->primed_ = true;
  }
  int got = out->stream_->Mix(samples, frames);
  // Ran dry (a pause or a stall): wait for a new cushion before pulling again.
  if (got < frames) out->primed_ = false;
}

}  // namespace mm::desktop
