/*
 * Stores the first 10000 lines, yet still passes later ones to sink or stderr.
 */
#include "core/Log.h"

#include <cstdio>

namespace mm {

void Log::Error(std::string_view line) {
  if (lines_.size() < 10000) lines_.emplace_back(line);
  if (sink_) {
    sink_(line);
  } else {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
}

}  // namespace mm
