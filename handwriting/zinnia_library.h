// SPDX-License-Identifier: MIT
#pragma once
// The zinnia handwriting recogniser (libzinnia.so.0, Debian's libzinnia0;
// libzinnia-0.dll beside the program on Windows), opened at the first use:
// the program neither links against it nor pays for loading it at start-up,
// and runs without it.

#include <memory>
#include <string>
#include <vector>

#include "core/kana_writing.h"

namespace torakuni::handwriting {

// One model file opened by zinnia. Not thread-safe: one caller at a time.
class ZinniaModel {
 public:
  // The model at `path`; nullptr with the reason (French) in `problem` when
  // the library or the file cannot be opened. Safe from any thread.
  static std::unique_ptr<ZinniaModel> Open(const std::string& path, std::string& problem);
  ~ZinniaModel();
  ZinniaModel(const ZinniaModel&) = delete;
  ZinniaModel& operator=(const ZinniaModel&) = delete;

  // Zinnia's `count` best candidates for a drawing on a square `side` wide,
  // best first; empty for an empty drawing.
  std::vector<WritingCandidate> Classify(const InkDrawing& drawing, double side, std::size_t count) const;

 private:
  ZinniaModel() = default;
  std::string bytes_;           // the model file on Windows, read by zinnia where it lies
  void* recognizer_ = nullptr;  // zinnia_recognizer_t
};

// Whether the library can be loaded; the reason (French) when not.
bool ZinniaAvailable(std::string& problem);

}  // namespace torakuni::handwriting
