// The store under faults: a file that cannot be read is never taken for a damaged one,
// leftovers of interrupted saves and old damaged copies do not pile up, and the background
// writer writes the newest values, reports its failures and is flushed at quit.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "StoreTestSupport.h"
#include "engine/store/FileStore.h"
#include "engine/store/StoreService.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

using test::ListNames;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Provides a saved file, injected faults and checks for what the store does with them. Tests
// typically call SaveProgress, arrange a fault, open a second store on the same path and compare
// its results with the bytes and names on disk. Stores opened from one fixture share its log
// lines, so a test that counts lines needs a fixture that has logged nothing yet. Limits and
// privileges are changed in a forked child, which gets its verdict back as a string.
struct Fixture : test::StoreFixture {
  using StoreFixture::StoreFixture;
  // A saved file with progress in it; returns its bytes.
  std::string SaveProgress() {
    FileStore s = Open();
    s.SetFloat("PlayerDistance", 812.5f);
    s.SetFloat("CurrentFuel", 12);
    // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile in a
    // function returning a string.
    EXPECT_TRUE(s.Save());
    return ReadBytes(path);
  }
};

ssize_t FailingRead(int, void*, size_t) {
  // errno decides the reason text: the check later looks for strerror(EIO) in the log line.
  errno = EIO;
  return -1;
}
// Gives a few bytes, then fails: the file was not read whole.
ssize_t FailingHalfway(int fd, void* buf, size_t n) {
  // The count lives across calls and stores. Odd calls read and even calls fail, so a load gets at
  // most 10 bytes, then EIO. If it stops there, the count is even again and the next load also
  // starts with a good read.
  static int calls = 0;
  if (++calls % 2 == 0) {
    errno = EIO;
    return -1;
  }
  return ::read(fd, buf, n < 10 ? n : 10);
}

// What every unreadable file must give: defaults, one line, the file as it was, and no save
// over it.
// `afterLoad` undoes the fault (the later saves must refuse all the same); `before` empty:
// the file's bytes are checked by the caller.
std::string CheckUnreadable(Fixture& f, FileStore& s, const std::string& before,
                            const std::string& reason,
                            const std::function<void()>& afterLoad = {}) {
  // Problems come back as text and not as EXPECT failures, because a failure recorded in a forked
  // child would never reach the parent's test result.
  FileStore::LoadResult r = s.Load();
  // This must run before the checks below: with no descriptor free, listing the folder or reading
  // the file back would fail for the wrong reason.
  if (afterLoad) afterLoad();
  if (r != FileStore::LoadResult::Unreadable) return "not reported as unreadable";
  if (s.size() != 0 || s.HasKey("PlayerDistance")) return "values from nowhere";
  if (f.lines.size() != 1) return "expected one log line, got " + std::to_string(f.lines.size());
  if (f.lines[0].find(f.path) == std::string::npos) return "line lacks the path: " + f.lines[0];
  if (f.lines[0].find(reason) == std::string::npos) return "line lacks the reason: " + f.lines[0];
  if (s.unreadableReason().find(reason) == std::string::npos) return "reason not kept";
  if (!s.keptAsidePath().empty()) return "claims a kept file";
  // Gives the saves a changed value to write, so a false result is a refusal and not a save with
  // nothing to do.
  s.SetFloat("PlayerDistance", 0);
  if (s.Save()) return "saved over the unreadable file";
  if (s.Save()) return "saved over it the second time";
  if (f.lines.size() != 1) return "the refused saves logged again";
  // Skipped for an empty `before`, as when the calling process itself has no right to read the
  // file.
  if (!before.empty() && ReadBytes(f.path) != before) return "the file changed";
  for (const auto& name : ListNames(std::filesystem::path(f.path).parent_path()))
    if (name != "settings.dat") return "something was left beside it: " + name;
  return "";
}

