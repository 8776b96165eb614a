#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/process.h"

namespace verstamp {

// Keeps the first line of a child's output, fed to it in chunks as they are
// read, up to kFirstLineByteLimit bytes; everything after is dropped.
class FirstLineReader {
 public:
  void Take(std::string_view chunk) {
    if (done_) return;
    const std::size_t end = chunk.find('\n');
    const std::size_t wanted = end == std::string_view::npos ? chunk.size() : end + 1;
    line_.append(chunk.substr(0, std::min(wanted, kFirstLineByteLimit - line_.size())));
    done_ = end != std::string_view::npos || line_.size() >= kFirstLineByteLimit;
  }
  std::string Release() { return std::move(line_); }

 private:
  std::string line_;
  bool done_ = false;
};

}  // namespace verstamp
