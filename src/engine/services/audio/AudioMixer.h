#pragma once
// The engine's audio service: keeps the enabled sources, advances them with the frame loop
// and renders them to 48 kHz stereo.
//
// Threads: all voice state (the sources, their play positions, one-shots) belongs to the
// main thread. Each frame, Update renders exactly the frame's scaled time into a queue of
// output frames; the sound card's thread only takes frames out of that queue (Mix), under
// a mutex that guards the queue alone. A paused game renders nothing, so every source
// holds where it stands and the card plays silence. The queue keeps at most
// maxBufferedSeconds (oldest frames are dropped past that), which bounds latency when
// nobody pulls (headless) or the card runs slow.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/Engine.h"
#include "core/Ref.h"
#include "platform/Audio.h"
#include "platform/AudioStream.h"

namespace mm {

// What happened to a source, for tests and the developer overlay.
struct AudioEvent {
  enum class Kind { Play, OneShot, Stop, End };
  Kind kind = Kind::Play;
  long long frame = 0;  // engine frame count
  std::string source;   // the source's object name
  std::string clip;     // clip name; empty for Stop
};

class AudioMixer : public Service, public platform::Audio, public platform::AudioStream {
 public:
  explicit AudioMixer(Engine& engine);
  ~AudioMixer() override;

  float listenerVolume() const override { return listenerVolume_; }
  void SetListenerVolume(float v) override;
  int Mix(float* out, int frames) override;

  // Engine: each frame after the components' Update; renders and advances by the frame's
  // scaled time.
  void Update(float dt) override;

  // Renders `frames` output frames from every playing source now and advances them (main
  // thread). The frames are queued for Mix and, when `out` is given, also copied there.
  void Render(int frames, float* out = nullptr);

  void SetMaxBufferedSeconds(float s);
  int bufferedFrames() const override;

  // The last events (at most 512 are kept), oldest first.
  const std::vector<AudioEvent>& events() const { return events_; }
  void ClearEvents() { events_.clear(); }
  // Largest absolute sample rendered by the last Update (after the listener volume).
  float lastPeak() const { return lastPeak_; }
  // Sources that sound now.
  std::vector<platform::AudioSource*> playingSources() const;

  // For AudioSource.
  void Register(platform::AudioSource& s);
  void Record(AudioEvent::Kind kind, const platform::AudioSource& s, const std::string& clip);

 private:
  void MixSource(platform::AudioSource& s, float* out, int frames, float gainL, float gainR);
  bool SpatialGains(const platform::AudioSource& s, const platform::AudioListener* listener,
                    float& l, float& r) const;

  Engine& engine_;
  float listenerVolume_ = 1;
  double frameRemainder_ = 0;
  float lastPeak_ = 0;
  std::vector<Ref<platform::AudioSource>> sources_;
  std::vector<AudioEvent> events_;
  std::vector<float> scratch_;

  mutable std::mutex queueMutex_;
  std::vector<float> queue_;  // ring of interleaved stereo frames
  size_t queueHead_ = 0;      // first queued frame
  size_t queueCount_ = 0;     // frames queued
  size_t queueCapacity_ = 0;  // frames
};

// Adds the audio service to the engine, reached as platform::Audio, platform::AudioStream
// and AudioMixer.
AudioMixer& InstallAudio(Engine& engine);

}  // namespace mm