TEST(StoreFaultsTest, AReadErrorKeepsTheFileAndItsValuesAndSavesNothingOverIt) {
  // Covers both a read that fails at once and one that fails after some bytes have already
  // arrived.
  for (FileStore::ReadFunction fn : {&FailingRead, &FailingHalfway}) {
    TempDir dir;
    Fixture f(dir);
    const std::string before = f.SaveProgress();
    FileStore s = f.Open();
    s.SetReadFunction(fn);
    EXPECT_EQ(CheckUnreadable(f, s, before, std::strerror(EIO)), "");
    // The next start reads it as it was.
    FileStore next = f.Open();
    EXPECT_EQ(next.Load(), FileStore::LoadResult::Loaded);
    EXPECT_EQ(next.GetFloat("PlayerDistance"), 812.5f);
    EXPECT_EQ(next.GetFloat("CurrentFuel"), 12);
  }
}

TEST(StoreFaultsTest, TooManyOpenFilesIsNotDamage) {
  TempDir dir;
  Fixture f(dir);
  const std::string before = f.SaveProgress();
  // Runs in a child so that using up the descriptors cannot disturb the test process or later
  // tests.
  std::string failure = test::RunInChild([&]() -> std::string {
    // A fixture of the child's own starts with no log lines, which the one-line check relies on.
    Fixture g(dir);
    FileStore s = g.Open();
    rlimit lim{0, 0};
    if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) return "getrlimit failed";
    // Every descriptor taken: the open fails with EMFILE.
    std::vector<int> fds;
    for (int fd; (fd = ::dup(0)) >= 0;) fds.push_back(fd);
    // The store already exists and the table is full, so the first open inside Load is what fails.
    // The lambda frees the descriptors straight afterwards.
    return CheckUnreadable(g, s, before, std::strerror(EMFILE), [&] {
      for (int fd : fds) ::close(fd);
    });
  });
  EXPECT_EQ(failure, "");
  EXPECT_EQ(ReadBytes(f.path), before);
}

// As root the check runs as "nobody", since root reads anything.
TEST(StoreFaultsTest, AFileWithoutReadPermissionIsNotDamage) {
  TempDir dir;
  Fixture f(dir);
  const std::string before = f.SaveProgress();
  ::chmod(f.path.c_str(), 0);
  const bool root = ::geteuid() == 0;
  // Lets the unprivileged child enter and list the folder, so the refusal comes from the file's
  // own mode.
  if (root) ::chmod(dir.path().c_str(), 0777);
  std::string failure = test::RunInChild([&]() -> std::string {
    // The group must go first: once the user is no longer root, the process may not change its
    // group. Neither can be undone, hence the child.
    if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return "cannot drop root";
    Fixture g(dir);
    FileStore s = g.Open();
    // No bytes are passed since the child cannot read them; the parent compares them after
    // restoring the modes.
    return CheckUnreadable(g, s, "", std::strerror(EACCES));
  });
  ::chmod(dir.path().c_str(), 0700);
  ::chmod(f.path.c_str(), 0600);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(ReadBytes(f.path), before);
}

TEST(StoreFaultsTest, TheGameTellsThePlayerOnceAndNeverSavesOverAnUnreadableFile) {
  TempDir dir;
  Fixture f(dir);
  const std::string before = f.SaveProgress();
  {
    test::TestEngine e;
    auto store = std::make_unique<StoreService>(dir.file(kStoreFileName), e->log());
    store->SetReadFunction(&FailingRead);
    store->UseBackgroundWriter();
    StoreService& s = e->AddService<platform::Store>(std::move(store));
    EXPECT_EQ(s.Load(), FileStore::LoadResult::Unreadable);
    // Leaves a change unsaved, so the quit below also has something it must not write.
    s.SetFloat("PlayerDistance", 1);
    EXPECT_FALSE(s.Save());
    e->Quit();
    // One line in total for the load, the refused save and the quit.
    EXPECT_EQ(e.logLines.size(), 1u);
  }
  // Read after the engine's scope has ended, so a write made while it is torn down would show up
  // too.
  EXPECT_EQ(ReadBytes(f.path), before);
}

