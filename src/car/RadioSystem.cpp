/*
 * Runs the radio as one coroutine chain: tuning, then a loop that plays a track, waits out its
 * length and advances the index. The buttons change the on flag or the indexes, then stop or
 * restart that chain through its handle, so an old sequence is stopped before a new one starts.
 * The static is started with the tuning and stopped only when the radio is turned off. Station and
 * track indexes outlive a stop, so playing again returns to the same track, though not to the same
 * point in it.
 */
#include "car/RadioSystem.h"

#include "core/Engine.h"
#include "core/GameObject.h"

namespace mm {

void RadioSystem::OnCreate() {
  if (!musicAudioSource) musicAudioSource = &gameObject().AddComponent<platform::AudioSource>();
  if (!noiseAudioSource) noiseAudioSource = &gameObject().AddComponent<platform::AudioSource>();
  // The tuning sound gets a source of its own, so it can play over the static without touching the
  // music clip.
  tuningSource_ = &gameObject().AddComponent<platform::AudioSource>();
  tuningSource_->loop = false;
  musicAudioSource->loop = false;
  noiseAudioSource->loop = true;
  noiseAudioSource->volume = 0;
  if (noiseLoop) noiseAudioSource->clip = noiseLoop;
  SetupButtons();
  UpdateButtonStates();
}

void RadioSystem::SetupButtons() {
  Ref<RadioSystem> self(this);
  if (playButton)
    playButton->onClick.AddListener([self] {
      if (self) self->PlayRadio();
    });
  if (stopButton)
    stopButton->onClick.AddListener([self] {
      if (self) self->StopRadio();
    });
  if (nextButton)
    nextButton->onClick.AddListener([self] {
      if (self) self->NextStation();
    });
  if (previousButton)
    previousButton->onClick.AddListener([self] {
      if (self) self->PreviousStation();
    });
}

void RadioSystem::UpdateButtonStates() {
  if (playButton) playButton->gameObject().SetActive(!isRadioOn_);
  if (stopButton) stopButton->gameObject().SetActive(isRadioOn_);
  UpdateStationText();
}

void RadioSystem::UpdateStationText() {
  if (!stationNameText) return;
  const RadioStation* station = CurrentStation();
  stationNameText->text = isRadioOn_ && station ? station->stationName : std::string();
}

const RadioStation* RadioSystem::CurrentStation() const {
  if (currentStationIndex_ < 0 || currentStationIndex_ >= static_cast<int>(radioStations.size()))
    return nullptr;
  return &radioStations[static_cast<size_t>(currentStationIndex_)];
}

std::string RadioSystem::GetCurrentStationName() const {
  const RadioStation* station = CurrentStation();
  return station ? station->stationName : "No Station";
}

void RadioSystem::PlayRadio() {
  if (isRadioOn_) return;
  isRadioOn_ = true;
  playCoroutine_.Stop();
  playCoroutine_ = StartRoutine(TuneAndPlay());
  UpdateButtonStates();
}

void RadioSystem::StopRadio() {
  if (!isRadioOn_) return;
  isRadioOn_ = false;
  playCoroutine_.Stop();
  musicAudioSource->Stop();
  tuningSource_->Stop();
  noiseAudioSource->Stop();
  UpdateButtonStates();
}

void RadioSystem::NextStation() {
  if (!isRadioOn_) return;
  const int count = static_cast<int>(radioStations.size());
  // With 3 stations, index 2 steps to (2 + 1) % 3 = 0; the count check avoids a modulo by zero.
  if (count > 0) currentStationIndex_ = (currentStationIndex_ + 1) % count;
  // Track 0 also makes the new station start at a random point.
  currentTrackIndex_ = 0;
  UpdateStationText();
  SwitchStation();
}

void RadioSystem::PreviousStation() {
  if (!isRadioOn_) return;
  const int count = static_cast<int>(radioStations.size());
  if (count > 0) {
    currentStationIndex_ -= 1;
    if (currentStationIndex_ < 0) currentStationIndex_ = count - 1;
  }
  currentTrackIndex_ = 0;
  UpdateStationText();
  SwitchStation();
}

void RadioSystem::SwitchStation() {
  // The tuning source plays on: an earlier tuning sound overlaps the new one.
  musicAudioSource->Stop();
  playCoroutine_.Stop();
  playCoroutine_ = StartRoutine(TuneAndPlay());
}

Routine RadioSystem::TuneAndPlay() {
  noiseAudioSource->volume = noiseVolume;
  noiseAudioSource->Play();
  if (tuningSound) {
    tuningSource_->PlayOneShot(tuningSound);
    // The music waits for the tuning sound to end; without one the track starts at once.
    co_await WaitForSeconds{tuningSound->length()};
  }
  co_await PlayCurrentTrack();
}

Routine RadioSystem::PlayCurrentTrack() {
  // Track after track until the sequence is ended; a station without tracks, or a missing
  // entry, leaves only the static.
  for (;;) {
    const RadioStation* station = CurrentStation();
    if (!station) co_return;
    platform::AudioClipRef clip = station->TrackAt(currentTrackIndex_);
    if (!clip) co_return;
    // Returns once the track's time is up and the index has moved on, so the next pass fetches the
    // following clip.
    co_await PlayTrackWithRandomOffset(clip);
    if (!isRadioOn_) co_return;
  }
}

Routine RadioSystem::PlayTrackWithRandomOffset(platform::AudioClipRef clip) {
  musicAudioSource->clip = clip;
  musicAudioSource->Play();
  co_await NextFrame{};
  const float length = clip->length();
  float wait = length;
  if (currentTrackIndex_ == 0) {
    // Applies each time track 0 comes round, not just after tuning. A 200-second clip starts
    // somewhere in its first 160 seconds; from 50 the wait is 150.
    float start = engine().random().Range(0.0f, 0.8f * length);
    musicAudioSource->SetTime(start);
    wait = length - start;
  }
  co_await PlayNextTrackWhenDone(wait);
}

Routine RadioSystem::PlayNextTrackWhenDone(float seconds) {
  co_await WaitForSeconds{seconds};
  if (!isRadioOn_) co_return;
  const RadioStation* station = CurrentStation();
  if (!station || station->trackCount() == 0) co_return;
  // A station with 4 tracks goes from 3 to (3 + 1) % 4 = 0; with a single track the index stays 0
  // and that track repeats.
  currentTrackIndex_ = (currentTrackIndex_ + 1) % station->trackCount();
}

}  // namespace mm
