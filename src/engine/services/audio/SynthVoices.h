#pragma once
// The synthesiser's voices: each mixes one note or hit into a buffer at `start` seconds
// (strings, saws, square lead, organ, bass and three drums).
#include "engine/services/audio/SynthBuffer.h"
#include "engine/services/audio/SynthNoise.h"

namespace mm::synth {

// A plucked string (Karplus-Strong with a fractional-delay all-pass for tuning).
void Pluck(SynthBuffer& b, float start, float freq, float length, float amp, SynthNoise& rng,
           float brightness = 0.5f);
// Two detuned band-limited saws through a low-pass: pads and synth bass.
void Saw(SynthBuffer& b, float start, float freq, float length, float amp, float cutoff,
         float attack, float release, float detuneCents = 7);
// A square lead with a little vibrato.
void Square(SynthBuffer& b, float start, float freq, float length, float amp, float cutoff);
// A drawbar organ: a few sine harmonics with a slow tremolo.
void Organ(SynthBuffer& b, float start, float freq, float length, float amp);
// A round electric bass: sine with a touch of second harmonic, gently saturated.
void Bass(SynthBuffer& b, float start, float freq, float length, float amp);
// A kick drum: a sine falling in pitch with a click of noise.
void Kick(SynthBuffer& b, float start, float amp, SynthNoise& rng);
// A snare: noise and a short tone, dying at `decay` per second.
void Snare(SynthBuffer& b, float start, float amp, SynthNoise& rng, float decay = 18);
// A hi-hat: differenced noise, closed or open.
void Hat(SynthBuffer& b, float start, float amp, SynthNoise& rng, bool open = false);

}  // namespace mm::synth
