// Kills a process in the middle of repeated saves and checks that the file on disk is
// always one whole saved state.
#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <random>
#include <string>

#include "StoreTestSupport.h"
#include "engine/store/FileStore.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

// State number i: every key derived from i, with a text whose length varies so files of
// many sizes (some spanning several pages) are written.
StoreValues StateFor(int i) {
  StoreValues v;
  v["n"] = i;
  v["PlayerDistance"] = static_cast<float>(i) * 0.25f;
  v["CurrentFuel"] = static_cast<float>(i % 100) + 0.5f;
  v["text"] = std::string(static_cast<size_t>(i) * 37 % 9000, static_cast<char>('a' + i % 26));
  if (i % 3 == 0) v["sometimes"] = -i;
  return v;
}

void Apply(FileStore& s, const StoreValues& v) {
  s.DeleteAll();
  for (const auto& [key, value] : v) {
    if (auto* f = std::get_if<float>(&value))
      s.SetFloat(key, *f);
    else if (auto* n = std::get_if<int>(&value))
      s.SetInt(key, *n);
    else
      s.SetString(key, std::get<std::string>(value));
  }
}

void SleepMicros(long us) {
  timespec ts{us / 1000000, (us % 1000000) * 1000};
  while (::nanosleep(&ts, &ts) != 0) {
  }
}

// `background`: the child saves through the background writer, as the game does, and
// waits for its first save to be written before the kill may come.
void KillDuringSaves(bool background) {
  test::TempDir dir;
  const std::string path = dir.file("settings.dat");
  Log quiet;
  quiet.SetSink([](std::string_view) {});
  {
    FileStore s(path, quiet);
    Apply(s, StateFor(0));
    ASSERT_TRUE(s.Save());
  }

  std::mt19937 rng(20261227);
  std::uniform_int_distribution<long> pause(0, 6000);  // microseconds before the kill
  constexpr int kRounds = 200;
  int last = 0, advanced = 0;
  for (int round = 1; round <= kRounds; ++round) {
    const int base = round * 1000000;
    // The child says when its first save is done, so the kill's random moment counts from
    // there and not from a fork that a busy machine may take long to schedule.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child never leaves this block: unwinding into the test would run its clean-up
      // (removing the folder) in the child.
      ::close(ready[0]);
      try {
        Log log;
        log.SetSink([](std::string_view) {});
        FileStore s(path, log);
        if (background) s.UseBackgroundWriter();
        // A bound in case the parent never kills: a child must not outlive the test.
        for (int i = base; i < base + 100000; ++i) {
          Apply(s, StateFor(i));
          if (!s.Save()) ::_exit(3);
          if (i == base) {
            if (background && !s.Flush()) ::_exit(3);
            const char byte = 1;
            if (::write(ready[1], &byte, 1) != 1) ::_exit(5);
            ::close(ready[1]);
          }
        }
      } catch (...) {
        ::_exit(4);
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    while (::read(ready[0], &byte, 1) < 0 && errno == EINTR) {
    }
    ::close(ready[0]);  // a child that failed its first save closed the pipe unread
    SleepMicros(pause(rng));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself, status " << status;

    std::vector<std::string> lines;
    Log log;
    log.SetSink([&](std::string_view l) { lines.emplace_back(l); });
    FileStore s(path, log);
    ASSERT_EQ(s.Load(), FileStore::LoadResult::Loaded)
        << "round " << round << ": " << (lines.empty() ? "" : lines[0]) << " files: " << [&] {
             std::string all;
             for (const auto& name : test::ListNames(dir.path())) all += name + " ";
             return all;
           }();
    const int n = s.GetInt("n", -1);
    // The child's first save had finished, so nothing older than it may come back.
    ASSERT_TRUE(n >= base && n < base + 100000)
        << "round " << round << ": state " << n << " after state " << last;
    ASSERT_EQ(s.values(), StateFor(n)) << "round " << round << ": state " << n << " is torn";
    if (n != last) ++advanced;
    last = n;
  }
  // Every child finished a save before its kill, so every round moved the file on.
  EXPECT_EQ(advanced, kRounds);
  for (const auto& name : test::ListNames(dir.path()))
    EXPECT_EQ(name.find(".damaged-"), std::string::npos) << name;
}

TEST(StoreCrashTest, KilledDuringRepeatedSavesTheFileIsAlwaysOneWholeState) {
  KillDuringSaves(false);
}

TEST(StoreCrashTest, KilledWhileTheBackgroundWriterSavesTheFileIsAlwaysOneWholeState) {
  KillDuringSaves(true);
}

}  // namespace
}  // namespace mm
