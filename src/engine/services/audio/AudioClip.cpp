// Clips: made in code, or read from and written to WAV files by a small reader of our own.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/Math.h"
#include "platform/Audio.h"

namespace mm::platform {

namespace {

// Returning false lets a caller report and leave in one statement; a null error pointer drops the
// message.
bool Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

std::uint32_t U32(const unsigned char* p) {
  // The top byte is widened to unsigned before the shift, because 0x80 and above would not fit a
  // signed int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Low byte first, as WAV stores numbers, whatever the host's byte order: 44100, or 0xAC44, becomes
// 44 AC 00 00.
void Put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put16(std::string& s, std::uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}

// One sample of `bits` bits at p, as -1..1.
float Sample(const unsigned char* p, int bits, bool isFloat) {
  if (isFloat) {
    if (bits == 32) {
      std::uint32_t u = U32(p);
      float f;
      std::memcpy(&f, &u, 4);
      // A NaN or infinity would spread through everything it is mixed with, so it becomes silence.
      return std::isfinite(f) ? f : 0.0f;
    }
    std::uint64_t u = U32(p) | (static_cast<std::uint64_t>(U32(p + 4)) << 32);
    double d;
    std::memcpy(&d, &u, 8);
    return std::isfinite(d) ? static_cast<float>(d) : 0.0f;
  }
  switch (bits) {
    case 8:
      // 8-bit WAV samples are unsigned with silence at 128, so 0 maps to -1 and 255 to about
      // 0.992. The wider integer sizes are signed.
      return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16:
      return static_cast<std::int16_t>(U16(p)) / 32768.0f;
    case 24: {
      // The three bytes go into the top of the word so that the shift back down extends the sign:
      // FF FF FF becomes -256, then -1.
      std::int32_t v = (p[0] << 8) | (p[1] << 16) | (static_cast<std::uint32_t>(p[2]) << 24);
      return static_cast<float>(v >> 8) / 8388608.0f;
    }
    default:
      return static_cast<float>(static_cast<std::int32_t>(U32(p))) / 2147483648.0f;
  }
}

AudioClipRef None(std::string* error, std::string why) {
  Fail(error, std::move(why));
  return nullptr;
}

}  // namespace

AudioClipRef AudioClip::FromSamples(std::string name, std::vector<float> samples, int channels,
                                    int sampleRate) {
  auto c = std::make_shared<AudioClip>();
  c->name = std::move(name);
  // Any count other than 2 is taken as mono; the samples are not mixed down, so the caller must
  // supply data in that layout.
  c->channels = channels == 2 ? 2 : 1;
  c->sampleRate = sampleRate > 0 ? sampleRate : 48000;
  // Drops an incomplete last frame, so five stereo samples become four and indexing by frame stays
  // within the vector.
  samples.resize(samples.size() - samples.size() % c->channels);
  for (float& s : samples)
    if (!std::isfinite(s)) s = 0;
  c->samples = std::move(samples);
  return c;
}

AudioClipRef AudioClip::Tone(std::string name, float frequency, float seconds, float amplitude,
                             int sampleRate) {
  if (sampleRate <= 0) sampleRate = 48000;
  // Rounded to whole frames: half a second at 48000 gives 24000. A duration of zero or less gives
  // an empty clip.
  const int n = seconds > 0 ? static_cast<int>(std::lround(seconds * sampleRate)) : 0;
  std::vector<float> s(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    s[i] = amplitude * std::sin(2 * kPi * frequency * static_cast<float>(i) / sampleRate);
  return FromSamples(std::move(name), std::move(s), 1, sampleRate);
}

AudioClipRef AudioClip::LoadWav(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return None(error, "cannot open " + path);
  std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
  if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 ||
      std::memcmp(d.data() + 8, "WAVE", 4) != 0)
    return None(error, path + " is not a WAV file");

  int format = 0, channels = 0, rate = 0, bits = 0;
  bool haveFmt = false;
  const unsigned char* data = nullptr;
  size_t dataSize = 0;
  size_t at = 12;
  // Walks the chunks, each an 8-byte header and a body, in whatever order they come. Unknown ones
  // are skipped by their size.
  while (at + 8 <= d.size()) {
    const unsigned char* h = d.data() + at;
    size_t size = U32(h + 4);
    size_t body = at + 8;
    size_t avail = d.size() - body;
    if (std::memcmp(h, "fmt ", 4) == 0) {
      // The fields read below reach 16 bytes into the body, so a shorter or cut-off format chunk
      // is refused before they are touched.
      if (size < 16 || size > avail) return None(error, path + ": broken format chunk");
      format = U16(h + 8);
      channels = U16(h + 10);
      rate = static_cast<int>(U32(h + 12));
      bits = U16(h + 22);
      // The sub-format starts 24 bytes into the body, which the size test of 40 covers.
      if (format == 0xFFFE && size >= 40) format = U16(h + 32);  // extensible: sub-format
      haveFmt = true;
    } else if (std::memcmp(h, "data", 4) == 0) {
      data = d.data() + body;
      dataSize = size <= avail ? size : avail;  // a cut-off file keeps what it has
    }
    if (size > avail) break;
    // Chunks are padded to an even length that their size leaves out, so a body of 5 bytes moves
    // the walk on by 6.
    at = body + size + (size & 1);
  }
  if (!haveFmt || !data) return None(error, path + ": no format or data chunk");
  const bool isFloat = format == 3;
  if (format != 1 && format != 3) return None(error, path + ": compressed WAV is not supported");
  // Requiring at least one channel also keeps the frame size below from being zero, which the
  // division relies on.
  if (channels < 1 || channels > 16 || rate < 1000 || rate > 384000)
    return None(error, path + ": unsupported channels or sample rate");
  if (isFloat ? (bits != 32 && bits != 64) : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
    return None(error, path + ": unsupported sample size");

  const size_t bytes = static_cast<size_t>(bits / 8);
  const size_t frame = bytes * channels;
  // Whole frames only; trailing bytes of a partial frame are ignored.
  const size_t frames = dataSize / frame;
  const int outCh = channels == 1 ? 1 : 2;  // more channels: the first two
  std::vector<float> s;
  s.reserve(frames * outCh);
  for (size_t f = 0; f < frames; ++f) {
    const unsigned char* p = data + f * frame;
    for (int c = 0; c < outCh; ++c) s.push_back(Sample(p + c * bytes, bits, isFloat));
  }
  // The clip takes the file's name without directory or extension: sfx/hit.wav becomes hit.
  std::string name = path;
  if (auto slash = name.find_last_of('/'); slash != std::string::npos)
    name = name.substr(slash + 1);
  if (auto dot = name.find_last_of('.'); dot != std::string::npos) name = name.substr(0, dot);
  return FromSamples(std::move(name), std::move(s), outCh, rate);
}

// Writes 16-bit integer samples behind a 44-byte header, building the whole file in memory first.
bool AudioClip::SaveWav(const AudioClip& clip, const std::string& path, std::string* error) {
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(clip.frames()) * clip.channels * 2;
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  // The RIFF size leaves out its own first 8 bytes, so the 44-byte header counts as 36.
  Put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, static_cast<std::uint16_t>(clip.channels));
  Put32(out, static_cast<std::uint32_t>(clip.sampleRate));
  Put32(out, static_cast<std::uint32_t>(clip.sampleRate * clip.channels * 2));
  Put16(out, static_cast<std::uint16_t>(clip.channels * 2));
  Put16(out, 16);
  out += "data";
  Put32(out, dataBytes);
  for (size_t i = 0; i < static_cast<size_t>(clip.frames()) * clip.channels; ++i) {
    float v = clip.samples[i] < -1 ? -1 : (clip.samples[i] > 1 ? 1 : clip.samples[i]);
    // Scaling by 32767 keeps +1 within 16 bits. LoadWav divides by 32768, so a full-scale sample
    // comes back as about 0.99997.
    Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767))));
  }
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return Fail(error, "cannot write " + path);
  f.write(out.data(), static_cast<std::streamsize>(out.size()));
  // Closing before the test flushes buffered data, so a late write error such as a full disk is
  // reported too.
  f.close();
  if (!f) return Fail(error, "cannot write " + path);
  return true;
}

}  // namespace mm::platform
