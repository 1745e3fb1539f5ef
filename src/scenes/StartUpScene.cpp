// The start-up scene: a title card while the advertising service starts, then the menu.
#include <cstdlib>

#include "core/Engine.h"
#include "engine/services/ui/UiBuild.h"
#include "frontend/AnalyticsInit.h"
#include "frontend/BellwickInit.h"
#include "platform/Rendering.h"
#include "scenes/FrontEndUi.h"
#include "scenes/GameScenes.h"

namespace mm::scenes {

void BuildStartUpScene(SceneBuild& b) {
  GameObject& camera = b.CreateObject("Main Camera");
  auto& cam = camera.AddComponent<platform::Camera>();
  cam.clearFlags = platform::Camera::Clear::SolidColor;
  cam.backgroundColor = {0.05f, 0.04f, 0.04f, 1};

  GameObject& card = b.CreateObject("Title Card");
  card.layer = Layers::UI;
  ui::MakeCanvas(card, 0);
  ui::AddPanel(ui::StretchedChild(card, "Background"), {0.07f, 0.05f, 0.04f, 1});
  ui::AddLabel(ui::Child(card, "Title", {0.5f, 0.5f}, {0, 40}, {1000, 120}), "MIRAGE MILE", 96,
               platform::TextAnchor::MiddleCenter, frontend::kAccent)
      .bold = true;
  frontend::AddTermLabel(ui::Child(card, "Subtitle", {0.5f, 0.5f}, {0, -40}, {1000, 50}),
                         "One road. No end.", 30);
  ui::AddPanel(ui::Child(card, "Rule", {0.5f, 0.5f}, {0, -8}, {420, 3}), frontend::kAccent);

  GameObject& init = b.CreateObject("Init");
  auto& boot = init.AddComponent<BellwickInit>();
  // The advertising key is the player's configuration, never part of the game's files.
  if (const char* key = std::getenv("MM_ADS_APP_KEY"); key && *key) boot.appKeyAndroid = key;
  init.AddComponent<AnalyticsInit>();
}

}  // namespace mm::scenes
