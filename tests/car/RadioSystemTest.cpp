/*
 * Operates the car radio through its buttons and calls and watches its three audio sources: the
 * music, a looping static and the tuning sound. Turning on or changing station starts a coroutine
 * that waits for the tuning sound, starts the current track and moves on when it ends; changing
 * station or stopping ends the previous coroutine. A station's first track jumps to a random point
 * one frame after it starts, while later tracks play from the beginning. The engine gets a fixed
 * seed, so a second generator with the same seed predicts those points. Time passes only through
 * frames, and checks on when something happens therefore allow a frame or two.
 */
#include "car/RadioSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Engine.h"
#include "core/GameObject.h"
#include "core/Random.h"
#include "engine/services/audio/AudioMixer.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

using platform::AudioClip;
using platform::AudioClipRef;
using platform::AudioSource;
using platform::Button;
using platform::Text;

// Shared by the engine and the generators that tests create for comparison. The predictions hold
// only while the radio's jumps are the first draws and are made in the same order.
constexpr std::uint64_t kSeed = 777;
// Track changes become visible at frame borders, so this step sets the tolerance of the timing
// checks.
constexpr float kDt = 0.05f;

// Silent-enough clips of an exact length; a low sample rate keeps long tracks small.
AudioClipRef Clip(const std::string& name, float seconds) {
  // At 200 samples a second a track of 240 s needs 48,000 samples, where 44,100 a second would
  // need over ten million.
  return AudioClip::Tone(name, 5, seconds, 0.1f, 200);
}

class RadioTest : public ::testing::Test {
 protected:
  RadioTest() : te(kSeed) { InstallAudio(te.engine); }

  // Builds the radio with its four buttons and label under one inactive root, lets `setup`
  // change the settings, then brings it live.
  RadioSystem& Build(std::vector<RadioStation> stations, AudioClipRef tuning,
                     const std::function<void(RadioSystem&)>& setup = {}) {
    // The members are filled in before setup is called, so a setup function may use root and radio
    // to add further objects.
    root = &te->CreateObject("Car");
    root->SetActive(false);
    radio = &root->AddComponent<RadioSystem>();
    radio->radioStations = std::move(stations);
    // May be null; the first track then starts directly inside PlayRadio, without any wait.
    radio->tuningSound = std::move(tuning);
    radio->noiseLoop = Clip("static", 2);
    auto button = [&](const char* name) {
      return &te->CreateObject(name, &root->transform()).AddComponent<Button>();
    };
    play = button("Play");
    stop = button("Stop");
    next = button("Next");
    prev = button("Previous");
    label = &te->CreateObject("Label", &root->transform()).AddComponent<Text>();
    // A text that differs from empty, so a test can see that creation clears the label.
    label->text = "scene text";
    radio->playButton = play;
    radio->stopButton = stop;
    radio->nextButton = next;
    radio->previousButton = prev;
    radio->stationNameText = label;
    // Runs last before activation, when the settings above can still be replaced. Audio sources
    // have to be given here, because the radio adds the missing ones as it goes live.
    if (setup) setup(*radio);
    root->SetActive(true);
    return *radio;
  }

  // The clip names are unique across the stations, so the name alone tells which station and track
  // is playing. The stations hold three, two and one track, which gives the later tests different
  // lengths to work with.
  static std::vector<RadioStation> ThreeStations() {
    return {{"Alpha FM", {Clip("A", 200), Clip("B", 180), Clip("C", 240)}},
            {"Bravo", {Clip("D", 30), Clip("E", 40)}},
            {"Cactus Radio", {Clip("F", 50)}}};
  }

  // These accessors dereference the radio's sources and are valid only once the radio has been
  // activated.
  AudioSource& music() { return *radio->musicAudioSource; }
  AudioSource& noise() { return *radio->noiseAudioSource; }
  AudioSource& tuning() { return *radio->tuningSource(); }
  std::string musicClip() { return music().clip ? music().clip->name : ""; }

  void Frames(int n) { te->RunFrames(n, kDt); }
  void Seconds(float s) { Frames(static_cast<int>(s / kDt + 0.5f)); }
  // Runs frames until the music source's clip changes; the seconds that took.
  float UntilClipChanges(float limit) {
    // Names are compared, so a one-track station that repeats its clip isn't noticed and the loop
    // runs to the limit. The limit also ends the wait when nothing more will play. The frame in
    // which the change happens is included in the returned time.
    const std::string was = musicClip();
    float t = 0;
    while (musicClip() == was && t < limit) {
      te->Tick(kDt);
      t += kDt;
    }
    return t;
  }

