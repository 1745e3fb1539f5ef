/*
 * Appends analytics events to a file, one JSON object per line. Send builds the line with its time
 * stamp; before Initialize it waits in queued_, afterwards it goes to WriteLine, which rotates a
 * full file and then appends. Initialize opens the file and writes the queue in order. The first
 * failure is logged and sets failed_, after which WriteLine refuses further lines.
 */
#include "engine/services/analytics/FileAnalytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>

namespace mm {

namespace {

// Returns the text with its surrounding quotes. Bytes from 0x80 up pass through unchanged, so
// UTF-8 survives; the loop variable is unsigned because a signed char would make them negative and
// send them into the control-character branch.
std::string JsonString(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string UtcNow() {
  auto now = std::chrono::system_clock::now();
  // Whole milliseconds are split into seconds and a remainder: 1500 gives second 1 and ".500".
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(ms % 1000));
  return buf;
}

std::string NewSessionId() {
  std::random_device rd;
  std::string id;
  for (int i = 0; i < 4; ++i) {
    char buf[9];
    // Zero padding keeps each part at eight digits, so the id is always 32 characters long.
    std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(rd()));
    id += buf;
  }
  return id;
}

}  // namespace

FileAnalytics::FileAnalytics(Engine& engine, AnalyticsSettings settings)
    : engine_(engine), settings_(std::move(settings)), sessionId_(NewSessionId()) {}

FileAnalytics::~FileAnalytics() {
  if (fd_ >= 0) ::close(fd_);
}

std::string FileAnalytics::filePath() const {
  return settings_.dataDir + "/" + settings_.fileName;
}

void FileAnalytics::Fail(const std::string& why) {
  if (!failed_) engine_.log().Error("Analytics: " + why + "; events are not recorded");
  failed_ = true;
}

void FileAnalytics::Initialize() {
  if (initialized_) return;
  // Set before the file is opened, so a failed open is not retried and later events are dropped by
  // WriteLine instead of piling up in the queue.
  initialized_ = true;
  if (settings_.dataDir.empty()) {
    Fail("no data directory");
    return;
  }
  std::error_code ec;
  // The error code is ignored here because a missing directory makes OpenFile fail and report it.
  std::filesystem::create_directories(settings_.dataDir, ec);
  OpenFile();
  auto queued = std::move(queued_);
  queued_.clear();
  for (auto& line : queued) WriteLine(line);
}

bool FileAnalytics::OpenFile() {
  const std::string path = filePath();
  fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    Fail("cannot open " + path + ": " + std::strerror(errno));
    return false;
  }
  // A line cut short by an earlier power loss is closed off so the next line stands alone.
  needsNewline_ = false;
  struct stat st {};
  if (::fstat(fd_, &st) == 0 && st.st_size > 0) {
    // fd_ is write-only, so the last byte is read through a second descriptor. If that fails, last
    // stays a newline and no extra one is added.
    int rfd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    char last = '\n';
    if (rfd >= 0) {
      if (::pread(rfd, &last, 1, st.st_size - 1) != 1) last = '\n';
      ::close(rfd);
    }
    needsNewline_ = last != '\n';
  }
  return true;
}

// Keeps one older file, under the same name with ".1" added, and leaves fd_ negative if the new
// file cannot be opened.
void FileAnalytics::Rotate() {
  const std::string path = filePath();
  ::close(fd_);
  fd_ = -1;
  // The rename replaces the older file in one step; if it fails the file is emptied
  // instead, so the limit holds either way.
  if (::rename(path.c_str(), (path + ".1").c_str()) != 0) {
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  }
  OpenFile();
}

void FileAnalytics::NewDesignEvent(std::string_view eventName) {
  Send(eventName, nullptr);
}

void FileAnalytics::NewDesignEvent(std::string_view eventName, float value) {
  Send(eventName, &value);
}

void FileAnalytics::Send(std::string_view name, const float* value) {
  if (name.size() > settings_.maxNameBytes) {
    // name[n] is the first byte cut off. With a limit of 4, "abcé" takes 5 bytes and name[4] is
    // the second byte of "é", so n steps back to 3 and "abc" remains.
    size_t n = settings_.maxNameBytes;
    // Back to the start of a UTF-8 character, so the cut name is still text.
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    name = name.substr(0, n);
  }
  std::string line = "{\"event\":\"design\",\"name\":" + JsonString(name) +
                     ",\"ts\":" + JsonString(UtcNow()) + ",\"session\":" + JsonString(sessionId_) +
                     ",\"version\":" + JsonString(settings_.gameVersion);
  if (value) {
    // JSON has no NaN or infinity, so those become null.
    if (std::isfinite(*value)) {
      char buf[32];
      // Nine significant digits are enough to read the same float back.
      std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(*value));
      line += std::string(",\"value\":") + buf;
    } else {
      line += ",\"value\":null";
    }
  }
  line += "}\n";
  if (!initialized_) {
    // Once 1000 lines wait, newer ones are dropped and the earliest kept.
    if (queued_.size() < 1000) queued_.push_back(std::move(line));
    return;
  }
  WriteLine(line);
}

bool FileAnalytics::WriteLine(const std::string& line) {
  if (fd_ < 0 || failed_) return false;
  struct stat st {};
  bool haveSize = ::fstat(fd_, &st) == 0;
  // An empty file is never rotated, so a line longer than the limit is still written. The extra 1
  // leaves room for a repair newline: with a limit of 1000 and 950 bytes used, a 49-byte line fits
  // and a 50-byte one rotates.
  if (haveSize && S_ISREG(st.st_mode) && st.st_size > 0 &&
      st.st_size + static_cast<long long>(line.size()) + 1 > settings_.maxFileBytes) {
    Rotate();
    if (fd_ < 0) return false;
    // Measured again because the size is also the length to cut back to after a partial write, and
    // rotation changed the file.
    haveSize = ::fstat(fd_, &st) == 0;
  }
  std::string buf = needsNewline_ ? "\n" + line : line;
  // One write() of the whole line: with O_APPEND the line lands whole or, when the disk
  // is full, is cut back so no torn line stays.
  ssize_t n;
  do {
    n = ::write(fd_, buf.data(), buf.size());
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(buf.size())) {
    needsNewline_ = false;
    ++written_;
    return true;
  }
  // A short write sets no errno, so it is reported as a full disk.
  int err = n < 0 ? errno : ENOSPC;
  if (n > 0 && haveSize && ::ftruncate(fd_, st.st_size) != 0) needsNewline_ = true;
  Fail("cannot write " + filePath() + ": " + std::strerror(err));
  return false;
}

FileAnalytics& InstallAnalytics(Engine& engine, AnalyticsSettings settings) {
  auto& a = engine.AddService<platform::Analytics>(
      std::make_unique<FileAnalytics>(engine, std::move(settings)));
  engine.AlsoProvide<FileAnalytics>(&a);
  return a;
}

}  // namespace mm
