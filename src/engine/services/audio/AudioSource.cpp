#include <algorithm>

#include "core/Engine.h"
#include "engine/services/audio/AudioMixer.h"
#include "platform/Audio.h"

namespace mm::platform {

namespace {
// A source can sound once it lies, enabled, on an active object of a loaded scene (also
// before its own creation hooks have run, when another component of the same build plays it).
bool CanPlay(const AudioSource& s) {
  const GameObject& o = s.gameObject();
  return s.enabled() && o.scene() && o.scene()->isLoaded() && o.activeInHierarchy() &&
         !o.pendingDestroy();
}
}  // namespace

void AudioSource::Register() {
  if (auto* m = engine().Get<AudioMixer>()) m->Register(*this);
}

void AudioSource::Play() {
  if (!CanPlay(*this)) return;
  position_ = 0;
  playing_ = clip != nullptr && clip->frames() > 0;
  if (!playing_) return;
  Register();
  if (auto* m = engine().Get<AudioMixer>()) m->Record(AudioEvent::Kind::Play, *this, clip->name);
}

void AudioSource::PlayOneShot(AudioClipRef oneShot, float volumeScale) {
  if (!oneShot || oneShot->frames() == 0 || !CanPlay(*this)) return;
  oneShots_.push_back({oneShot, 0.0, std::max(0.0f, volumeScale)});
  Register();
  if (auto* m = engine().Get<AudioMixer>())
    m->Record(AudioEvent::Kind::OneShot, *this, oneShot->name);
}

void AudioSource::Stop() {
  const bool was = isPlaying();
  playing_ = false;
  position_ = 0;
  oneShots_.clear();
  if (was)
    if (auto* m = engine().Get<AudioMixer>()) m->Record(AudioEvent::Kind::Stop, *this, "");
}

bool AudioSource::isPlaying() const {
  return playing_ || !oneShots_.empty();
}

float AudioSource::time() const {
  if (!clip || clip->sampleRate <= 0) return 0;
  return static_cast<float>(position_ / clip->sampleRate);
}

void AudioSource::SetTime(float seconds) {
  if (!clip) return;
  if (!(seconds > 0)) seconds = 0;  // also NaN
  seconds = std::min(seconds, clip->length());
  position_ = static_cast<double>(seconds) * clip->sampleRate;
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

}  // namespace mm::platform