void SetAge(const std::string& path, int seconds) {
  struct timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= seconds;
  // utimensat takes the access time first and the modification time second; both get the same age.
  times[1] = times[0];
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

TEST(StoreFaultsTest, OpeningTheStoreRemovesTemporaryFilesLeftByAnInterruptedSave) {
  TempDir dir;
  Fixture f(dir);
  f.SaveProgress();
  const std::string stale = f.path + ".tmp-AbC123", fresh = f.path + ".tmp-XyZ987";
  const std::string notOurs1 = f.path + ".tmp-longer-name", notOurs2 = dir.file("other.tmp-AbC123");
  for (const auto& p : {stale, fresh, notOurs1, notOurs2}) {
    WriteBytes(p, "half a save");
    // Must follow the write, which would set the modification time back to now.
    SetAge(p, 3600);
  }
  SetAge(fresh, 1);  // a save of another copy of the game may still be writing it
  // A folder whose name and age both match a leftover: only plain files may be removed.
  std::filesystem::create_directory(f.path + ".tmp-Dir456");
  SetAge(f.path + ".tmp-Dir456", 3600);
  FileStore s = f.Open();
  EXPECT_EQ(s.Load(), FileStore::LoadResult::Loaded);
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(fresh));
  EXPECT_TRUE(std::filesystem::exists(notOurs1));
  EXPECT_TRUE(std::filesystem::exists(notOurs2));
  EXPECT_TRUE(std::filesystem::exists(f.path + ".tmp-Dir456"));
  EXPECT_TRUE(f.lines.empty());
  EXPECT_EQ(s.GetFloat("PlayerDistance"), 812.5f);
}

TEST(StoreFaultsTest, OnlyTheNewestDamagedCopiesAreKept) {
  TempDir dir;
  Fixture f(dir);
  // Older copies from earlier runs, named as the store names them.
  for (const char* old :
       {".damaged-20200101-000000", ".damaged-20200101-000000-2", ".damaged-20200101-000000-10"})
    WriteBytes(f.path + old, "old");
  const std::string unrelated = f.path + ".damaged-by-hand";
  WriteBytes(unrelated, "mine");
  FileStore s = f.Open();
  std::vector<std::string> kept;
  for (int i = 0; i < 8; ++i) {
    WriteBytes(f.path, "damaged " + std::to_string(i));
    ASSERT_EQ(s.Load(), FileStore::LoadResult::Damaged);
    // Eight loads can fall within one second, so the names need more than the time to differ; a
    // reused name would replace an earlier copy.
    kept.push_back(s.keptAsidePath());
  }
  int copies = 0;
  for (const auto& name : ListNames(dir.path()))
    if (name.rfind("settings.dat.damaged-2", 0) == 0) ++copies;
  EXPECT_EQ(copies, FileStore::kKeptDamaged);
  for (int i = 0; i < 8; ++i) {
    // If kKeptDamaged were 3, the copies from i = 5, 6 and 7 would have to remain and those from 0
    // to 4 be gone.
    const bool newest = i >= 8 - FileStore::kKeptDamaged;
    EXPECT_EQ(std::filesystem::exists(kept[static_cast<size_t>(i)]), newest) << i;
    if (newest) {
      EXPECT_EQ(ReadBytes(kept[static_cast<size_t>(i)]), "damaged " + std::to_string(i));
    }
  }
  EXPECT_FALSE(std::filesystem::exists(f.path + ".damaged-20200101-000000-10"));
  EXPECT_EQ(ReadBytes(unrelated), "mine");
}

