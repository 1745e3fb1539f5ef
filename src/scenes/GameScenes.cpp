#include "scenes/GameScenes.h"

namespace mm::scenes {

void RegisterScenes(SceneManager& scenes) {
  // The start-up scene first: the game opens on it.
  if (!scenes.Has(kStartUpScene)) scenes.Register(kStartUpScene, BuildStartUpScene);
  if (!scenes.Has(kMenuScene)) scenes.Register(kMenuScene, BuildMenuScene);
  if (!scenes.Has(kGameScene)) scenes.Register(kGameScene, BuildGameScene);
}

}  // namespace mm::scenes
