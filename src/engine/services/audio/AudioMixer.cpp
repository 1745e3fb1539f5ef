/*
 * Mixes the playing sources into stereo frames and queues them in a ring buffer that Mix drains,
 * padding with silence when it runs short. Update converts scaled time into a number of frames;
 * Render then has MixSource add each source's clip and one-shots to a scratch buffer, clamps the
 * sum and appends it to the ring. The queue mutex guards only the ring, so Mix may run on another
 * thread, while sources, events and play positions are handled without it.
 */
#include "engine/services/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mm::platform {

// The mixer's way into a source's playback state: it alone advances play positions and
// retires one-shots.
struct AudioSourceAccess {
  static bool& playing(AudioSource& s) { return s.playing_; }
  static double& position(AudioSource& s) { return s.position_; }
  static auto& oneShots(AudioSource& s) { return s.oneShots_; }
};

}  // namespace mm::platform

namespace mm {

using platform::AudioClip;
using platform::AudioSource;
using platform::AudioSourceAccess;

namespace {
constexpr size_t kMaxEvents = 512;
constexpr float kDefaultBufferedSeconds = 0.25f;

// Linear interpolation of channel `ch` at fractional frame `pos`; past the last frame the
// clip continues from its start when looping, else with silence.
inline float At(const AudioClip& c, double pos, int ch, bool loop) {
  // The position must lie within the clip, as the callers check first. At 2.25 the result is three
  // quarters of frame 2 and one quarter of frame 3.
  const int n = c.frames();
  int i = static_cast<int>(pos);
  float frac = static_cast<float>(pos - i);
  int j = i + 1;
  if (j >= n) j = loop ? 0 : -1;
  float a = c.samples[static_cast<size_t>(i) * c.channels + ch];
  float b = j < 0 ? 0.0f : c.samples[static_cast<size_t>(j) * c.channels + ch];
  return a + (b - a) * frac;
}
}  // namespace

AudioMixer::AudioMixer(Engine& engine) : engine_(engine) {
  SetMaxBufferedSeconds(kDefaultBufferedSeconds);
}

AudioMixer::~AudioMixer() = default;

void AudioMixer::SetListenerVolume(float v) {
  // Clamping would let a NaN through, so a non-finite volume becomes full volume.
  if (!std::isfinite(v)) v = 1;
  listenerVolume_ = std::clamp(v, 0.0f, 1.0f);
}

void AudioMixer::SetMaxBufferedSeconds(float s) {
  std::lock_guard lock(queueMutex_);
  // The lower bound keeps the capacity above zero, which the modulo steps in Mix and Render depend
  // on.
  size_t cap = static_cast<size_t>(std::max(0.01f, s) * kSampleRate);
  std::vector<float> q(cap * kChannels, 0.0f);
  size_t keep = std::min(queueCount_, cap);
  // When the queue shrinks, the oldest frames go: with 5 queued and room for 3, the first 2 are
  // skipped. The rest are laid out from index 0, so the head restarts there.
  size_t skip = queueCount_ - keep;
  for (size_t k = 0; k < keep; ++k) {
    size_t from = (queueHead_ + skip + k) % std::max<size_t>(queueCapacity_, 1);
    q[k * 2] = queue_[from * 2];
    q[k * 2 + 1] = queue_[from * 2 + 1];
  }
  queue_ = std::move(q);
  queueCapacity_ = cap;
  queueHead_ = 0;
  queueCount_ = keep;
}

int AudioMixer::bufferedFrames() const {
  std::lock_guard lock(queueMutex_);
  return static_cast<int>(queueCount_);
}

// Always fills the requested frames when out is valid, but returns only how many came from the
// queue, so a caller can detect a shortfall.
int AudioMixer::Mix(float* out, int frames) {
  if (!out || frames <= 0) return 0;
  std::lock_guard lock(queueMutex_);
  size_t n = std::min(queueCount_, static_cast<size_t>(frames));
  // With a capacity of 10, the head at 8 and 5 frames to copy, 2 come from the end and 3 from the
  // start.
  const size_t first = std::min(n, queueCapacity_ - queueHead_);  // up to the ring's end
  std::memcpy(out, queue_.data() + queueHead_ * 2, first * 2 * sizeof(float));
  std::memcpy(out + first * 2, queue_.data(), (n - first) * 2 * sizeof(float));
  std::memset(out + n * 2, 0, (static_cast<size_t>(frames) - n) * 2 * sizeof(float));
  queueHead_ = (queueHead_ + n) % queueCapacity_;
  queueCount_ -= n;
  return static_cast<int>(n);
}

void AudioMixer::Register(AudioSource& s) {
  // A source listed twice would be mixed twice and its position advanced twice per block.
  for (auto& r : sources_)
    if (r.get() == &s) return;
  sources_.emplace_back(&s);
}

void AudioMixer::Record(AudioEvent::Kind kind, const AudioSource& s, const std::string& clip) {
  // Drops the oldest quarter in one go, so the costly shift of the vector happens once in 128
  // events instead of on each one.
  if (events_.size() >= kMaxEvents)
    events_.erase(events_.begin(), events_.begin() + kMaxEvents / 4);
  events_.push_back({kind, engine_.time().frameCount, s.gameObject().name, clip});
}

std::vector<AudioSource*> AudioMixer::playingSources() const {
  std::vector<AudioSource*> out;
  for (auto& r : sources_)
    if (AudioSource* s = r.get(); s && s->isPlaying()) out.push_back(s);
  return out;
}

void AudioMixer::Update(float dt) {
  // dt is the frame's scaled time: a paused game renders nothing and every source holds.
  if (!(dt > 0)) {
    lastPeak_ = 0;
    return;
  }
  double want = static_cast<double>(dt) * kSampleRate + frameRemainder_;
  // Nearest whole frame: a float frame time like 0.02 s is a hair under its 960 frames.
  int frames = static_cast<int>(std::lround(want));
  // The rounding error carries over, and may be negative, so audio keeps pace with game time. At
  // 144 updates a second, 333.33 frames are due each time, and three updates render 333, 334 and
  // 333.
  frameRemainder_ = want - frames;
  if (frames <= 0) return;
  Render(frames);
}

// Computes left and right gains from distance and direction. False means out of range; without a
// listener both gains stay at full.
bool AudioMixer::SpatialGains(const AudioSource& s, const platform::AudioListener* listener,
                              float& l, float& r) const {
  l = r = 1;
  if (!listener) return true;
  const Transform& lt = listener->transform();
  Vector3 d = s.transform().position() - lt.position();
  float dist = d.magnitude();
  float minD = std::max(0.01f, s.minDistance);
  float maxD = std::max(minD, s.maxDistance);
  if (dist >= maxD) return false;
  // Full volume up to the minimum distance, then inverse falloff: with a minimum of 2, a source at
  // 8 plays at 0.25.
  float att = dist <= minD ? 1.0f : minD / dist;
  float pan = 0;
  // The sideways part of the direction in the listener's own space, from -1 to 1. A source on top
  // of the listener stays centred, which avoids dividing by zero.
  if (dist > 1e-4f) pan = std::clamp((lt.rotation().inverse() * d).x / dist, -1.0f, 1.0f);
  // Only the far ear is reduced: a pan of 0.5 gives 0.5 on the left and 1 on the right, before
  // attenuation.
  l = att * std::min(1.0f, 1 - pan);
  r = att * std::min(1.0f, 1 + pan);
  return true;
}

void AudioMixer::MixSource(AudioSource& s, float* out, int frames, float gainL, float gainR) {
  const double outRate = kSampleRate;
  const float pitch = std::isfinite(s.pitch) ? std::clamp(s.pitch, 0.01f, 4.0f) : 1.0f;
  bool& playing = AudioSourceAccess::playing(s);
  double& position = AudioSourceAccess::position(s);
  auto& oneShots = AudioSourceAccess::oneShots(s);
  // The clip.
  if (playing && s.clip && s.clip->frames() > 0) {
    const AudioClip& c = *s.clip;
    // Clip frames per output frame, which resamples and applies pitch together: a 44100 Hz clip at
    // pitch 2 and 48000 Hz output steps by 1.8375.
    const double step = c.sampleRate / outRate * pitch;
    const double n = c.frames();
    const float vol = std::clamp(s.volume, 0.0f, 1.0f);
    // The position may already lie past the end, for instance after a shorter clip was assigned. A
    // loop wraps it; otherwise it is set to the end, and the first pass below finishes the source.
    if (position >= n) position = s.loop ? std::fmod(position, n) : n;
    for (int f = 0; f < frames; ++f) {
      if (position >= n) {
        if (!s.loop) {
          playing = false;
          position = 0;
          Record(AudioEvent::Kind::End, s, c.name);
          break;
        }
        position = std::fmod(position, n);
      }
      float a = At(c, position, 0, s.loop);
      // Mono clips feed the same sample to both sides; the gains then place it.
      float b = c.channels == 2 ? At(c, position, 1, s.loop) : a;
      out[f * 2] += a * vol * gainL;
      out[f * 2 + 1] += b * vol * gainR;
      position += step;
    }
    // A source that reaches the end exactly on the last frame stops now, not a frame late.
    if (playing && !s.loop && position >= n) {
      playing = false;
      position = 0;
      Record(AudioEvent::Kind::End, s, c.name);
    }
  }
  // One-shots: never looping, removed at their end.
  for (auto it = oneShots.begin(); it != oneShots.end();) {
    const AudioClip& c = *it->clip;
    const double step = c.sampleRate / outRate * pitch;
    const double n = c.frames();
    const float vol = std::clamp(s.volume, 0.0f, 1.0f) * it->volumeScale;
    int f = 0;
    for (; f < frames && it->position < n; ++f) {
      float a = At(c, it->position, 0, false);
      float b = c.channels == 2 ? At(c, it->position, 1, false) : a;
      out[f * 2] += a * vol * gainL;
      out[f * 2 + 1] += b * vol * gainR;
      it->position += step;
    }
    // A finished one-shot is removed in the block where it ends, and erase supplies the next
    // iterator. An unfinished one keeps its position for the next block.
    if (it->position >= n) {
      Record(AudioEvent::Kind::End, s, c.name);
      it = oneShots.erase(it);
    } else {
      ++it;
    }
  }
}

void AudioMixer::Render(int frames, float* out) {
  if (frames <= 0) return;
  scratch_.assign(static_cast<size_t>(frames) * kChannels, 0.0f);
  // Sources that stopped, or whose objects are gone, leave the list.
  sources_.erase(
      std::remove_if(sources_.begin(), sources_.end(),
                     [](const Ref<AudioSource>& r) { return !r.get() || !r.get()->isPlaying(); }),
      sources_.end());
  const platform::AudioListener* listener = nullptr;
  bool listenerFound = false;
  // The loop walks a copy, so changes to the source list while mixing would not invalidate its
  // iterators.
  auto list = sources_;
  for (auto& r : list) {
    AudioSource* s = r.get();
    if (!s) continue;
    float l = 1, rg = 1;
    bool audible = !s->mute;
    if (s->spatial) {
      // The listener is searched for at most once per block, and only if a spatial source plays. A
      // disabled one counts as absent, which leaves spatial sources at full gain.
      if (!listenerFound) {
        listener = engine_.FindFirstObjectOfType<platform::AudioListener>();
        if (listener && !listener->enabled()) listener = nullptr;
        listenerFound = true;
      }
      if (!SpatialGains(*s, listener, l, rg)) audible = false;
    }
    // Muted and out-of-range sources are still mixed, at zero gain, so their positions advance and
    // their end events come on time.
    float g = audible ? listenerVolume_ : 0.0f;
    MixSource(*s, scratch_.data(), frames, l * g, rg * g);
  }
  float peak = 0;
  for (float& v : scratch_) {
    v = std::clamp(v, -1.0f, 1.0f);
    peak = std::max(peak, std::fabs(v));
  }
  lastPeak_ = peak;
  if (out) std::memcpy(out, scratch_.data(), scratch_.size() * sizeof(float));
  // The lock is taken only after mixing, so a thread in Mix waits no longer than the copy into the
  // ring.
  std::lock_guard lock(queueMutex_);
  size_t n = static_cast<size_t>(frames);
  const float* from = scratch_.data();
  if (n > queueCapacity_) {  // only the newest frames fit
    from += (n - queueCapacity_) * 2;
    n = queueCapacity_;
  }
  if (queueCount_ + n > queueCapacity_) {  // full: the oldest frames make room
    const size_t drop = queueCount_ + n - queueCapacity_;
    // Moving the head discards the oldest frames: with capacity 10, 8 queued and 5 new, it skips
    // 3, leaving 5 plus the new 5.
    queueHead_ = (queueHead_ + drop) % queueCapacity_;
    queueCount_ -= drop;
  }
  const size_t at = (queueHead_ + queueCount_) % queueCapacity_;
  const size_t first = std::min(n, queueCapacity_ - at);  // up to the ring's end, then from 0
  std::memcpy(queue_.data() + at * 2, from, first * 2 * sizeof(float));
  std::memcpy(queue_.data(), from + first * 2, (n - first) * 2 * sizeof(float));
  queueCount_ += n;
}

AudioMixer& InstallAudio(Engine& engine) {
  // The engine takes ownership here; the two calls below offer the same object under other types
  // by plain pointer.
  auto& m = engine.AddService<platform::Audio>(std::make_unique<AudioMixer>(engine));
  engine.AlsoProvide<platform::AudioStream>(&m);
  engine.AlsoProvide<AudioMixer>(&m);
  return m;
}

}  // namespace mm