TEST(StoreFaultsTest, TheBackgroundWriterWritesTheNewestValues) {
  TempDir dir;
  Fixture f(dir);
  FileStore s = f.Open();
  s.UseBackgroundWriter();
  EXPECT_EQ(s.Load(), FileStore::LoadResult::Missing);
  constexpr int kSaves = 400;
  for (int i = 1; i <= kSaves; ++i) {
    s.SetInt("n", i);
    // Lengths run from 0 to 4900: i = 49 gives 4900 and i = 50 gives 0 again. The last save, i =
    // 400, has an empty text, so a longer older one would be noticed.
    s.SetString("text", std::string(static_cast<size_t>(i % 50) * 100, 'x'));
    ASSERT_TRUE(s.Save());
    // Handing the values to the writer already counts as saved, before they are on disk.
    EXPECT_FALSE(s.hasUnsavedChanges());
  }
  ASSERT_TRUE(s.Flush());
  EXPECT_GE(s.completedWrites(), 1);
  // Fewer writes than saves are allowed, since newer values may replace ones still waiting.
  EXPECT_LE(s.completedWrites(), kSaves);
  FileStore t = f.Open();
  ASSERT_EQ(t.Load(), FileStore::LoadResult::Loaded);
  EXPECT_EQ(t.GetInt("n"), kSaves);
  EXPECT_EQ(t.values(), s.values());
  EXPECT_TRUE(f.lines.empty());
  EXPECT_EQ(ListNames(dir.path()), std::vector<std::string>{"settings.dat"});
}

TEST(StoreFaultsTest, TheBackgroundWritersFailuresAreLoggedOnceByTheGame) {
  TempDir dir;
  std::string sub = dir.file("data");
  std::filesystem::create_directory(sub);
  Log log;
  std::vector<std::string> lines;
  log.SetSink([&](std::string_view l) { lines.emplace_back(l); });
  FileStore s(sub + "/settings.dat", log);
  s.UseBackgroundWriter();
  s.SetInt("GraphicsQuality", 2);
  // Without its folder the file cannot be created, so the background write has to fail.
  std::filesystem::remove_all(sub);
  EXPECT_TRUE(s.Save());  // handed over; the write fails later
  EXPECT_FALSE(s.Flush());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("could not be saved"), std::string::npos) << lines[0];
  // The failed write makes the handed-over values count as unsaved again.
  EXPECT_TRUE(s.hasUnsavedChanges());
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(s.Save());
    // Waits for the retry to end, so each round meets a finished failure; the line count must
    // still not grow.
    s.Flush();
  }
  EXPECT_EQ(lines.size(), 1u);
  std::filesystem::create_directory(sub);
  // The result is left unchecked because it may still tell of the earlier failure; the Flush below
  // gives the outcome of this write.
  s.Save();
  EXPECT_TRUE(s.Flush());
  EXPECT_TRUE(s.Save());
  FileStore t(sub + "/settings.dat", log);
  EXPECT_EQ(t.Load(), FileStore::LoadResult::Loaded);
  EXPECT_EQ(t.GetInt("GraphicsQuality"), 2);
}

TEST(StoreFaultsTest, WhatTheGameSavedIsOnDiskWhenItQuits) {
  TempDir dir;
  test::TestEngine e;
  StoreService& store = InstallStore(e.engine, dir.path());
  EXPECT_TRUE(store.usesBackgroundWriter());
  for (int i = 0; i <= 100; ++i) {
    store.SetFloat("PlayerDistance", static_cast<float>(i));
    store.Save();
    e->Tick(0.02f);
  }
  // No frame runs after this save, so the value is on disk only if quitting waits for the writer.
  store.SetFloat("CurrentFuel", 3.5f);
  store.Save();
  e->Quit();  // the engine is still there: the quit itself has flushed the writer
  FileStore t(dir.file(kStoreFileName), e->log());
  ASSERT_EQ(t.Load(), FileStore::LoadResult::Loaded);
  EXPECT_EQ(t.GetFloat("PlayerDistance"), 100);
  EXPECT_EQ(t.GetFloat("CurrentFuel"), 3.5f);
  EXPECT_TRUE(e.logLines.empty());
}

}  // namespace
}  // namespace mm
