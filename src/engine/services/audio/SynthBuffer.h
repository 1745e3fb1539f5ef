#pragma once
// A mono buffer the synthesiser mixes into; in ring mode writes wrap around its end, so a
// loop's tails sound at its start and it repeats without a seam.
#include <cstddef>
#include <vector>

namespace mm::synth {

class SynthBuffer {
 public:
  SynthBuffer(size_t frames, bool ring) : s_(frames, 0.0f), ring_(ring) {}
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

}  // namespace mm::synth
