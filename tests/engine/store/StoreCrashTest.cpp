// Kills a process in the middle of repeated saves and checks that the file on disk is
// always one whole saved state.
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

TEST(StoreCrashTest, KilledDuringRepeatedSavesTheFileIsAlwaysOneWholeState) {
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
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child never leaves this block: unwinding into the test would run its clean-up
      // (removing the folder) in the child.
      try {
        Log log;
        log.SetSink([](std::string_view) {});
        FileStore s(path, log);
        // A bound in case the parent never kills: a child must not outlive the test.
        for (int i = base; i < base + 100000; ++i) {
          Apply(s, StateFor(i));
          if (!s.Save()) ::_exit(3);
        }
      } catch (...) {
        ::_exit(4);
      }
      ::_exit(0);
    }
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
    ASSERT_TRUE(n == last || (n >= base && n < base + 100000))
        << "round " << round << ": state " << n << " after state " << last;
    ASSERT_EQ(s.values(), StateFor(n)) << "round " << round << ": state " << n << " is torn";
    if (n != last) ++advanced;
    last = n;
  }
  // Most kills must land after some saves, or the test proved nothing.
  EXPECT_GT(advanced, kRounds / 4);
  for (const auto& name : test::ListNames(dir.path()))
    EXPECT_EQ(name.find(".damaged-"), std::string::npos) << name;
}

}  // namespace
}  // namespace mm
