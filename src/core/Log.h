#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mm {

// The game's log: error lines only. Lines go to stderr unless a sink is set (tests capture).
class Log {
 public:
  void Error(std::string_view line);
  void SetSink(std::function<void(std::string_view)> sink) { sink_ = std::move(sink); }
  // Every line written so far, kept for tests and the desktop's developer overlay.
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::function<void(std::string_view)> sink_;
  std::vector<std::string> lines_;
};

}  // namespace mm
