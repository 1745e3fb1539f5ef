#include "scenes/GameScenes.h"

namespace mm::scenes {

void RegisterScenes(SceneManager& scenes) {
  if (!scenes.Has(kGameScene)) scenes.Register(kGameScene, BuildGameScene);
}

}  // namespace mm::scenes
