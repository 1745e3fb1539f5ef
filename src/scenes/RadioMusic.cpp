// Each track is rendered into a ring the length of the track, so tails that run past the
// end sound at its start and every track loops without a seam.
#include "scenes/RadioMusic.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/services/audio/Synth.h"
#include "engine/services/audio/SynthBuffer.h"
#include "engine/services/audio/SynthNoise.h"
#include "engine/services/audio/SynthVoices.h"

namespace mm::sounds {

namespace {

using platform::AudioClipRef;
using synth::At;
using synth::Bass;
using synth::Echo;
using synth::Hat;
using synth::Kick;
using synth::MasteredClip;
using synth::MidiHz;
using synth::Organ;
using synth::Pluck;
using synth::Saw;
using synth::Snare;
using synth::Square;
using synth::SynthBuffer;
using Noise = synth::SynthNoise;

// Drums, bass and chords each switch on the style with no default case, so a new style needs a
// case in all three or that part stays silent.
enum class Style { Twang, Wave, Shuffle };

// In a key with tonic 43, {9, 1} is a minor chord on 52, sounding 52, 55 and 59.
struct Chord {
  int offset;   // semitones above the key's tonic
  int quality;  // 0 major, 1 minor, 2 dominant seventh
};

// The station table fills this by position, so the field order here must match the table's.
struct TrackRecipe {
  const char* name;
  Style style;
  float bpm;
  int tonic;  // MIDI note of the key's tonic in the bass octave
  bool minor;
  std::vector<Chord> bars;  // one chord per bar
  // Starts the generator that picks the motifs and is then handed to the voices, so changing it
  // changes the tune.
  std::uint32_t seed;
};

// Semitones above the chord's root. There are at least three entries, which the strummed voicing
// relies on; a dominant seventh has four, so code that cycles through the tones must use the size.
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
  // Both scales have five notes, so a degree of 5 is the tonic one octave up.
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
    // Steps on a beat are likelier to start a note: with density 4, 7 chances in 10 against 4 in
    // 10 elsewhere. They may also last up to three eighths instead of two.
    bool strong = step % 4 == 0;
    if (rng.Next() % 10 < static_cast<unsigned>(strong ? density + 3 : density)) {
      int len = 1 + static_cast<int>(rng.Next() % (strong ? 3 : 2));
      // Keeps the last note inside the 16 steps: one starting at step 15 is cut to a single
      // eighth.
      len = std::min(len, 16 - step);
      m.push_back({step, len, degree});
      int move = static_cast<int>(rng.Next() % 5) - 2;
      // The tune moves at most two degrees per note and stays within 0 to 8, so it never asks for
      // a negative scale index.
      degree = std::clamp(degree + move, 0, 8);
      step += len;
    } else {
      ++step;
    }
  }
  // Guarantees at least one note, so a phrase can't be empty when every draw fails.
  if (m.empty()) m.push_back({0, 4, 2});
  return m;
}

