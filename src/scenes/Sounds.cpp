// A small synthesiser for the game's sounds. Music tracks are rendered into a ring the
// length of the track, so tails that run past the end sound at its start and every track
// loops without a seam. Noise comes from a generator of its own: making sounds must not
// draw from the game's random numbers.
#include "scenes/Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/Math.h"
#include "scenes/SynthNoise.h"

namespace mm::sounds {

namespace {

using platform::AudioClip;
using platform::AudioClipRef;

constexpr float kRate = static_cast<float>(kSampleRate);
constexpr float kTwoPi = 2 * kPi;

using Noise = SynthNoise;

float MidiHz(float note) {
  return 440.0f * std::pow(2.0f, (note - 69) / 12.0f);
}

// One-pole low-pass coefficient for a cut-off frequency.
float LowPassCoef(float hz) {
  return 1 - std::exp(-kTwoPi * hz / kRate);
}

// Band-limited step correction for the saw and square oscillators.
float PolyBlep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

// Attack, hold for the note's length, then release (seconds).
float Envelope(float t, float length, float attack, float release) {
  if (t < 0) return 0;
  float g = attack > 0 ? std::min(1.0f, t / attack) : 1.0f;
  if (t > length) g *= std::max(0.0f, 1 - (t - length) / release);
  return g;
}

// A mono buffer; in ring mode writes wrap around its end.
class Buffer {
 public:
  Buffer(size_t frames, bool ring) : s_(frames, 0.0f), ring_(ring) {}
  void Add(long i, float v) {
    const long n = static_cast<long>(s_.size());
    if (n == 0) return;
    if (ring_) {
      i %= n;
      if (i < 0) i += n;
    } else if (i < 0 || i >= n) {
      return;
    }
    s_[static_cast<size_t>(i)] += v;
  }
  std::vector<float>& samples() { return s_; }
  size_t size() const { return s_.size(); }