  test::TestEngine te;
  GameObject* root = nullptr;
  RadioSystem* radio = nullptr;
  Button *play = nullptr, *stop = nullptr, *next = nullptr, *prev = nullptr;
  Text* label = nullptr;
};

// No sources are assigned, so three are added to the radio's own object. The static is ready with
// its clip and loop but silent until the radio is turned on. The station name can be asked for
// while the radio is off, although the label stays empty.
TEST_F(RadioTest, CreationMakesThreeSourcesAndShowsTheOffState) {
  Build(ThreeStations(), Clip("tune", 1.5f));
  EXPECT_EQ(root->GetComponents<AudioSource>().size(), 3u);
  EXPECT_NE(&music(), &noise());
  EXPECT_NE(&noise(), &tuning());
  EXPECT_FALSE(music().loop);
  EXPECT_FALSE(tuning().loop);
  EXPECT_TRUE(noise().loop);
  EXPECT_EQ(noise().volume, 0);
  EXPECT_EQ(noise().clip, radio->noiseLoop);
  EXPECT_TRUE(play->gameObject().activeSelf());
  EXPECT_FALSE(stop->gameObject().activeSelf());
  EXPECT_EQ(label->text, "");
  EXPECT_FALSE(radio->IsRadioOn());
  EXPECT_EQ(radio->GetCurrentStationName(), "Alpha FM");
  for (Button* b : {play, stop, next, prev}) EXPECT_EQ(b->onClick.listenerCount(), 1);
}

TEST_F(RadioTest, SceneGivenSourcesAreUsedAndKeepTheirVolume) {
  AudioSource* given = nullptr;
  Build(ThreeStations(), nullptr, [&](RadioSystem& r) {
    // The speaker sits on a child object, so counting the sources on the root shows only those
    // that the radio added itself.
    given = &te->CreateObject("Speaker", &root->transform()).AddComponent<AudioSource>();
    given->volume = 0.7f;
    r.musicAudioSource = given;
  });
  EXPECT_EQ(&music(), given);
  EXPECT_EQ(root->GetComponents<AudioSource>().size(), 2u);  // noise and tuning added
  radio->PlayRadio();
  EXPECT_FLOAT_EQ(given->volume, 0.7f);
  EXPECT_FLOAT_EQ(noise().volume, 0.2f);
}

// A station of A 200 s, B 180 s and C 240 s behind a 1.5 s tuning sound: A jumps to a random
// point one frame after it starts, B and C play in full, then A comes back at a new point.
TEST_F(RadioTest, WorkedExamplePlaysTheStationInOrderWithRandomStartsOfTheFirstTrack) {
  Build(ThreeStations(), Clip("tune", 1.5f));
  // The first draw is for the first start of A and the second for its return. The range ends at
  // 0.8 * 200 = 160 s, which leaves at least 40 s of the track to hear.
  Random expected(kSeed);
  const float firstStart = expected.Range(0.0f, 0.8f * 200);
  const float secondStart = expected.Range(0.0f, 0.8f * 200);

  play->onClick.Invoke();
  EXPECT_TRUE(radio->IsRadioOn());
  EXPECT_TRUE(noise().isPlayingClip());
  EXPECT_FLOAT_EQ(noise().volume, 0.2f);
  EXPECT_EQ(tuning().oneShotCount(), 1);
  EXPECT_FALSE(play->gameObject().activeSelf());
  EXPECT_TRUE(stop->gameObject().activeSelf());
  EXPECT_EQ(label->text, "Alpha FM");
  EXPECT_FALSE(music().isPlayingClip());

  // The tuning sound of 1.5 s takes 30 frames; the music must not have a clip playing before that.
  EXPECT_NEAR(UntilClipChanges(10), 1.5f, kDt + 1e-3f);
  EXPECT_EQ(musicClip(), "A");
  EXPECT_NEAR(music().time(), 0, 1e-6);  // from its beginning, for one frame
  Frames(1);
  EXPECT_FLOAT_EQ(music().time(), firstStart);
  EXPECT_GE(firstStart, 0);
  EXPECT_LE(firstStart, 160);

  // If A jumped to 120 s, B would follow 80 s later. Two frames of tolerance cover the one before
  // the jump and the one in which the end is noticed.
  EXPECT_NEAR(UntilClipChanges(400), 200 - firstStart, 2 * kDt);
  EXPECT_EQ(musicClip(), "B");
  EXPECT_EQ(radio->currentTrackIndex(), 1);
  Frames(1);
  EXPECT_NEAR(music().time(), kDt, 1e-3);  // no jump for a later track
  // One frame of B has already been run for the check above, so it is added back to the measured
  // time.
  EXPECT_NEAR(UntilClipChanges(400) + kDt, 180, 2 * kDt);
  EXPECT_EQ(musicClip(), "C");
  EXPECT_NEAR(UntilClipChanges(400), 240, 2 * kDt);
  EXPECT_EQ(musicClip(), "A");
  EXPECT_EQ(radio->currentTrackIndex(), 0);
  Frames(1);
  // The next draw of the engine's generator: none was made for B or C.
  EXPECT_FLOAT_EQ(music().time(), secondStart);
}

