#pragma once
// Helpers for the settings-store tests: whole-file reads and writes, folder listings and
// running a check in a child process (for privileges, limits and kills).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/Log.h"
#include "engine/store/FileStore.h"
#include "support/TestSupport.h"

namespace mm::test {

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// File names in a folder, sorted.
inline std::vector<std::string> ListNames(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs `check` in a forked child; returns what it returns ("" means it passed), or why the
// child did not finish.
inline std::string RunInChild(const std::function<std::string()>& check) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  pid_t pid = ::fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    ::close(fds[0]);
    std::string result;
    try {
      result = check();
    } catch (...) {
      result = "the check threw";
    }
    size_t done = 0;
    while (done < result.size()) {
      ssize_t n = ::write(fds[1], result.data() + done, result.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string result;
  char buf[512];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) result.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child did not finish: " + result;
  return result;
}

// A store on <dir>/settings.dat whose log lines are kept.
struct StoreFixture {
  explicit StoreFixture(const TempDir& dir) : path(dir.file("settings.dat")) {
    log.SetSink([this](std::string_view l) { lines.emplace_back(l); });
  }
  FileStore Open() { return FileStore(path, log); }
  std::string path;
  Log log;
  std::vector<std::string> lines;
};

}  // namespace mm::test
