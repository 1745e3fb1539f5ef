/*
 * Checks two small components on objects in a test engine. The door sound flips its open state on
 * each call and plays the clip for the new state, which the tests read from the audio source and
 * the mixer's event log. The item marker is checked through its flags alone.
 */
#include <gtest/gtest.h>

#include "core/Engine.h"
#include "engine/services/audio/AudioMixer.h"
#include "platform/Audio.h"
#include "player/DoorSound.h"
#include "player/TakeObject.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

using platform::AudioClip;

TEST(DoorSoundTest, OpeningAndClosingSoundsTakeTurns) {
  test::TestEngine te;
  auto& mixer = InstallAudio(te.engine);
  auto& door = te->CreateObject("Door");
  auto& sound = door.AddComponent<DoorSound>();
  sound.doorSound = door.AddComponent<platform::AudioSource>();
  sound.openDoor = AudioClip::Tone("door_open", 300, 0.2f);
  sound.closeDoor = AudioClip::Tone("door_close", 200, 0.2f);
  EXPECT_FALSE(sound.isDoorOpen());

  std::vector<std::string> played;
  for (int i = 0; i < 3; ++i) {
    // Starting closed, the three calls go open, closed, open, so the door ends open.
    sound.OpenCloseDoor();
    played.push_back(sound.doorSound->clip->name);
    EXPECT_TRUE(sound.doorSound->isPlayingClip());
    te->Tick(0.02f);
  }
  EXPECT_EQ(played, (std::vector<std::string>{"door_open", "door_close", "door_open"}));
  EXPECT_TRUE(sound.isDoorOpen());
  int plays = 0;
  // The log holds other event kinds too, so only Play entries are counted, one per call.
  for (auto& e : mixer.events())
    if (e.kind == AudioEvent::Kind::Play) ++plays;
  EXPECT_EQ(plays, 3);
}

TEST(DoorSoundTest, AMissingClipPlaysNothingButTheStateFlips) {
  test::TestEngine te;
  InstallAudio(te.engine);
  auto& door = te->CreateObject("Door");
  auto& sound = door.AddComponent<DoorSound>();
  sound.doorSound = door.AddComponent<platform::AudioSource>();
  // Only the closing clip is set, so the first call, which opens, has nothing to play; the second
  // shows that the silent step still advanced the state.
  sound.closeDoor = AudioClip::Tone("door_close", 200, 0.2f);
  sound.OpenCloseDoor();
  EXPECT_FALSE(sound.doorSound->isPlaying());
  EXPECT_TRUE(sound.isDoorOpen());
  sound.OpenCloseDoor();
  EXPECT_TRUE(sound.doorSound->isPlaying());
  EXPECT_FALSE(sound.isDoorOpen());
}

TEST(TakeObjectTest, DefaultsAndConsumables) {
  test::TestEngine te;
  auto& item = te->CreateObject("Item").AddComponent<TakeObject>();
  EXPECT_FALSE(item.isWater || item.isBandageRoll || item.isCans);
  EXPECT_FALSE(item.isConsumable());
  // One flag is enough to make the item consumable.
  item.isCans = true;
  EXPECT_TRUE(item.isConsumable());
}

}  // namespace
}  // namespace mm
