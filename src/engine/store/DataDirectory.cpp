/*
 * Works out which folder holds the player's files, from the caller's override, the environment and
 * at last the account record, and creates it on request. Working out the path creates nothing;
 * ResolveDataDirectory does both steps. Failure shows as an empty path or false, and the reason
 * goes through an error pointer that may be null.
 */
#include "engine/store/DataDirectory.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace mm {

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// sysconf gives -1 when there is no fixed limit, hence the fallback size. A zero result with
// `found` null means the user has no record. The folder name points into `buf`, so it is copied
// out on return.
std::string AccountHome() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found ||
      !found->pw_dir)
    return {};
  return found->pw_dir;
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

std::string DataDirectoryPath(const std::string& overrideDir, std::string* error) {
  if (!overrideDir.empty()) return overrideDir;
  if (std::string dir = Env("MM_DATA_DIR"); !dir.empty()) return dir;
  if (std::string xdg = Env("XDG_DATA_HOME"); !xdg.empty() && xdg[0] == '/')
    return xdg + "/" + kDataDirectoryName;
  std::string home = Env("HOME");
  if (home.empty()) home = AccountHome();
  if (home.empty()) {
    SetError(error, "no folder for the game's files: HOME is not set; use --data-dir");
    return {};
  }
  return home + "/.local/share/" + kDataDirectoryName;
}

bool MakeDirectories(const std::string& dir, std::string* error) {
  if (dir.empty()) {
    SetError(error, "empty folder name");
    return false;
  }
  // Every prefix that ends at a separator, then the whole path.
  for (size_t i = 1; i <= dir.size(); ++i) {
    // For "/a//b/" this makes "/a" and then "/a//b"; the check below skips the empty parts at
    // doubled and trailing slashes.
    if (i < dir.size() && dir[i] != '/') continue;
    if (dir[i - 1] == '/') continue;
    std::string part = dir.substr(0, i);
    // EEXIST also comes back for a plain file. In mid-path the next mkdir then fails, and at the
    // end the stat below finds it.
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      SetError(error, "cannot create folder \"" + part + "\": " + std::strerror(errno));
      return false;
    }
  }
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0) {
    SetError(error, "cannot use folder \"" + dir + "\": " + std::strerror(errno));
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    SetError(error, "\"" + dir + "\" is not a folder");
    return false;
  }
  return true;
}

std::string ResolveDataDirectory(const std::string& overrideDir, std::string* error) {
  std::string dir = DataDirectoryPath(overrideDir, error);
  if (dir.empty() || !MakeDirectories(dir, error)) return {};
  return dir;
}

}  // namespace mm
