// A settings file that cannot be read at start: the game plays on with defaults, tells the
// player once on screen and in the log, and leaves the file exactly as it was.
#include <errno.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/Engine.h"
#include "engine/store/StoreService.h"
#include "platform/Ui.h"
#include "scenes/GameSetup.h"
#include "scenes/StoreNotice.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

ssize_t FailingRead(int, void*, size_t) {
  errno = EIO;
  return -1;
}

bool NoticeShown(Engine& e) {
  for (const auto& item : e.Get<platform::Ui>()->DrawList())
    if (auto* t = dynamic_cast<const platform::Text*>(item.graphic))
      if (t->text.find("Saved progress could not be read") != std::string::npos) return true;
  return false;
}

TEST(StoreNoticeTest, AnUnreadableFileIsShownOnceAndNeverSavedOver) {
  test::TempDir dir;
  const std::string path = dir.file(kStoreFileName);
  {
    Log quiet;
    FileStore s(path, quiet);
    s.SetFloat("PlayerDistance", 812.5f);
    s.SetFloat("CurrentFuel", 12);
    ASSERT_TRUE(s.Save());
  }
  const std::string before = Bytes(path);
  {
    test::TestEngine e{5};
    auto store = std::make_unique<StoreService>(path, e->log());
    store->SetReadFunction(&FailingRead);
    store->UseBackgroundWriter();
    e->AddService<platform::Store>(std::move(store)).Load();
    GameOptions opts;
    opts.dataDir = dir.path();
    opts.scene = "Game";
    opts.seed = 5;
    opts.seeded = true;
    std::string error;
    ASSERT_TRUE(SetUpGame(e.engine, opts, error)) << error;
    ASSERT_NE(e->Get<StoreNotice>(), nullptr);
    e->RunFrames(2, 1.0f / 60);
    EXPECT_TRUE(NoticeShown(e.engine));
    // The car's periodic saves come and go; the notice goes after its time.
    e->RunFrames(static_cast<int>((StoreNotice::kShowSeconds + 1) * 60), 1.0f / 60);
    EXPECT_FALSE(NoticeShown(e.engine));
    e->Quit();
    ASSERT_EQ(e.logLines.size(), 1u);
    EXPECT_NE(e.logLines[0].find("could not be read"), std::string::npos) << e.logLines[0];
  }
  EXPECT_EQ(Bytes(path), before);
}

TEST(StoreNoticeTest, AReadableFileShowsNoNotice) {
  test::TempDir dir;
  test::TestEngine e{5};
  GameOptions opts;
  opts.dataDir = dir.path();
  opts.scene = "Game";
  std::string error;
  ASSERT_TRUE(SetUpGame(e.engine, opts, error)) << error;
  EXPECT_EQ(e->Get<StoreNotice>(), nullptr);
  e->RunFrames(2, 1.0f / 60);
  EXPECT_FALSE(NoticeShown(e.engine));
}

}  // namespace
}  // namespace mm
