/*
 * Checks how the folder for saved data is chosen and created. DataDirectoryPath picks a path from
 * the override, three environment variables or the account's home, and ResolveDataDirectory also
 * makes the folder. A failure is an empty result with the reason in error. Tests that depend on
 * the environment change it through EnvGuard, since variables belong to the whole process and
 * would leak into later tests.
 */
#include "engine/store/DataDirectory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include "StoreTestSupport.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

// Sets or clears environment variables for one test and puts the old values back.
class EnvGuard {
 public:
  ~EnvGuard() {
    for (auto& [name, old] : saved_) {
      if (old)
        ::setenv(name.c_str(), old->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }
  void Set(const std::string& name, const char* value) {
    Remember(name);
    if (value)
      ::setenv(name.c_str(), value, 1);
    else
      ::unsetenv(name.c_str());
  }

 private:
  // Only the first call for a name stores anything, so setting a variable twice cannot replace its
  // original value with a test value. The text is copied because a later setenv may invalidate the
  // pointer from getenv.
  void Remember(const std::string& name) {
    for (auto& s : saved_)
      if (s.first == name) return;
    const char* v = std::getenv(name.c_str());
    saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// For the three variables a null pointer means cleared and "" means set but empty. overrideDir
// uses "" for no override and is not null in any case.
struct PathCase {
  const char* name;
  const char* overrideDir;
  const char* mmDataDir;
  const char* xdgDataHome;
  const char* home;
  const char* expected;
};

TEST(DataDirectoryTest, PicksTheFirstSetSourceInOrder) {
  const PathCase cases[] = {
      {"override wins", "/o", "/m", "/x", "/h", "/o"},
      {"MM_DATA_DIR next", "", "/m", "/x", "/h", "/m"},
      {"XDG_DATA_HOME next", "", nullptr, "/x", "/h", "/x/mirage-mile"},
      {"HOME last", "", nullptr, nullptr, "/h", "/h/.local/share/mirage-mile"},
      {"empty variables count as unset", "", "", "", "/h", "/h/.local/share/mirage-mile"},
      {"relative XDG_DATA_HOME is ignored", "", nullptr, "rel/x", "/h",
       "/h/.local/share/mirage-mile"},
      {"relative override is used as given", "here", "/m", "/x", "/h", "here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so its destructor restores the variables before the next case
    // starts.
    EnvGuard env;
    env.Set("MM_DATA_DIR", c.mmDataDir);
    env.Set("XDG_DATA_HOME", c.xdgDataHome);
    env.Set("HOME", c.home);
    std::string error;
    EXPECT_EQ(DataDirectoryPath(c.overrideDir, &error), c.expected);
    EXPECT_EQ(error, "");
  }
}

TEST(DataDirectoryTest, WithoutHomeFallsBackToTheAccountsHome) {
  EnvGuard env;
  env.Set("MM_DATA_DIR", nullptr);
  env.Set("XDG_DATA_HOME", nullptr);
  env.Set("HOME", nullptr);
  std::string error;
  std::string dir = DataDirectoryPath("", &error);
  // The result depends on the account that runs the test, so both outcomes are accepted, each with
  // its own checks.
  if (dir.empty()) {
    EXPECT_NE(error, "");  // an account without a home: a reason, not a guess
  } else {
    EXPECT_TRUE(dir.ends_with("/.local/share/mirage-mile")) << dir;
    EXPECT_EQ(dir[0], '/');
  }
}

TEST(DataDirectoryTest, ResolveCreatesMissingFoldersPrivately) {
  test::TempDir tmp;
  EnvGuard env;
  env.Set("MM_DATA_DIR", nullptr);
  env.Set("XDG_DATA_HOME", nullptr);
  env.Set("HOME", tmp.path().c_str());
  std::string error;
  std::string dir = ResolveDataDirectory("", &error);
  ASSERT_EQ(dir, tmp.path() + "/.local/share/mirage-mile") << error;
  for (const std::string& p : {tmp.path() + "/.local", tmp.path() + "/.local/share", dir}) {
    struct stat st;
    ASSERT_EQ(::stat(p.c_str(), &st), 0) << p;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << p;
    // A mode of 0700 leaves 0 under this mask, while 0755 would leave 055. The parents are checked
    // too, as the same call creates them.
    EXPECT_EQ(st.st_mode & 0077, 0u) << p;  // no access for group or others
  }
  // An existing folder is fine and keeps its mode.
  ::chmod(dir.c_str(), 0755);
  EXPECT_EQ(ResolveDataDirectory("", &error), dir);
  struct stat st;
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST(DataDirectoryTest, ResolveUsesTheOverrideAndCreatesIt) {
  test::TempDir tmp;
  std::string error;
  // The doubled and the trailing slash come back unchanged in the result, while the folder on disk
  // is plain a/b/c.
  std::string want = tmp.path() + "/a/b//c/";
  EXPECT_EQ(ResolveDataDirectory(want, &error), want) << error;
  EXPECT_TRUE(std::filesystem::is_directory(tmp.path() + "/a/b/c"));
}

TEST(DataDirectoryTest, AFileInTheWayIsAnErrorNotAThrow) {
  test::TempDir tmp;
  test::WriteBytes(tmp.file("file"), "x");
  std::string error;
  EXPECT_EQ(ResolveDataDirectory(tmp.file("file"), &error), "");
  EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
  // Cleared so that the message of the first failure cannot satisfy the check on the second.
  error.clear();
  EXPECT_EQ(ResolveDataDirectory(tmp.file("file") + "/below", &error), "");
  EXPECT_NE(error.find(tmp.file("file")), std::string::npos) << error;
}

}  // namespace
}  // namespace mm
