#pragma once
// The game's sound as a stream of samples, for whatever plays it (the desktop's sound card).
// engine().Get<platform::AudioStream>() is the audio service seen from the output side. It
// promises: Mix hands out interleaved float frames in kChannels channels at kSampleRate,
// oldest first, each frame once; bufferedFrames says how many are waiting; both are safe to
// call from any one thread (the sound card's), concurrently with the main thread that
// renders the frames.
namespace mm::platform {

class AudioStream {
 public:
  static constexpr int kSampleRate = 48000;  // frames per second
  static constexpr int kChannels = 2;        // stereo, left first

  virtual ~AudioStream() = default;
  // Pulls up to `frames` frames of what the game has played so far into `out` (frames *
  // kChannels floats) and pads the rest with silence; returns the frames that carried sound
  // data.
  virtual int Mix(float* out, int frames) = 0;
  // Frames rendered and not pulled yet.
  virtual int bufferedFrames() const = 0;
};

}  // namespace mm::platform
