/*
 * Checks the audio mixer and its sources without a sound card: game frames render sound into the
 * mixer's queue, and the tests take it out with Mix as a card would. Source state such as play
 * position and one-shot count follows the rendered game time, so most tests only run frames and
 * read it back. Others look at the samples themselves, interleaved left and right, or at the order
 * in which the queue hands them out. The last tests leave the mixer aside and check WAV files
 * written to a temporary folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/services/audio/AudioMixer.h"
#include "platform/Audio.h"
#include "platform/AudioStream.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

using platform::AudioClip;
using platform::AudioClipRef;
using platform::AudioSource;

// Run rounds its seconds to the nearest whole number of these frames, so 1.3 s is 65 frames, and a
// float quotient just under 65 loses none.
constexpr float kDt = 0.02f;  // a frame of whole 48 kHz samples (960)

class AudioTest : public ::testing::Test {
 protected:
  // The reference is bound to the mixer that the install call returns, so t must be declared
  // before mixer: members are initialised in the order of their declaration.
  AudioTest() : mixer(InstallAudio(t.engine)) {}
  Engine& e() { return t.engine; }
  AudioSource& Source(const char* name = "Radio") {
    return e().CreateObject(name).AddComponent<AudioSource>();
  }
  // Seconds of frames.
  void Run(float seconds) { e().RunFrames(static_cast<int>(std::lround(seconds / kDt)), kDt); }
  int CountEvents(AudioEvent::Kind k) const {
    int n = 0;
    for (auto& ev : mixer.events()) n += ev.kind == k;
    return n;
  }
  test::TestEngine t;
  AudioMixer& mixer;
};

TEST_F(AudioTest, SourceAddedAtRunTimeHasDefaults) {
  AudioSource& s = Source();
  EXPECT_EQ(s.clip, nullptr);
  EXPECT_FLOAT_EQ(s.volume, 1);
  EXPECT_FALSE(s.loop);
  EXPECT_FALSE(s.spatial);
  EXPECT_FALSE(s.isPlaying());
  s.Play();  // no clip: silent
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, PlayPositionAdvancesWithGameTimeAndCanBeSet) {
  AudioSource& s = Source();
  s.clip = AudioClip::Tone("track", 440, 10);
  s.Play();
  Run(1);
  EXPECT_NEAR(s.time(), 1.0f, 1e-3);
  s.SetTime(6.5f);
  EXPECT_NEAR(s.time(), 6.5f, 1e-4);
  Run(0.5f);
  EXPECT_NEAR(s.time(), 7.0f, 1e-3);
  // No frame runs between this jump to the very end and the next Play, so the source has not yet
  // had a chance to stop by itself.
  s.SetTime(99);  // clamped to the clip
  EXPECT_NEAR(s.time(), 10.0f, 1e-4);
  s.Play();  // from the beginning again
  EXPECT_FLOAT_EQ(s.time(), 0);
}

TEST_F(AudioTest, ResamplesClipsOfOtherRatesInTime) {
  AudioSource& s = Source();
  // The position is in seconds of the clip, not in output samples: 1.5 s are 72000 frames at 48
  // kHz but only 33075 samples of this clip.
  s.clip = AudioClip::Tone("low", 220, 4, 0.5f, 22050);
  s.Play();
  Run(1.5f);
  EXPECT_NEAR(s.time(), 1.5f, 1e-3);
}

TEST_F(AudioTest, NonLoopingSourceStopsAtClipEnd) {
  AudioSource& s = Source();
  s.clip = AudioClip::Tone("tune", 440, 0.5f);
  s.Play();
  // The clip is 25 frames long. After 24 it still plays, and the 25th ends it, puts the position
  // back to 0 and records one End event.
  Run(0.48f);
  EXPECT_TRUE(s.isPlaying());
  Run(0.02f);  // the frame that reaches the end
  EXPECT_FALSE(s.isPlaying());
  EXPECT_FLOAT_EQ(s.time(), 0);
  EXPECT_EQ(CountEvents(AudioEvent::Kind::End), 1);
  Run(1);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, LoopingSourceWrapsAndKeepsPlaying) {
  AudioSource& s = Source();
  s.clip = AudioClip::Tone("noise", 440, 0.5f);
  s.loop = true;
  s.Play();
  // 1.3 s into a clip of 0.5 s is two full rounds and 0.3 s. Wrapping round is not an end, so no
  // End event may appear.
  Run(1.3f);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.3f, 1e-3);
  EXPECT_EQ(CountEvents(AudioEvent::Kind::End), 0);
}

TEST_F(AudioTest, OneShotsOverlapAndLeaveTheClipAlone) {
  AudioSource& s = Source("Tuning");
  AudioClipRef music = AudioClip::Tone("music", 440, 10);
  AudioClipRef tune = AudioClip::Tone("tune", 880, 1);
  s.clip = music;
  s.Play();
  Run(0.2f);
  // This one sounds from 0.2 s to 1.2 s and the second from 0.6 s to 1.6 s, which gives the counts
  // 2, 1 and 0 checked below.
  s.PlayOneShot(tune);
  Run(0.4f);
  s.PlayOneShot(tune);  // the first one still sounds
  EXPECT_EQ(s.oneShotCount(), 2);
  EXPECT_EQ(s.clip, music);
  EXPECT_NEAR(s.time(), 0.6f, 1e-3);
  Run(0.6f);  // first one-shot over at 1.2 s
  EXPECT_EQ(s.oneShotCount(), 1);
  Run(0.4f);
  EXPECT_EQ(s.oneShotCount(), 0);
  EXPECT_TRUE(s.isPlaying());  // the clip goes on
}

TEST_F(AudioTest, OneShotOnAStoppedSourceCountsAsPlayingUntilItEnds) {
  AudioSource& s = Source();
  s.PlayOneShot(AudioClip::Tone("click", 1000, 0.1f));
  EXPECT_TRUE(s.isPlaying());
  // isPlaying covers one-shots as well, while isPlayingClip asks about the source's own clip
  // alone.
  EXPECT_FALSE(s.isPlayingClip());
  Run(0.12f);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, StopEndsClipAndOneShots) {
  AudioSource& s = Source();
  s.clip = AudioClip::Tone("music", 440, 10);
  s.Play();
  s.PlayOneShot(AudioClip::Tone("tune", 880, 1));
  Run(0.2f);
  s.Stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(s.oneShotCount(), 0);
  EXPECT_FLOAT_EQ(s.time(), 0);
}

TEST_F(AudioTest, PausedGameHoldsEverySource) {
  AudioSource& s = Source();
  s.clip = AudioClip::Tone("music", 440, 10);
  s.Play();
  s.PlayOneShot(AudioClip::Tone("tune", 880, 0.5f));
  Run(0.3f);
  e().SetTimeScale(0);
  Run(5);
  EXPECT_NEAR(s.time(), 0.3f, 1e-3);
  // The one-shot has 0.2 s left of its 0.5 s. Had it run on during the pause, the count would be 0
  // here; it ends only in the 0.3 s after the game resumes.
  EXPECT_EQ(s.oneShotCount(), 1);
  EXPECT_FLOAT_EQ(mixer.lastPeak(), 0);
  e().SetTimeScale(1);
  Run(0.3f);
  EXPECT_NEAR(s.time(), 0.6f, 1e-3);
  EXPECT_EQ(s.oneShotCount(), 0);
}

TEST_F(AudioTest, DeactivatingTheObjectStopsTheSource) {
  AudioSource& s = Source();
  s.clip = AudioClip::Tone("music", 440, 10);
  s.Play();
  s.gameObject().SetActive(false);
  EXPECT_FALSE(s.isPlaying());
  s.Play();  // an inactive source cannot play
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, PlayOnAwakeStartsEachTimeTheObjectIsShown) {
  Template tmpl{"Hum", [](GameObject& root) {
                  auto& s = root.AddComponent<AudioSource>();
                  s.clip = AudioClip::Tone("hum", 220, 10);
                  // The flag is set after the component was added, so the start has to wait until
                  // the template has finished building. It still comes before Instantiate returns,
                  // with no frame in between.
                  s.playOnAwake = true;
                }};
  GameObject& o = e().Instantiate(tmpl, Vector3::zero(), Quaternion::identity());
  AudioSource& s = *o.GetComponent<AudioSource>();
  EXPECT_TRUE(s.isPlayingClip());
  Run(1);
  EXPECT_NEAR(s.time(), 1, 1e-3f);
  o.SetActive(false);
  EXPECT_FALSE(s.isPlaying());
  o.SetActive(true);
  EXPECT_TRUE(s.isPlayingClip());
  EXPECT_FLOAT_EQ(s.time(), 0);  // from the start again
}

TEST_F(AudioTest, MixerOutputCarriesAPlayingSineAndIsSilentAfterStop) {
  AudioSource& s = Source();
  s.clip = AudioClip::Tone("sine", 440, 5, 0.5f);
  s.Play();
  Run(0.1f);
  // Room for 4800 stereo frames, the 0.1 s just rendered. Mix counts in frames, so the buffer
  // holds twice that many floats.
  std::vector<float> out(4800 * 2);
  EXPECT_EQ(mixer.Mix(out.data(), 4800), 4800);
  float peak = 0;
  double sumL = 0, sumR = 0;
  for (size_t i = 0; i < out.size(); i += 2) {
    peak = std::max(peak, std::fabs(out[i]));
    sumL += std::fabs(out[i]);
    sumR += std::fabs(out[i + 1]);
  }
  EXPECT_NEAR(peak, 0.5f, 0.01f);
  EXPECT_NEAR(sumL, sumR, 1e-3);  // a mono clip sounds on both sides

  s.Stop();
  Run(0.1f);
  // Frames without any source playing are still rendered and queued, so Mix returns the full 4800
  // and not 0; the silence here is real output, not padding.
  EXPECT_EQ(mixer.Mix(out.data(), 4800), 4800);
  for (float v : out) ASSERT_EQ(v, 0.0f);
}

TEST_F(AudioTest, ListenerVolumeScalesOutputAndIsClamped) {
  AudioSource& s = Source();
  s.clip = AudioClip::Tone("sine", 440, 5, 0.5f);
  s.loop = true;
  s.Play();
  mixer.SetListenerVolume(0.5f);
  Run(0.1f);
  // The tone's amplitude of 0.5 times the volume of 0.5.
  EXPECT_NEAR(mixer.lastPeak(), 0.25f, 0.01f);
  mixer.SetListenerVolume(0);
  Run(0.1f);
  EXPECT_FLOAT_EQ(mixer.lastPeak(), 0);
  mixer.SetListenerVolume(3);
  EXPECT_FLOAT_EQ(mixer.listenerVolume(), 1);
  mixer.SetListenerVolume(-1);
  EXPECT_FLOAT_EQ(mixer.listenerVolume(), 0);
}

// The sound card's thread pulls while the game renders: every rendered frame comes out once,
// in order, and nothing more.
TEST_F(AudioTest, SoundCardThreadPullsWhatTheGameRendered) {
  // The game renders 2 s as fast as it can and may run far ahead of the card. With a queue shorter
  // than that, the oldest frames could be dropped and the sum at the end would fall short.
  mixer.SetMaxBufferedSeconds(10);
  AudioSource& s = Source();
  s.clip = AudioClip::Tone("ramp", 100, 5, 0.5f);
  s.loop = true;
  s.Play();
  std::atomic<bool> done{false};
  // Only the card's thread touches this until join, which makes its last value visible here, so it
  // need not be atomic.
  long long pulled = 0;
  std::thread card([&] {
    std::vector<float> buf(256 * 2);
    while (!done.load()) pulled += mixer.Mix(buf.data(), 256);
    // Mix returns just the frames it took from the queue, not the silence it adds, so pulls from
    // an empty queue count 0.
    pulled += mixer.Mix(buf.data(), 256);
  });
  Run(2);
  done = true;
  card.join();
  // One last pull takes at most 256 frames; what is still queued completes the sum.
  pulled += mixer.bufferedFrames();
  EXPECT_EQ(pulled, 2 * 48000);
}

// The sound card sees only the stream: what the game rendered, counted and pulled once.
TEST_F(AudioTest, OutputPullsThroughTheStream) {
  platform::AudioStream* stream = e().Get<platform::AudioStream>();
  // The cast compares the address of the same interface part, which need not be the address of the
  // mixer object itself.
  ASSERT_EQ(stream, static_cast<platform::AudioStream*>(&mixer));
  AudioSource& s = Source();
  s.clip = AudioClip::Tone("sine", 440, 5, 0.5f);
  s.Play();
  Run(0.1f);
  EXPECT_EQ(stream->bufferedFrames(), 4800);
  std::vector<float> out(3000 * platform::AudioStream::kChannels);
  EXPECT_EQ(stream->Mix(out.data(), 3000), 3000);
  EXPECT_EQ(stream->bufferedFrames(), 1800);
  EXPECT_GT(*std::max_element(out.begin(), out.end()), 0.4f);
  // 4800 rendered less 3000 taken leaves 1800. The other 1200 frames of the buffer are filled with
  // zeros, which the loop below checks from sample 3600 on.
  EXPECT_EQ(stream->Mix(out.data(), 3000), 1800);  // then silence to the end
  EXPECT_EQ(stream->bufferedFrames(), 0);
  for (size_t i = 1800 * 2; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f);
}

TEST_F(AudioTest, MixPadsWithSilenceWhenNothingIsQueued) {
  // Filled with ones, so that a sample Mix leaves untouched would show.
  std::vector<float> out(256, 1.0f);
  EXPECT_EQ(mixer.Mix(out.data(), 128), 0);
  for (float v : out) EXPECT_EQ(v, 0.0f);
}

// The queue is a ring: what the card takes is the newest frames, in order, across the
// ring's end, however the renders and the takes are cut.
TEST_F(AudioTest, TheQueueHandsOutTheNewestFramesInOrder) {
  mixer.SetMaxBufferedSeconds(0.01f);  // 480 frames
  std::vector<float> ramp(4000);
  // Each sample has a value of its own, so a value tells which frame it came from. They stay below
  // 0.5, and the clip has the mixer's own rate, so nothing is resampled.
  for (size_t k = 0; k < ramp.size(); ++k) ramp[k] = static_cast<float>(k) / 8000.0f;
  AudioSource& s = Source();
  s.clip = AudioClip::FromSamples("ramp", ramp, 1, platform::AudioStream::kSampleRate);
  s.Play();
  std::vector<float> out(2 * 2000);
  // Checks that the first frames in out are the clip's frames from firstFrame on, the same on both
  // sides. A failed ASSERT leaves only this lambda, not the test.
  auto expectFrames = [&](int taken, int firstFrame) {
    for (int k = 0; k < taken; ++k) {
      ASSERT_FLOAT_EQ(out[k * 2], ramp[firstFrame + k]) << "frame " << k;
      ASSERT_FLOAT_EQ(out[k * 2 + 1], ramp[firstFrame + k]);
    }
  };
  mixer.Render(300);
  ASSERT_EQ(mixer.Mix(out.data(), 100), 100);
  expectFrames(100, 0);
  // Frames 100 to 299 are left and 300 to 599 come in, 500 in all. The queue holds 480, so 100 to
  // 119 are lost and the next take starts at 120.
  mixer.Render(300);  // 200 + 300 queued: the 20 oldest make room
  ASSERT_EQ(mixer.Mix(out.data(), 2000), 480);
  expectFrames(480, 120);
  // This renders 600 to 1599, of which 1120 to 1599 stay.
  mixer.Render(1000);  // more than the queue holds: the newest 480
  ASSERT_EQ(mixer.Mix(out.data(), 300), 300);
  expectFrames(300, 1120);
  // 1420 to 1599 are still queued and 1600 to 1799 join them: 180 + 200 = 380 frames, none
  // dropped. The two checks below cover the older and the newer part.
  mixer.Render(200);  // wraps past the ring's end
  ASSERT_EQ(mixer.Mix(out.data(), 2000), 380);
  expectFrames(180, 1420);
  for (int k = 0; k < 200; ++k) ASSERT_FLOAT_EQ(out[(180 + k) * 2], ramp[1600 + k]);
}

TEST_F(AudioTest, SpatialSourceFadesWithDistanceAndPans) {
  e().CreateObject("Camera").AddComponent<platform::AudioListener>();
  AudioSource& s = Source();
  s.clip = AudioClip::Tone("engine", 440, 5, 0.5f);
  s.spatial = true;
  s.transform().SetPosition({10, 0, 0});  // to the right, 10 m away
  s.Play();
  std::vector<float> out(960 * 2);
  // Renders straight into the given buffer, so the result can be read without going through Mix.
  mixer.Render(960, out.data());
  float l = 0, r = 0;
  for (size_t i = 0; i < out.size(); i += 2) {
    l = std::max(l, std::fabs(out[i]));
    r = std::max(r, std::fabs(out[i + 1]));
  }
  EXPECT_NEAR(r, 0.05f, 0.005f);  // 1 m / 10 m of 0.5
  EXPECT_LT(l, 0.001f);
  s.transform().SetPosition({1000, 0, 0});  // beyond maxDistance
  mixer.Render(960, out.data());
  for (float v : out) ASSERT_EQ(v, 0.0f);
}

TEST_F(AudioTest, WavRoundTripKeepsSamplesRateAndChannels) {
  test::TempDir dir;
  std::vector<float> stereo;
  for (int i = 0; i < 2000; ++i) {
    // Left is a sine and right a constant, so swapped or mixed channels would show.
    stereo.push_back(std::sin(i * 0.05f) * 0.8f);
    stereo.push_back(-0.25f);
  }
  auto clip = AudioClip::FromSamples("pair", stereo, 2, 44100);
  std::string err;
  ASSERT_TRUE(AudioClip::SaveWav(*clip, dir.file("pair.wav"), &err)) << err;
  auto back = AudioClip::LoadWav(dir.file("pair.wav"), &err);
  ASSERT_NE(back, nullptr) << err;
  EXPECT_EQ(back->name, "pair");
  EXPECT_EQ(back->channels, 2);
  EXPECT_EQ(back->sampleRate, 44100);
  ASSERT_EQ(back->samples.size(), stereo.size());
  // The tolerance is two steps of a 16-bit sample, 2 / 32768.
  for (size_t i = 0; i < stereo.size(); ++i) ASSERT_NEAR(back->samples[i], stereo[i], 1.0 / 16384);
  // Length counts frames, not samples: 4000 samples in two channels are 2000 frames.
  EXPECT_NEAR(back->length(), 2000.0f / 44100, 1e-6);
}

// A float WAV written by hand, with an odd-sized chunk before the data that must be skipped.
TEST_F(AudioTest, LoadsFloatWavAndSkipsUnknownChunks) {
  test::TempDir dir;
  std::string f;
  // WAV numbers are little-endian, so the lowest byte goes first.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) f.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    f.push_back(static_cast<char>(v));
    f.push_back(static_cast<char>(v >> 8));
  };
  const float samples[3] = {0.5f, -1.0f, 0.25f};
  f += "RIFF";
  u32(0);  // size ignored
  f += "WAVEfmt ";
  u32(16);
  // Format 3 is IEEE float. Then follow one channel, 8000 Hz, 8000 * 4 = 32000 bytes a second, 4
  // bytes a frame and 32 bits a sample.
  u16(3);
  u16(1);
  u32(8000);
  u32(32000);
  u16(4);
  u16(32);
  f += "LIST";
  // The size says 3 and leaves out the pad byte that brings the chunk to an even length. A loader
  // that skips only 3 bytes would look for the next chunk one byte too early.
  u32(3);
  f += "abc";
  f.push_back(0);  // pad byte
  f += "data";
  u32(12);
  f.append(reinterpret_cast<const char*>(samples), 12);
  {
    FILE* fp = std::fopen(dir.file("f.wav").c_str(), "wb");
    ASSERT_TRUE(fp);
    std::fwrite(f.data(), 1, f.size(), fp);
    std::fclose(fp);
  }
  std::string err;
  auto clip = AudioClip::LoadWav(dir.file("f.wav"), &err);
  ASSERT_NE(clip, nullptr) << err;
  EXPECT_EQ(clip->sampleRate, 8000);
  EXPECT_EQ(clip->channels, 1);
  // These values are exact in binary, so they can be compared without a tolerance.
  EXPECT_EQ(clip->samples, (std::vector<float>{0.5f, -1.0f, 0.25f}));
}

TEST_F(AudioTest, LoadWavRejectsWhatIsNotAWav) {
  test::TempDir dir;
  std::string err;
  EXPECT_EQ(AudioClip::LoadWav(dir.file("missing.wav"), &err), nullptr);
  EXPECT_FALSE(err.empty());
  FILE* fp = std::fopen(dir.file("junk.wav").c_str(), "wb");
  std::fputs("RIFF\x10\0\0\0WAVEjunk", fp);
  std::fclose(fp);
  EXPECT_EQ(AudioClip::LoadWav(dir.file("junk.wav"), &err), nullptr);
}

}  // namespace
}  // namespace mm
