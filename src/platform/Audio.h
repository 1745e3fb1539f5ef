#pragma once
// Sound as the game uses it: clips of PCM samples, sources on objects that play them, one
// listener, and a global listener volume (engine().Get<platform::Audio>()). The audio
// service promises: a source sounds only while it is enabled on an active object of a
// loaded scene; playback follows scaled game time, so a paused game (time scale 0) holds
// every source where it stands and a clip's play position always agrees with the routines
// that wait for it; nothing plays past a clip's end unless the source loops. What it
// renders is pulled by the output through platform::AudioStream.
#include <memory>
#include <string>
#include <vector>

#include "core/Component.h"

namespace mm::platform {

// How the audio service advances a source's play position and one-shots while it mixes;
// defined by the service.
struct AudioSourceAccess;

// PCM sample data, interleaved when it has two channels. Immutable once made, so clips are
// shared by every source that plays them.
struct AudioClip {
  std::string name;
  int channels = 1;            // 1 or 2
  int sampleRate = 48000;      // frames per second
  std::vector<float> samples;  // -1..1, frames() * channels values

  int frames() const { return channels > 0 ? static_cast<int>(samples.size()) / channels : 0; }
  // Length in seconds.
  float length() const { return sampleRate > 0 ? static_cast<float>(frames()) / sampleRate : 0; }

  // A clip from samples made in code.
  static std::shared_ptr<const AudioClip> FromSamples(std::string name, std::vector<float> samples,
                                                      int channels, int sampleRate);
  // A sine tone (mono), handy for placeholder sounds and tests.
  static std::shared_ptr<const AudioClip> Tone(std::string name, float frequency, float seconds,
                                               float amplitude = 0.5f, int sampleRate = 48000);
  // Loads a RIFF/WAVE file: 8/16/24/32-bit PCM or 32-bit float, mono or stereo (more
  // channels are folded to stereo). Null with a reason in `error` on failure.
  static std::shared_ptr<const AudioClip> LoadWav(const std::string& path,
                                                  std::string* error = nullptr);
  // Writes the clip as 16-bit PCM WAV. False with a reason on failure.
  static bool SaveWav(const AudioClip& clip, const std::string& path, std::string* error = nullptr);
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

// A sound emitter on an object. Sources added at run time take the defaults below.
// A source plays only while it is enabled and its object is active in the hierarchy;
// disabling it or deactivating its object stops it.
class AudioSource : public Component {
 public:
  AudioClipRef clip;  // what Play() plays; none: silent
  float volume = 1;   // 0..1
  float pitch = 1;    // playback rate; 1 = as recorded
  bool loop = false;  // Play() wraps at the clip's end instead of stopping
  bool mute = false;
  // Plays `clip` from the start each time the source becomes live (enabled on an active
  // object), as when its object is shown again.
  bool playOnAwake = false;
  // false: plain stereo, no position. true: panned and attenuated by the distance to the
  // listener (full volume within minDistance, fading as minDistance / distance, silent
  // beyond maxDistance).
  bool spatial = false;
  float minDistance = 1;
  float maxDistance = 500;

  // Plays `clip` from the beginning (the play position goes to 0). Without a clip it does
  // nothing. One-shots already sounding go on.
  void Play();
  // Plays `oneShot` once at volume * volumeScale, beside whatever the source plays; the
  // source's clip, position and loop flag are left alone, and one-shots may overlap.
  void PlayOneShot(AudioClipRef oneShot, float volumeScale = 1);
  // Stops the clip and every one-shot; the play position goes back to 0.
  void Stop();
  // True while the clip or any one-shot sounds.
  bool isPlaying() const;
  // True while the clip itself plays (one-shots aside).
  bool isPlayingClip() const { return playing_; }
  // Play position of the clip in seconds, 0..clip length. Setting it clamps to that range;
  // it works whether or not the source plays (Play() resets it to 0).
  float time() const;
  void SetTime(float seconds);
  // One-shots still sounding.
  int oneShotCount() const { return static_cast<int>(oneShots_.size()); }

 protected:
  // Engine: each time the source becomes active and enabled; registers it with the mixer.
  void OnEnable() override;
  // Engine: each time the source stops being active and enabled; stops it.
  void OnDisable() override;

 private:
  friend struct AudioSourceAccess;
  struct OneShot {
    AudioClipRef clip;
    double position = 0;  // clip frames
    float volumeScale = 1;
  };
  void Register();
  bool playing_ = false;
  bool registered_ = false;
  double position_ = 0;  // clip frames
  std::vector<OneShot> oneShots_;
};

// Where the game hears from: spatial sources are placed relative to the first active,
// enabled listener (usually on the active camera). Without one, spatial sources play as
// plain stereo.
class AudioListener : public Component {};

// The engine's audio service (engine().Get<platform::Audio>()).
class Audio {
 public:
  virtual ~Audio() = default;
  // Global listener volume 0..1 applied on top of every source (values are clamped).
  virtual float listenerVolume() const = 0;
  virtual void SetListenerVolume(float v) = 0;
};

}  // namespace mm::platform
