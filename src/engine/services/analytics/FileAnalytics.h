#pragma once
// Analytics kept on the device: one JSON line per event appended to a file in the data
// directory, which is rotated at a size limit so it never grows without bound. Each line goes out
// in one write() on a file opened for appending, so a crash leaves whole lines only. When the file
// cannot be written the game goes on; the service logs one line (once) and drops events.
//
// Line: {"event":"design","name":"test_event","ts":"2026-01-02T03:04:05.678Z",
//        "session":"<32 hex digits>","version":"0.1.0"} (and "value" when one is given).
#include <string>
#include <vector>

#include "core/Engine.h"
#include "platform/Analytics.h"

namespace mm {

struct AnalyticsSettings {
  std::string dataDir;  // created when missing; empty: nothing is recorded
  std::string gameVersion = "0.1.0";
  std::string fileName = "analytics.jsonl";
  // Longer event names are cut (at a character boundary) to this many bytes.
  size_t maxNameBytes = 200;
  // When a line would take the file past this size, the file becomes "<fileName>.1"
  // (replacing an older one) and a new file is started: at most twice this on disk.
  long long maxFileBytes = 4 << 20;
};

class FileAnalytics : public Service, public platform::Analytics {
 public:
  FileAnalytics(Engine& engine, AnalyticsSettings settings);
  ~FileAnalytics() override;

  void Initialize() override;
  bool IsInitialized() const override { return initialized_; }
  void NewDesignEvent(std::string_view eventName) override;
  void NewDesignEvent(std::string_view eventName, float value) override;

  const std::string& sessionId() const { return sessionId_; }
  std::string filePath() const;
  int writtenCount() const { return written_; }

 private:
  void Send(std::string_view name, const float* value);
  bool WriteLine(const std::string& line);
  bool OpenFile();
  void Rotate();
  void Fail(const std::string& why);

  Engine& engine_;
  AnalyticsSettings settings_;
  bool initialized_ = false;
  bool failed_ = false;
  bool needsNewline_ = false;
  int fd_ = -1;
  int written_ = 0;
  std::string sessionId_;
  std::vector<std::string> queued_;
};

FileAnalytics& InstallAnalytics(Engine& engine, AnalyticsSettings settings);

}  // namespace mm
