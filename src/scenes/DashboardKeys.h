#pragma once
// The car's keys: every dashboard button answers to a key shown on it, as the on-foot
// buttons do. Q engine, E exit, L lights, M mirror, P radio on / off, comma and period the
// previous and next station; the pedals and steering show W, S, A and D.
#include "core/Scene.h"
#include "scenes/Dashboard.h"

namespace mm::scenes {

inline constexpr const char* kEngineKey = "Q";
inline constexpr const char* kExitKey = "E";  // the same key as USE on foot
inline constexpr const char* kLightsKey = "L";
inline constexpr const char* kMirrorKey = "M";
inline constexpr const char* kRadioKey = "P";
inline constexpr const char* kRadioPreviousKey = ",";
inline constexpr const char* kRadioNextKey = ".";

// Key caps on the dashboard's buttons and the shortcuts that press them (E's shortcut is
// the game scene's, shared with USE). Call once the dashboard exists.
void AddDashboardKeys(SceneBuild& build, const Dashboard& dash);

}  // namespace mm::scenes