// While the radio is off, its buttons must not change the station, and the invalid handle shows
// that no coroutine was ever started.
TEST_F(RadioTest, PressesWhileOffAndASecondPlayChangeNothing) {
  Build(ThreeStations(), Clip("tune", 1.5f));
  next->onClick.Invoke();
  prev->onClick.Invoke();
  stop->onClick.Invoke();
  EXPECT_EQ(radio->currentStationIndex(), 0);
  EXPECT_FALSE(radio->IsRadioOn());
  EXPECT_FALSE(radio->playCoroutine().valid());
  EXPECT_FALSE(noise().isPlaying());

  radio->PlayRadio();
  const RoutineHandle first = radio->playCoroutine();
  Frames(3);
  radio->PlayRadio();
  // The same handle and a single tuning sound mean that the second call returned early; a restart
  // would have replaced the coroutine and played the sound again.
  EXPECT_EQ(radio->playCoroutine(), first);
  EXPECT_EQ(tuning().oneShotCount(), 1);
}

// With three stations, going back from 0 gives 2 and going forward from 2 gives 0. The label
// doesn't wait for the tuning sound, and the old music stops before the new station is ready.
TEST_F(RadioTest, StationsWrapAroundBothWaysAndTheLabelChangesAtOnce) {
  Build(ThreeStations(), Clip("tune", 1.5f));
  radio->PlayRadio();
  Seconds(3);
  ASSERT_TRUE(music().isPlayingClip());
  radio->PreviousStation();
  EXPECT_EQ(radio->currentStationIndex(), 2);
  EXPECT_EQ(label->text, "Cactus Radio");
  EXPECT_FALSE(music().isPlayingClip());  // stopped at once
  radio->NextStation();
  EXPECT_EQ(radio->currentStationIndex(), 0);
  EXPECT_EQ(label->text, "Alpha FM");
  radio->NextStation();
  radio->NextStation();
  radio->NextStation();
  EXPECT_EQ(radio->currentStationIndex(), 0);
}

TEST_F(RadioTest, SwitchingStationStartsItsFirstTrackAfterTheTuningAtARandomPoint) {
  Build(ThreeStations(), Clip("tune", 1.5f));
  radio->PlayRadio();
  Seconds(1.5f + 10);
  ASSERT_EQ(musicClip(), "A");
  radio->NextStation();
  EXPECT_EQ(radio->currentTrackIndex(), 0);
  // The count covers sounds that are still playing, not those started in total: the one from
  // turning on ended about 10 s ago.
  EXPECT_EQ(tuning().oneShotCount(), 1);
  EXPECT_NEAR(UntilClipChanges(10), 1.5f, kDt + 1e-3f);
  EXPECT_EQ(musicClip(), "D");
  Frames(1);
  EXPECT_GE(music().time(), 0);
  // The new station's first track lasts 30 s, so its random start lies within 0.8 * 30 = 24 s.
  EXPECT_LE(music().time(), 0.8f * 30 + 1e-4f);
  // The old station's track would have ended by now; only the new station goes on.
  Seconds(200);
  EXPECT_EQ(radio->currentStationIndex(), 1);
}

// Counted from the first press, the second comes at 0.5 s. The first tuning would end at 1.5 s and
// the second ends at 2.0 s. At 1.6 s there must still be no music, and 0.4 s later the one track
// of the third station starts.
TEST_F(RadioTest, TwoQuickPressesOfNextOverlapTheTuningAndOnlyTheSecondGoesOn) {
  Build(ThreeStations(), Clip("tune", 1.5f));
  radio->PlayRadio();
  Seconds(1.5f + 5);
  radio->NextStation();
  // The handle is copied now because the next press replaces the one the radio holds.
  const RoutineHandle firstPress = radio->playCoroutine();
  Seconds(0.5f);
  radio->NextStation();
  EXPECT_TRUE(firstPress.done());
  EXPECT_EQ(tuning().oneShotCount(), 2);  // the first tuning sound plays on under the second
  EXPECT_EQ(radio->currentStationIndex(), 2);
  EXPECT_EQ(label->text, "Cactus Radio");
  Seconds(1.0f + 2 * kDt);  // the first press's tuning is over: nothing starts
  EXPECT_FALSE(music().isPlayingClip());
  EXPECT_NEAR(UntilClipChanges(10), 0.4f, kDt + 1e-3f);
  EXPECT_EQ(musicClip(), "F");
  EXPECT_TRUE(music().isPlayingClip());
}

