#pragma once
// The car radio: stations of tracks, worked by play, stop, next and previous buttons. Tuning
// in plays a tuning sound over looping static, then the station's current track; tracks
// follow in order and wrap around, and a station's first track starts at a random point.
#include <string>
#include <vector>

#include "car/RadioStation.h"
#include "core/Component.h"
#include "core/Ref.h"
#include "core/Routine.h"
#include "platform/Audio.h"
#include "platform/Ui.h"

namespace mm {

class RadioSystem : public Component {
 public:
  std::vector<RadioStation> radioStations;
  platform::AudioClipRef tuningSound;           // optional
  platform::AudioClipRef noiseLoop;             // optional
  Ref<platform::AudioSource> musicAudioSource;  // added to this object when unset
  Ref<platform::AudioSource> noiseAudioSource;  // added to this object when unset
  float noiseVolume = 0.2f;
  Ref<platform::Button> playButton;      // optional; shown only while the radio is off
  Ref<platform::Button> stopButton;      // optional; shown only while the radio is on
  Ref<platform::Button> nextButton;      // optional
  Ref<platform::Button> previousButton;  // optional
  Ref<platform::Text> stationNameText;   // optional

  // Turns the radio on: tunes in and plays the station and track that were current.
  void PlayRadio();
  // Turns the radio off and silences it.
  void StopRadio();
  // Step to the next or previous station, wrapping around; only while the radio is on.
  void NextStation();
  void PreviousStation();

  bool IsRadioOn() const { return isRadioOn_; }
  // The current station's name, on or off; "No Station" without stations.
  std::string GetCurrentStationName() const;

  int currentStationIndex() const { return currentStationIndex_; }
  int currentTrackIndex() const { return currentTrackIndex_; }
  platform::AudioSource* tuningSource() const { return tuningSource_.get(); }
  const RoutineHandle& playCoroutine() const { return playCoroutine_; }

 protected:
  // Engine, once when the radio is live: makes the missing sources, binds the buttons and
  // shows the off state.
  void OnCreate() override;

 private:
  void OnPlayButtonPressed() { PlayRadio(); }
  void OnStopButtonPressed() { StopRadio(); }
  void OnNextButtonPressed() { NextStation(); }
  void OnPreviousButtonPressed() { PreviousStation(); }

  void SetupButtons();
  void UpdateButtonStates();
  void UpdateStationText();
  void SwitchStation();
  const RadioStation* CurrentStation() const;

  // The playback sequence: tuning, then track after track.
  Routine TuneAndPlay();
  Routine PlayCurrentTrack();
  Routine PlayTrackWithRandomOffset(platform::AudioClipRef clip);
  Routine PlayNextTrackWhenDone(float seconds);

  Ref<platform::AudioSource> tuningSource_;
  bool isRadioOn_ = false;
  int currentStationIndex_ = 0;
  int currentTrackIndex_ = 0;
  RoutineHandle playCoroutine_;
};

}  // namespace mm
