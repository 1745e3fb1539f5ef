/*
 * Finishes synthesised sound held as float samples: adds an echo that wraps round the buffer's
 * end, takes out the DC offset and sets the peak. MasteredClip bends the samples through Master's
 * curve, while NormalizedClip only shifts and scales them, so the waveform keeps its shape.
 */
#include "engine/services/audio/Synth.h"

#include <utility>

namespace mm::synth {

using platform::AudioClip;
using platform::AudioClipRef;

void Echo(std::vector<float>& s, float delaySeconds, float feedback, float mix) {
  const size_t n = s.size();
  const size_t d = static_cast<size_t>(At(delaySeconds));
  if (n == 0 || d == 0 || d >= n) return;
  std::vector<float> wet(n, 0.0f);
  for (int pass = 0; pass < 3; ++pass)
    for (size_t i = 0; i < n; ++i) {
      // Adding n before taking d away keeps the unsigned index from underflowing: with n 10 and d
      // 4, i 1 reads 7.
      size_t j = (i + n - d) % n;
      wet[i] = feedback * (s[j] + wet[j]);
    }
  for (size_t i = 0; i < n; ++i) s[i] += mix * wet[i];
}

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
  // The loudest sample becomes tanh(1.4) / tanh(1.4) and so lands on plus or minus peakWanted,
  // while quieter ones are lifted relative to it.
  for (float& v : s) v = std::tanh(drive * v / peak) / norm * peakWanted;
}

AudioClipRef MasteredClip(std::string name, SynthBuffer& b, float peak) {
  Master(b.samples(), peak);
  return AudioClip::FromSamples(std::move(name), std::move(b.samples()), 1, kSampleRate);
}

AudioClipRef NormalizedClip(std::string name, std::vector<float> s, float peak) {
  double mean = 0;
  for (float v : s) mean += v;
  mean /= static_cast<double>(std::max<size_t>(1, s.size()));
  float top = 0;
  for (float& v : s) {
    v -= static_cast<float>(mean);
    top = std::max(top, std::fabs(v));
  }
  if (top > 0)
    for (float& v : s) v = v / top * peak;
  return AudioClip::FromSamples(std::move(name), std::move(s), 1, kSampleRate);
}

}  // namespace mm::synth