 private:
  std::vector<float> s_;
  bool ring_;
};

long At(float seconds) {
  return std::lround(seconds * kRate);
}

// --- instruments ---

// A plucked string (Karplus-Strong with a fractional-delay all-pass for tuning).
void Pluck(Buffer& b, float start, float freq, float length, float amp, Noise& rng,
           float brightness = 0.5f) {
  const float delay = kRate / freq - 0.5f;  // the averaging filter adds half a sample
  int period = std::max(2, static_cast<int>(std::floor(delay - 0.1f)));
  float frac = delay - period;
  const float c = (1 - frac) / (1 + frac);
  std::vector<float> line(static_cast<size_t>(period));
  float lp = 0;
  for (float& v : line) {
    lp += (0.3f + 0.7f * brightness) * (rng.Bipolar() - lp);  // a softer pick is darker
    v = lp;
  }
  const long s0 = At(start);
  const long n = At(length + 0.1f);  // a string plucked again is damped first
  const float decay = 0.9965f;
  float apX = 0, apY = 0;
  size_t idx = 0;
  for (long i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    size_t nx = (idx + 1) % line.size();
    float cur = line[idx];
    b.Add(s0 + i, cur * amp * Envelope(t, length, 0.0f, 0.1f));
    float avg = 0.5f * (cur + line[nx]);
    float ap = c * avg + apX - c * apY;
    apX = avg;
    apY = ap;
    line[idx] = ap * decay;
    idx = nx;
  }
}

// Two detuned band-limited saws through a low-pass: pads and synth bass.
void Saw(Buffer& b, float start, float freq, float length, float amp, float cutoff, float attack,
         float release, float detuneCents = 7) {
  const float f[2] = {freq * std::pow(2.0f, detuneCents / 1200),
                      freq * std::pow(2.0f, -detuneCents / 1200)};
  float ph[2] = {0, 0.37f};
  float lp1 = 0, lp2 = 0;
  const float a = LowPassCoef(cutoff);
  const long s0 = At(start);
  const long n = At(length + release);
  for (long i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float x = 0;
    for (int k = 0; k < 2; ++k) {
      float dt = f[k] / kRate;
      x += 2 * ph[k] - 1 - PolyBlep(ph[k], dt);
      ph[k] += dt;
      if (ph[k] >= 1) ph[k] -= 1;
    }
    lp1 += a * (x * 0.5f - lp1);
    lp2 += a * (lp1 - lp2);
    b.Add(s0 + i, lp2 * amp * Envelope(t, length, attack, release));
  }
}

// A square lead with a little vibrato.
void Square(Buffer& b, float start, float freq, float length, float amp, float cutoff) {
  float ph = 0, lp = 0;
  const float a = LowPassCoef(cutoff);
  const long s0 = At(start);
  const long n = At(length + 0.12f);
  for (long i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float vib = 1 + 0.004f * std::sin(kTwoPi * 5.5f * t) * std::min(1.0f, t * 4);
    float dt = freq * vib / kRate;
    float x = (ph < 0.5f ? 1.0f : -1.0f) + PolyBlep(ph, dt) - PolyBlep(std::fmod(ph + 0.5f, 1), dt);
    ph += dt;
    if (ph >= 1) ph -= 1;
    lp += a * (x - lp);
    b.Add(s0 + i, lp * amp * Envelope(t, length, 0.012f, 0.12f));
  }
}

// A drawbar organ: a few sine harmonics with a slow tremolo.
void Organ(Buffer& b, float start, float freq, float length, float amp) {
  const float w[4] = {0.6f, 0.32f, 0.16f, 0.08f};
  const long s0 = At(start);
  const long n = At(length + 0.08f);
  for (long i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float x = 0;
    for (int h = 0; h < 4; ++h) x += w[h] * std::sin(kTwoPi * freq * (h + 1) * t);
    float trem = 1 - 0.12f * (0.5f + 0.5f * std::sin(kTwoPi * 6.2f * t));
    b.Add(s0 + i, x * trem * amp * Envelope(t, length, 0.008f, 0.07f));
  }
}

// A round electric bass: sine with a touch of second harmonic, gently saturated.
void Bass(Buffer& b, float start, float freq, float length, float amp) {
  const long s0 = At(start);
  const long n = At(length + 0.05f);
  for (long i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float x = std::sin(kTwoPi * freq * t) + 0.25f * std::sin(kTwoPi * 2 * freq * t);
    float env = Envelope(t, length, 0.004f, 0.05f) * (0.65f + 0.35f * std::exp(-t * 6));
    b.Add(s0 + i, std::tanh(1.5f * x) * amp * env);
  }
}

void Kick(Buffer& b, float start, float amp, Noise& rng) {
  const long s0 = At(start);
  const long n = At(0.38f);
  float ph = 0;
  for (long i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float f = 44 + 80 * std::exp(-t * 32);
    ph += kTwoPi * f / kRate;
    float x = std::sin(ph) * std::exp(-t * 8.5f);
    if (t < 0.004f) x += 0.4f * rng.Bipolar() * (1 - t / 0.004f);
    b.Add(s0 + i, x * amp);
  }
}

void Snare(Buffer& b, float start, float amp, Noise& rng, float decay = 18) {
  const long s0 = At(start);
  const long n = At(0.3f);
  float prev = 0, lp = 0;
  for (long i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float w = rng.Bipolar();
    lp += 0.5f * (w - lp);
    float hp = w - prev * 0.6f;
    prev = w;
    float x = (0.55f * hp + 0.3f * lp) * std::exp(-t * decay) +
              0.45f * std::sin(kTwoPi * 188 * t) * std::exp(-t * 28);
    b.Add(s0 + i, x * amp);
  }
}

void Hat(Buffer& b, float start, float amp, Noise& rng, bool open = false) {
  const long s0 = At(start);
  const long n = At(open ? 0.3f : 0.07f);
  float p1 = 0, p2 = 0;
  for (long i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float w = rng.Bipolar();
    float d1 = w - p1;  // two differences: only the hiss is left
    p1 = w;
    float d2 = d1 - p2;
    p2 = d1;
    b.Add(s0 + i, d2 * 0.25f * amp * std::exp(-t * (open ? 11.0f : 65.0f)));
  }
}

// A feedback echo over the ring; a few passes let the repeats wrap round the loop point.
void Echo(std::vector<float>& s, float delaySeconds, float feedback, float mix) {
  const size_t n = s.size();
  const size_t d = static_cast<size_t>(At(delaySeconds));
  if (n == 0 || d == 0 || d >= n) return;
  std::vector<float> wet(n, 0.0f);
  for (int pass = 0; pass < 3; ++pass)
    for (size_t i = 0; i < n; ++i) {
      size_t j = (i + n - d) % n;
      wet[i] = feedback * (s[j] + wet[j]);
    }
  for (size_t i = 0; i < n; ++i) s[i] += mix * wet[i];
}

// DC out, a soft ceiling, and a common loudness.
void Master(std::vector<float>& s, float peakWanted) {
  if (s.empty()) return;
  double mean = 0;
  for (float v : s) mean += v;
  mean /= static_cast<double>(s.size());
  float peak = 0;
  for (float& v : s) {
    v -= static_cast<float>(mean);
    peak = std::max(peak, std::fabs(v));
  }
  if (peak <= 0) return;
  const float drive = 1.4f;
  const float norm = std::tanh(drive);
  for (float& v : s) v = std::tanh(drive * v / peak) / norm * peakWanted;
}

AudioClipRef Clip(std::string name, Buffer& b, float peak) {
  Master(b.samples(), peak);
  return AudioClip::FromSamples(std::move(name), std::move(b.samples()), 1, kSampleRate);
}

// --- music ---

enum class Style { Twang, Wave, Shuffle };

struct Chord {
  int offset;   // semitones above the key's tonic
  int quality;  // 0 major, 1 minor, 2 dominant seventh
};

struct TrackRecipe {
  const char* name;
  Style style;
  float bpm;
  int tonic;  // MIDI note of the key's tonic in the bass octave
  bool minor;
  std::vector<Chord> bars;  // one chord per bar
  std::uint32_t seed;
};

std::vector<int> ChordTones(const Chord& c) {
  switch (c.quality) {
    case 1:
      return {0, 3, 7};
    case 2:
      return {0, 4, 7, 10};
    default:
      return {0, 4, 7};
  }
}

// Pentatonic scale degrees (semitones) of the key: they sit well over every chord used.
std::vector<int> Scale(bool minor) {
  return minor ? std::vector<int>{0, 3, 5, 7, 10} : std::vector<int>{0, 2, 4, 7, 9};
}

struct MotifNote {
  int step;    // eighth notes from the phrase start
  int length;  // eighths
  int degree;  // index into the scale, may run past one octave
};

// A two-bar motif of eighth notes; phrases repeat it so the tune is recognisable.
std::vector<MotifNote> MakeMotif(Noise& rng, int density) {
  std::vector<MotifNote> m;
  int degree = 2 + static_cast<int>(rng.Next() % 3);
  for (int step = 0; step < 16;) {
    bool strong = step % 4 == 0;
    if (rng.Next() % 10 < static_cast<unsigned>(strong ? density + 3 : density)) {
      int len = 1 + static_cast<int>(rng.Next() % (strong ? 3 : 2));
      len = std::min(len, 16 - step);
      m.push_back({step, len, degree});
      int move = static_cast<int>(rng.Next() % 5) - 2;
      degree = std::clamp(degree + move, 0, 8);
      step += len;
    } else {
      ++step;
    }
  }
  if (m.empty()) m.push_back({0, 4, 2});
  return m;
}

AudioClipRef RenderTrack(const TrackRecipe& recipe) {
  const float beat = 60.0f / recipe.bpm;
  const float bar = 4 * beat;
  const int bars = static_cast<int>(recipe.bars.size());
  Buffer b(static_cast<size_t>(At(bar * bars)), true);
  Noise rng(recipe.seed);
  const std::vector<int> scale = Scale(recipe.minor);
  auto scaleNote = [&](int degree) {
    int oct = degree / static_cast<int>(scale.size());
    int idx = degree % static_cast<int>(scale.size());
    return recipe.tonic + 24 + 12 * oct + scale[static_cast<size_t>(idx)];
  };
  // Swing: the second eighth of each beat comes late in the shuffle.
  const float swing = recipe.style == Style::Shuffle ? 2.0f / 3.0f : 0.5f;
  auto eighth = [&](int barIndex, int e) {
    int beatIndex = e / 2;
    return barIndex * bar + beatIndex * beat + (e % 2 ? swing * beat : 0.0f);
  };

  const std::vector<MotifNote> motifA = MakeMotif(rng, recipe.style == Style::Wave ? 5 : 4);
  const std::vector<MotifNote> motifB = MakeMotif(rng, 4);
  const float leadAmp = recipe.style == Style::Shuffle ? 0.0f : 0.16f;

  for (int i = 0; i < bars; ++i) {
    const Chord& ch = recipe.bars[static_cast<size_t>(i)];
    const int root = recipe.tonic + ch.offset;
    const std::vector<int> tones = ChordTones(ch);
    const float t0 = i * bar;

    // Drums.
    for (int e = 0; e < 8; ++e) {
      float t = eighth(i, e);
      switch (recipe.style) {
        case Style::Twang:
          if (e == 0 || e == 4 || (e == 5 && i % 2 == 1)) Kick(b, t, 0.9f, rng);
          if (e == 2 || e == 6) Snare(b, t, 0.55f, rng);
          Hat(b, t, e % 2 ? 0.35f : 0.5f, rng);
          break;
        case Style::Wave:
          if (e % 2 == 0) Kick(b, t, 0.95f, rng);
          if (e == 2 || e == 6) Snare(b, t, 0.6f, rng, 10);
          Hat(b, t + beat * 0.25f, 0.3f, rng);
          if (e % 2 == 1) Hat(b, t, 0.45f, rng, true);
          break;
        case Style::Shuffle:
          if (e == 0 || e == 4) Kick(b, t, 0.85f, rng);
          if (e == 2 || e == 6) Snare(b, t, 0.5f, rng, 22);
          Hat(b, t, e % 2 ? 0.3f : 0.45f, rng);
          break;
      }
    }

    // Bass.
    switch (recipe.style) {
      case Style::Twang: {
        const int pattern[4] = {0, 7, 12, 7};
        for (int q = 0; q < 4; ++q)
          Bass(b, t0 + q * beat, MidiHz(static_cast<float>(root + pattern[q])), beat * 0.85f,
               0.42f);
        break;
      }
      case Style::Wave:
        for (int e = 0; e < 8; ++e)
          Saw(b, eighth(i, e), MidiHz(static_cast<float>(root + (e % 2 ? 12 : 0))), beat * 0.4f,
              0.38f, 700, 0.004f, 0.04f, 3);
        break;
      case Style::Shuffle: {
        // Walking: root, third, fifth, sixth.
        const int walk[4] = {0, ch.quality == 1 ? 3 : 4, 7, 9};
        for (int q = 0; q < 4; ++q)
          Bass(b, t0 + q * beat, MidiHz(static_cast<float>(root + walk[q])), beat * 0.9f, 0.45f);
        break;
      }
    }

    // Chords.
    switch (recipe.style) {
      case Style::Twang: {
        // Strummed on the eighths: down, down-up, up-down-up.
        const int strums[7] = {0, 2, 3, 5, 6, 7, 8};
        const std::vector<int> voicing = {0, tones[2], 12, 12 + tones[1], 12 + tones[2]};
        for (int k = 0; k < 6; ++k) {
          int e = strums[k];
          bool down = e % 2 == 0;
          float t = eighth(i, e);
          // Each strum rings until the next one.
          float ring = (strums[k + 1] - e) * beat * 0.5f;
          for (size_t s = 0; s < voicing.size(); ++s) {
            size_t v = down ? s : voicing.size() - 1 - s;
            Pluck(b, t + static_cast<float>(s) * 0.011f,
                  MidiHz(static_cast<float>(root + 12 + voicing[v])), ring, down ? 0.16f : 0.1f,
                  rng, down ? 0.6f : 0.4f);
          }
        }
        break;
      }
      case Style::Wave: {
        for (int tone : tones)
          Saw(b, t0, MidiHz(static_cast<float>(root + 24 + tone)), bar * 0.95f, 0.11f, 1400, 0.12f,
              0.3f);
        // Sixteenth-note arpeggio an octave up.
        for (int s = 0; s < 16; ++s) {
          int tone = tones[static_cast<size_t>(s) % tones.size()] + (s / 8) * 12;
          Square(b, t0 + s * beat / 4, MidiHz(static_cast<float>(root + 36 + tone)), beat * 0.18f,
                 0.06f, 2200);
        }
        break;
      }
      case Style::Shuffle: {
        // Organ stabs on the off-beats.
        for (int e : {1, 3, 5, 7}) {
          float t = eighth(i, e);
          for (int tone : tones)
            Organ(b, t, MidiHz(static_cast<float>(root + 24 + tone)), beat * 0.28f, 0.07f);
        }
        break;
      }
    }

    // Lead: motif A twice, B, then A, over every eight bars.
    if (leadAmp > 0 && i % 2 == 0) {
      int phrase = (i / 2) % 4;
      const std::vector<MotifNote>& m = phrase == 2 ? motifB : motifA;
      for (const MotifNote& n : m) {
        int bi = i + n.step / 8;
        if (bi >= bars) break;
        int degree = n.degree + (phrase == 1 && n.step >= 12 ? 1 : 0);
        float t = eighth(bi, n.step % 8);
        float len = n.length * beat * 0.5f * 0.9f;
        float f = MidiHz(static_cast<float>(scaleNote(degree)));
        if (recipe.style == Style::Twang)
          Pluck(b, t, f, len, 0.3f, rng, 0.8f);
        else
          Square(b, t, f, len, leadAmp, 1800);
      }
    }
  }
  if (recipe.style == Style::Wave) Echo(b.samples(), beat * 0.75f, 0.35f, 0.5f);
  if (recipe.style == Style::Shuffle) Echo(b.samples(), 0.09f, 0.25f, 0.3f);
  return Clip(recipe.name, b, 0.8f);
}

std::vector<StationClips> MakeStations() {
  const std::vector<std::pair<const char*, std::vector<TrackRecipe>>> stations = {
      {"88.1 Dune FM",
       {
           {"Dune FM - Long Way West",
            Style::Twang,
            100,
            43,
            false,
            {{0, 0}, {7, 0}, {9, 1}, {5, 0}, {0, 0}, {7, 0}, {5, 0}, {5, 0}},
            11},
           {"Dune FM - Dust Devil",
            Style::Twang,
            116,
            38,
            false,
            {{0, 0},
             {5, 0},
             {7, 0},
             {0, 0},
             {9, 1},
             {5, 0},
             {7, 0},
             {7, 0},
             {0, 0},
             {5, 0},
             {7, 0},
             {0, 0}},
            12},
           {"Dune FM - Tumbleweed",
            Style::Twang,
            92,
            40,
            true,
            {{0, 1}, {8, 0}, {3, 0}, {10, 0}, {0, 1}, {8, 0}, {10, 0}, {10, 0}},
            13},
       }},
      {"94.7 Mirage Wave",
       {
           {"Mirage Wave - Heat Haze",
            Style::Wave,
            108,
            45,
            true,
            {{0, 1}, {8, 0}, {3, 0}, {10, 0}, {0, 1}, {8, 0}, {3, 0}, {10, 0}},
            21},
           {"Mirage Wave - Neon Mesa",
            Style::Wave,
            120,
            42,
            true,
            {{0, 1},
             {5, 1},
             {8, 0},
             {7, 0},
             {0, 1},
             {5, 1},
             {10, 0},
             {7, 0},
             {0, 1},
             {5, 1},
             {8, 0},
             {7, 0}},
            22},
           {"Mirage Wave - Night Drive",
            Style::Wave,
            96,
            38,
            true,
            {{0, 1}, {10, 0}, {8, 0}, {10, 0}, {0, 1}, {10, 0}, {3, 0}, {7, 0}},
            23},
       }},
      {"101.3 Blue Mesa",
       {
           {"Blue Mesa - Gas Station Blues",
            Style::Shuffle,
            104,
            45,
            false,
            {{0, 2},
             {0, 2},
             {0, 2},
             {0, 2},
             {5, 2},
             {5, 2},
             {0, 2},
             {0, 2},
             {7, 2},
             {5, 2},
             {0, 2},
             {7, 2}},
            31},
           {"Blue Mesa - Cactus Shuffle",
            Style::Shuffle,
            112,
            40,
            false,
            {{0, 2},
             {5, 2},
             {0, 2},
             {0, 2},
             {5, 2},
             {5, 2},
             {0, 2},
             {0, 2},
             {7, 2},
             {5, 2},
             {0, 2},
             {7, 2}},
            32},
       }},
  };
  std::vector<StationClips> out;
  for (const auto& [name, tracks] : stations) {
    StationClips s;
    s.name = name;
    for (const TrackRecipe& t : tracks) s.tracks.push_back(RenderTrack(t));
    out.push_back(std::move(s));
  }
  return out;
}

// --- radio noise ---

// Hiss with crackle, filtered round the ring so the loop point has no click.
AudioClipRef MakeStatic() {
  const size_t n = static_cast<size_t>(At(3.0f));
  Noise rng(0x57A71C);
  std::vector<float> white(n);
  for (float& v : white) v = rng.Bipolar();
  for (size_t k = 0; k < 90; ++k) {  // crackle: sparse pops
    size_t at = rng.Next() % n;
    float a = 0.6f + 0.8f * rng.Unit();
    for (size_t j = 0; j < 30; ++j) white[(at + j) % n] += a * std::exp(-0.25f * j) * rng.Bipolar();
  }
  Buffer b(n, true);
  float lp = 0, hp = 0;
  const float a = LowPassCoef(3500), h = LowPassCoef(250);
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < n; ++i) {
      lp += a * (white[i] - lp);
      hp += h * (lp - hp);
      if (pass == 1) b.samples()[i] = lp - hp;
    }
  // A slow wobble, whole cycles over the loop.
  for (size_t i = 0; i < n; ++i)
    b.samples()[i] *= 0.8f + 0.2f * std::sin(kTwoPi * 2.0f * static_cast<float>(i) / n);
  return Clip("Radio Static", b, 0.7f);
}

// A whistle sweeping down and up through bursts of noise, as a dial is turned.
AudioClipRef MakeTuning() {
  const float len = 1.4f;
  Buffer b(static_cast<size_t>(At(len)), false);
  Noise rng(0x7E11);
  float ph = 0, lp = 0;
  const float a = LowPassCoef(2600);
  for (long i = 0; i < At(len); ++i) {
    float t = static_cast<float>(i) / kRate;
    float sweep = 1400 + 900 * std::sin(kTwoPi * 0.55f * t + 1.2f) + 180 * std::sin(kTwoPi * 7 * t);
    ph += kTwoPi * sweep / kRate;
    lp += a * (rng.Bipolar() - lp);
    float gate = 0.5f + 0.5f * std::sin(kTwoPi * 3.1f * t) * std::sin(kTwoPi * 1.3f * t + 0.4f);
    float env = std::min(1.0f, t / 0.05f) * std::min(1.0f, (len - t) / 0.2f);
    b.Add(i, env * (0.35f * std::sin(ph) * gate + 0.5f * lp * (1.2f - gate)));
  }
  return Clip("Radio Tuning", b, 0.75f);
}

// --- action sounds ---

AudioClipRef MakeDoor(bool open) {
  const float len = open ? 0.9f : 0.55f;
  Buffer b(static_cast<size_t>(At(len)), false);
  Noise rng(open ? 0xD001u : 0xD002u);
  if (open) {
    // A hinge creak: a buzzy tone whose pitch wanders, through a resonance.
    float ph = 0, lp = 0;
    const float a = LowPassCoef(1800);
    for (long i = 0; i < At(0.75f); ++i) {
      float t = static_cast<float>(i) / kRate;
      float f = 210 + 90 * std::sin(kTwoPi * 1.1f * t) + 25 * rng.Bipolar();
      ph += f / kRate;
      if (ph >= 1) ph -= 1;
      float x = ph < 0.15f ? 1.0f : -0.15f;  // narrow pulses: a scraping buzz
      lp += a * (x - lp);
      float env = std::min(1.0f, t / 0.08f) * std::max(0.0f, 1 - t / 0.75f);
      b.Add(At(0.08f) + i, lp * env * 0.6f);
    }
  } else {
    // A thud of the door on its frame.
    for (long i = 0; i < At(0.4f); ++i) {
      float t = static_cast<float>(i) / kRate;
      float x = std::sin(kTwoPi * (70 + 40 * std::exp(-t * 20)) * t) * std::exp(-t * 12);
      b.Add(i, x * 0.9f);
    }
    Snare(b, 0, 0.3f, rng, 40);
  }
  // The latch.
  const float latchAt = open ? 0.02f : 0.06f;
  for (long i = 0; i < At(0.03f); ++i) {
    float t = static_cast<float>(i) / kRate;
    b.Add(At(latchAt) + i,
          (0.5f * rng.Bipolar() + std::sin(kTwoPi * 2400 * t)) * 0.4f * std::exp(-t * 180));
  }
  return Clip(open ? "Door Open" : "Door Close", b, 0.8f);
}

AudioClipRef MakePickUp() {
  const float len = 0.3f;
  Buffer b(static_cast<size_t>(At(len)), false);
  Noise rng(0x91C0);
  float lp = 0;
  const float a = LowPassCoef(4000);
  for (long i = 0; i < At(len); ++i) {
    float t = static_cast<float>(i) / kRate;
    lp += a * (rng.Bipolar() - lp);
    float rustle = lp * std::exp(-t * 22) * 0.5f;
    float knock = std::sin(kTwoPi * (320 + 200 * std::exp(-t * 40)) * t) * std::exp(-t * 30);
    b.Add(i, rustle + 0.6f * knock);
  }
  return Clip("Pick Up", b, 0.7f);
}

// Liquid: bubbles, short rising sine chirps at random moments over a bed of splash noise.
AudioClipRef MakeLiquid(const char* name, float len, float bubblesPerSecond, float pitch,
                        std::uint32_t seed) {
  Buffer b(static_cast<size_t>(At(len)), false);
  Noise rng(seed);
  float lp = 0;
  const float a = LowPassCoef(1200);
  for (long i = 0; i < At(len); ++i) {
    float t = static_cast<float>(i) / kRate;
    lp += a * (rng.Bipolar() - lp);
    float env = std::min(1.0f, t / 0.1f) * std::min(1.0f, (len - t) / 0.25f);
    b.Add(i, lp * 0.35f * env);
  }
  const int count = static_cast<int>(bubblesPerSecond * len);
  for (int k = 0; k < count; ++k) {
    float at = rng.Unit() * (len - 0.1f);
    float f0 = pitch * (0.7f + 0.6f * rng.Unit());
    float amp = 0.2f + 0.3f * rng.Unit();
    for (long i = 0; i < At(0.06f); ++i) {
      float t = static_cast<float>(i) / kRate;
      float f = f0 * (1 + 6 * t);  // a bubble's pitch rises as it closes
      b.Add(At(at) + i, amp * std::sin(kTwoPi * f * t) * std::exp(-t * 45));
    }
  }
  return Clip(name, b, 0.7f);
}

AudioClipRef MakeDrink() {
  const float len = 1.5f;
  Buffer b(static_cast<size_t>(At(len)), false);
  for (int g = 0; g < 3; ++g) {
    float at = 0.1f + g * 0.45f;
    for (long i = 0; i < At(0.22f); ++i) {
      float t = static_cast<float>(i) / kRate;
      float f = 140 + 260 * t;  // a gulp: a low tone sliding up
      float env = std::sin(kPi * t / 0.22f);
      b.Add(At(at) + i, std::sin(kTwoPi * f * t) * env * 0.8f);
    }
  }
  return Clip("Drink Water", b, 0.7f);
}

AudioClipRef MakeEat() {
  const float len = 1.6f;
  Buffer b(static_cast<size_t>(At(len)), false);
  Noise rng(0xEA75);
  // The ring pull, then a hiss of air.
  for (long i = 0; i < At(0.25f); ++i) {
    float t = static_cast<float>(i) / kRate;
    b.Add(i, (std::sin(kTwoPi * 3100 * t) * std::exp(-t * 90) +
              0.3f * rng.Bipolar() * std::exp(-t * 14)) *
                 0.7f);
  }
  // Chewing: soft crunchy bursts.
  for (int c = 0; c < 5; ++c) {
    float at = 0.45f + c * 0.22f;
    float lp = 0;
    for (long i = 0; i < At(0.12f); ++i) {
      float t = static_cast<float>(i) / kRate;
      lp += 0.3f * (rng.Bipolar() - lp);
      b.Add(At(at) + i, lp * std::sin(kPi * t / 0.12f) * 0.8f);
    }
  }
  return Clip("Eat Cans", b, 0.7f);
}

AudioClipRef MakeBandage() {
  const float len = 1.2f;
  Buffer b(static_cast<size_t>(At(len)), false);
  Noise rng(0xBA4D);
  float hp = 0;
  for (long i = 0; i < At(len); ++i) {
    float t = static_cast<float>(i) / kRate;
    float w = rng.Bipolar();
    float x = w - hp;  // bright, papery noise
    hp = w;
    // A tear, then rustling wraps.
    float tear = t < 0.35f ? std::min(1.0f, t / 0.02f) * (0.6f + 0.4f * rng.Unit()) : 0.0f;
    float wraps = t >= 0.4f ? 0.35f * (0.5f + 0.5f * std::sin(kTwoPi * 3 * t)) : 0.0f;
    b.Add(i, x * (tear + wraps) * std::min(1.0f, (len - t) / 0.1f));
  }
  return Clip("Bandage", b, 0.6f);
}

GameSounds MakeGameSounds() {
  GameSounds g;
  g.stations = MakeStations();
  g.tuning = MakeTuning();
  g.staticLoop = MakeStatic();
  g.doorOpen = MakeDoor(true);
  g.doorClose = MakeDoor(false);
  g.pickUp = MakePickUp();
  g.refuel = MakeLiquid("Refuel", 2.0f, 26, 520, 0xF0E1);
  g.fillOil = MakeLiquid("Fill Oil", 2.0f, 9, 260, 0x011);
  g.drinkWater = MakeDrink();
  g.eatCans = MakeEat();
  g.bandage = MakeBandage();
  return g;
}

}  // namespace

const GameSounds& GetGameSounds() {
  static const GameSounds sounds = MakeGameSounds();
  return sounds;
}

}  // namespace mm::sounds