// Adds the drums, bass, chords and lead bar by bar into one buffer, then applies the echo and
// masters the result. The order of calls that draw from the generator is part of the tune: an
// extra draw before the motifs gives different melodies for the same seed.
AudioClipRef RenderTrack(const TrackRecipe& recipe) {
  const float beat = 60.0f / recipe.bpm;
  const float bar = 4 * beat;
  const int bars = static_cast<int>(recipe.bars.size());
  // At 100 bpm a beat is 0.6 s and a bar 2.4 s, so eight bars make a loop of 19.2 s.
  SynthBuffer b(static_cast<size_t>(At(bar * bars)), true);
  Noise rng(recipe.seed);
  const std::vector<int> scale = Scale(recipe.minor);
  // Splits a degree into octave and scale index, two octaves above the bass. With tonic 45 in
  // minor, degree 6 is octave 1, index 1: 45 + 24 + 12 + 3 = 84.
  auto scaleNote = [&](int degree) {
    int oct = degree / static_cast<int>(scale.size());
    int idx = degree % static_cast<int>(scale.size());
    return recipe.tonic + 24 + 12 * oct + scale[static_cast<size_t>(idx)];
  };
  // Swing: the second eighth of each beat comes late in the shuffle.
  const float swing = recipe.style == Style::Shuffle ? 2.0f / 3.0f : 0.5f;
  // Start time in seconds of eighth e (0 to 7) of a bar. Only odd eighths swing: at 112 bpm they
  // come about 0.36 s after the beat in the shuffle, where straight time gives 0.27 s.
  auto eighth = [&](int barIndex, int e) {
    int beatIndex = e / 2;
    return barIndex * bar + beatIndex * beat + (e % 2 ? swing * beat : 0.0f);
  };

  // Both motifs are drawn for the shuffle too, although it plays no lead; the draws still advance
  // the generator that its drums use.
  const std::vector<MotifNote> motifA = MakeMotif(rng, recipe.style == Style::Wave ? 5 : 4);
  const std::vector<MotifNote> motifB = MakeMotif(rng, 4);
  // Zero switches the lead off. Above zero it is the level of the square lead only, as the plucked
  // one sets its own.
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
          // Kick on beats one and three, with an extra one just after beat three in every second
          // bar.
          if (e == 0 || e == 4 || (e == 5 && i % 2 == 1)) Kick(b, t, 0.9f, rng);
          if (e == 2 || e == 6) Snare(b, t, 0.55f, rng);
          Hat(b, t, e % 2 ? 0.35f : 0.5f, rng);
          break;
        case Style::Wave:
          if (e % 2 == 0) Kick(b, t, 0.95f, rng);
          if (e == 2 || e == 6) Snare(b, t, 0.6f, rng, 10);
          // A sixteenth after each eighth, which fills the gaps between the eighths.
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
        // Root, fifth, octave, fifth, one to a beat.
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
        // Root, fifth, octave, then the third and fifth above it, from low to high.
        const std::vector<int> voicing = {0, tones[2], 12, 12 + tones[1], 12 + tones[2]};
        for (int k = 0; k < 6; ++k) {
          int e = strums[k];
          bool down = e % 2 == 0;
          float t = eighth(i, e);
          // Each strum rings until the next one.
          float ring = (strums[k + 1] - e) * beat * 0.5f;
          for (size_t s = 0; s < voicing.size(); ++s) {
            // An up-strum runs through the strings from high to low. Each string starts 11 ms
            // after the one before, so the fifth comes 44 ms late.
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
          // Cycles through the chord and jumps an octave at the half bar: with tones 0, 3, 7, step
          // 7 plays 3 and step 8 plays 7 + 12 = 19.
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
      // A phrase starts on every even bar and lasts two. Twelve bars run through phrases 0, 1, 2,
      // 3, 0, 1.
      int phrase = (i / 2) % 4;
      const std::vector<MotifNote>& m = phrase == 2 ? motifB : motifA;
      for (const MotifNote& n : m) {
        int bi = i + n.step / 8;
        // The motif's second half belongs to the next bar, which doesn't exist after the last bar
        // of an odd count. Notes are in step order, so the rest can be dropped as well.
        if (bi >= bars) break;
        // The second phrase varies its ending by lifting notes from step 12 on by one degree, to 9
        // at most.
        int degree = n.degree + (phrase == 1 && n.step >= 12 ? 1 : 0);
        float t = eighth(bi, n.step % 8);
        // Sounds for nine tenths of the written length, leaving a small gap before the next note.
        float len = n.length * beat * 0.5f * 0.9f;
        float f = MidiHz(static_cast<float>(scaleNote(degree)));
        if (recipe.style == Style::Twang)
          Pluck(b, t, f, len, 0.3f, rng, 0.8f);
        else
          Square(b, t, f, len, leadAmp, 1800);
      }
    }
  }
  // The echo runs over the finished mix, three sixteenths behind it, so it stays in time at any
  // tempo.
  if (recipe.style == Style::Wave) Echo(b.samples(), beat * 0.75f, 0.35f, 0.5f);
  if (recipe.style == Style::Shuffle) Echo(b.samples(), 0.09f, 0.25f, 0.3f);
  return MasteredClip(recipe.name, b, 0.8f);
}

}  // namespace

// Renders every track before returning and keeps no copy, so a second call does all the work
// again. Stations and tracks come out in table order.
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

}  // namespace mm::sounds