// Stopping has to end the coroutine as well as the sources; a coroutine left waiting for the end
// of A could start B on a radio that is off. The station itself is remembered for the next time it
// is turned on.
TEST_F(RadioTest, StopSilencesEverythingAndTheOldTrackEndHasNoEffect) {
  Build(ThreeStations(), Clip("tune", 1.5f));
  radio->PlayRadio();
  Seconds(1.5f + 1);
  ASSERT_EQ(musicClip(), "A");
  const float start = music().time();
  stop->onClick.Invoke();
  EXPECT_FALSE(radio->IsRadioOn());
  EXPECT_TRUE(radio->playCoroutine().done());
  EXPECT_FALSE(music().isPlaying());
  EXPECT_FALSE(tuning().isPlaying());
  EXPECT_FALSE(noise().isPlaying());
  EXPECT_TRUE(play->gameObject().activeSelf());
  EXPECT_FALSE(stop->gameObject().activeSelf());
  EXPECT_EQ(label->text, "");
  EXPECT_EQ(radio->GetCurrentStationName(), "Alpha FM");

  // On again: the tuning sound again, then the same first track at a new random point.
  play->onClick.Invoke();
  EXPECT_EQ(tuning().oneShotCount(), 1);
  // One frame more than the tuning sound, so that the track has started by the time its name is
  // checked.
  Seconds(1.5f + kDt);
  EXPECT_EQ(musicClip(), "A");
  EXPECT_EQ(radio->currentTrackIndex(), 0);
  EXPECT_NE(music().time(), start);
}

// The random start belongs to track index 0, so E at index 1 begins at 0 again. After the restart
// E begins at 1.5 s and ends at 41.5 s. The checks at 36.5 s and 42.5 s lie on either side of that
// end, and both come after the 30 s that the first playback had left.
TEST_F(RadioTest, TurningOffAndOnResumesTheCurrentLaterTrackFromItsBeginning) {
  Build({{"Bravo", {Clip("D", 30), Clip("E", 40)}}}, Clip("tune", 1.5f));
  radio->PlayRadio();
  UntilClipChanges(10);
  UntilClipChanges(40);
  ASSERT_EQ(musicClip(), "E");
  Seconds(10);
  radio->StopRadio();
  radio->PlayRadio();
  EXPECT_FALSE(music().isPlayingClip());
  Seconds(1.5f);
  EXPECT_EQ(musicClip(), "E");
  EXPECT_EQ(radio->currentTrackIndex(), 1);
  EXPECT_NEAR(music().time(), 0, 2 * kDt);
  // The first playback of E would have ended 30 s after the restart: it has no effect.
  Seconds(35);
  EXPECT_EQ(musicClip(), "E");
  EXPECT_EQ(radio->currentTrackIndex(), 1);
  Seconds(6);
  EXPECT_EQ(musicClip(), "D");
}

// The clip stays the same when the track repeats, so the test watches the playing time instead of
// waiting for a new clip name. The jump range is 0.8 * 50 = 40 s.
TEST_F(RadioTest, AOneTrackStationRepeatsFromANewRandomPointEachTime) {
  Build({{"Loop", {Clip("F", 50)}}}, nullptr);
  Random expected(kSeed);
  const float first = expected.Range(0.0f, 40.0f);
  const float second = expected.Range(0.0f, 40.0f);
  radio->PlayRadio();
  EXPECT_TRUE(music().isPlayingClip());  // no tuning sound: the track starts at once
  Frames(1);
  EXPECT_FLOAT_EQ(music().time(), first);
  // Stops about two frames short of the end; the next four frames cross it, and one more lets the
  // repeated track make its jump.
  Seconds(50 - first - 2 * kDt);
  EXPECT_GT(music().time(), first);
  Seconds(4 * kDt);
  Frames(1);
  EXPECT_EQ(musicClip(), "F");
  EXPECT_NEAR(music().time(), second, kDt + 1e-3f);
}

