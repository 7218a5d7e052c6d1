// SPDX-License-Identifier: MIT
#pragma once
// The kana's voice: the 104 clips of data/voice, loaded from a folder on a
// thread of their own, and said through a ClipPlayer, one kana or a page of
// them one after the other. No Qt. Every call returns at once.

#include <array>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/kana_table.h"
#include "sound/clip_player.h"

namespace torakuni::sound {

class KanaVoice {
 public:
  enum class Availability { Unknown, Ready, Unavailable };
  using Cell = std::pair<int, int>;  // 0-based row and column

  // The clips' rate (packaging/voice/make-clips) and the pause between two
  // kana said in a row.
  static constexpr std::uint32_t kRate = 16000;
  static constexpr std::chrono::milliseconds kPause{200};

  KanaVoice();
  ~KanaVoice();
  KanaVoice(const KanaVoice&) = delete;
  KanaVoice& operator=(const KanaVoice&) = delete;

  // Loads the clips from the first of `folders` that holds them and connects
  // to the sound server, on threads of their own; does nothing when already
  // started.
  void Start(std::vector<std::string> folders);
  // Says these kana one after the other (cells without a clip are skipped),
  // cutting short whatever is being said. Nothing before the clips are loaded.
  void Say(const std::vector<Cell>& cells);

  // Unknown while loading and connecting; Unavailable with a French reason
  // when the clips or the server are missing.
  Availability Available() const;
  std::string Problem() const;
  // Waits until loaded and connected or known unavailable, at most `timeout`.
  // For tests and benchmarks: the program never waits.
  Availability WaitUntilSettled(std::chrono::milliseconds timeout) const;

  // The samples said for these cells, pauses included (what Say hands over).
  std::shared_ptr<const Samples> Sequence(const std::vector<Cell>& cells) const;
  ClipPlayer& Player() { return player_; }

 private:
  void Load(const std::vector<std::string>& folders);

  ClipPlayer player_{kRate};
  mutable std::mutex mutex_;
  bool started_ = false;
  bool loaded_ = false;
  std::string problem_;  // why the clips could not be loaded
  std::array<std::array<std::shared_ptr<const Samples>, kCols>, kRows> clips_{};
  std::thread loader_;
};

}  // namespace torakuni::sound