// Both waits are interrupted for longer than they last: 60 s with 0.5 s of tuning left, and 120 s
// with half of the remaining track to go. Waits based on real time would have run out during the
// pause.
TEST_F(RadioTest, PauseFreezesTheTuningWaitAndTheWaitForATracksEnd) {
  Build({{"Bravo", {Clip("D", 30), Clip("E", 40)}}}, Clip("tune", 1.5f));
  radio->PlayRadio();
  Seconds(1);
  te->SetTimeScale(0);
  Seconds(60);
  EXPECT_FALSE(music().isPlayingClip());
  te->SetTimeScale(1);
  EXPECT_NEAR(UntilClipChanges(10), 0.5f, 2 * kDt);
  EXPECT_EQ(musicClip(), "D");
  Frames(1);
  const float left = 30 - music().time();
  Seconds(left / 2);
  te->SetTimeScale(0);
  Seconds(120);
  EXPECT_EQ(musicClip(), "D");
  te->SetTimeScale(1);
  EXPECT_NEAR(UntilClipChanges(60), left / 2, 2 * kDt);
  EXPECT_EQ(musicClip(), "E");
}

// With an empty list the coroutine ends right after the tuning sound, while the radio counts as on
// and the static goes on. The index has to stay 0 in both directions, since there is no station
// count to wrap around.
TEST_F(RadioTest, WithoutStationsOnlyTheStaticPlays) {
  Build({}, Clip("tune", 1.5f));
  EXPECT_EQ(radio->GetCurrentStationName(), "No Station");
  radio->PlayRadio();
  EXPECT_TRUE(stop->gameObject().activeSelf());
  EXPECT_EQ(label->text, "");
  Seconds(5);
  EXPECT_TRUE(noise().isPlayingClip());
  EXPECT_FALSE(music().isPlayingClip());
  EXPECT_TRUE(radio->playCoroutine().done());
  radio->NextStation();  // restarts the tuning, nothing else
  EXPECT_EQ(radio->currentStationIndex(), 0);
  // Five seconds have passed since the first tuning sound, so just the one started by this press
  // is left.
  EXPECT_EQ(tuning().oneShotCount(), 1);
  radio->PreviousStation();
  EXPECT_EQ(radio->currentStationIndex(), 0);
  radio->StopRadio();
  EXPECT_FALSE(noise().isPlaying());
  EXPECT_TRUE(play->gameObject().activeSelf());
}

TEST_F(RadioTest, AMissingEntryOrAnEmptyStationLeavesOnlyTheStatic) {
  Build({{"Gap", {Clip("G", 20), nullptr, Clip("H", 20)}}, {"Empty", {}}}, nullptr);
  radio->PlayRadio();
  // Without a tuning sound G is already set, so this call merely runs its limit of 1 s. G starts
  // no later than 0.8 * 20 = 16 s and therefore can't end within that second.
  UntilClipChanges(1);
  UntilClipChanges(30);  // G ends; the missing entry is not skipped
  EXPECT_EQ(radio->currentTrackIndex(), 1);
  EXPECT_FALSE(music().isPlayingClip());
  EXPECT_TRUE(noise().isPlayingClip());
  // A null entry ends the coroutine instead of leading on to H, so nothing is left that could
  // start music later. Only changing the station or turning the radio off and on starts a new one.
  EXPECT_TRUE(radio->playCoroutine().done());
  Seconds(60);
  EXPECT_EQ(radio->currentTrackIndex(), 1);
  // Off and on lands on the same missing entry.
  radio->StopRadio();
  radio->PlayRadio();
  Seconds(1);
  EXPECT_FALSE(music().isPlayingClip());
  radio->NextStation();
  EXPECT_EQ(label->text, "Empty");
  Seconds(1);
  EXPECT_FALSE(music().isPlayingClip());
  EXPECT_TRUE(noise().isPlayingClip());
}

// Neither a tuning sound nor a static loop is set here, so the calls must manage without those
// clips as well as without the buttons and the label. With nothing to wait for, the music plays as
// soon as PlayRadio returns.
TEST_F(RadioTest, OperationsWorkWithoutButtonsOrLabel) {
  root = &te->CreateObject("Radio");
  root->SetActive(false);
  radio = &root->AddComponent<RadioSystem>();
  radio->radioStations = ThreeStations();
  root->SetActive(true);
  radio->PlayRadio();
  EXPECT_TRUE(music().isPlayingClip());
  radio->NextStation();
  EXPECT_EQ(radio->currentStationIndex(), 1);
  radio->StopRadio();
  EXPECT_FALSE(radio->IsRadioOn());
}

}  // namespace
}  // namespace mm
