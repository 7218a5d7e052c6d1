// SPDX-License-Identifier: MIT
#include "sound/kana_voice.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/file_system.h"
#include "core/voice.h"
#include "core/wav.h"

namespace torakuni::sound {
namespace {

// Loads one WAV clip per kana cell into a grid and turns lists of cells into the samples a
// ClipPlayer says. Start runs Load once on its own thread; Load publishes the finished grid under
// `mutex_` and starts the player if no clip is missing. Say stays silent until then. Available and
// Problem report a loading failure first, then the player's own state.
constexpr std::uintmax_t kLargestClip = 1 << 20;  // a clip is a few kilobytes

std::shared_ptr<const Samples> ReadClip(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error || size > kLargestClip) return nullptr;
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  const auto clip = ReadWav(bytes.str());
  // The samples carry no format of their own, and the player is built for kRate, so a clip at
  // another rate would play at the wrong speed and pitch.
  if (!clip || clip->rate != KanaVoice::kRate || clip->channels != 1 || clip->samples.empty()) return nullptr;
  return std::make_shared<const Samples>(clip->samples);
}

}  // namespace

KanaVoice::KanaVoice() = default;

KanaVoice::~KanaVoice() {
  // The loader uses this object's members, and destroying a thread still joinable ends the
  // program.
  if (loader_.joinable()) loader_.join();
}

void KanaVoice::Start(std::vector<std::string> folders) {
  std::lock_guard lock(mutex_);
  // A second thread assigned over a joinable `loader_` would end the program.
  if (started_) return;
  started_ = true;
  loader_ = std::thread([this, folders = std::move(folders)] { Load(folders); });
}

void KanaVoice::Load(const std::vector<std::string>& folders) {
  std::string folder = folders.empty() ? std::string() : folders.front();
  for (const std::string& candidate : folders) {
    std::error_code error;
    // The clip of cell (0, 0) stands for the whole folder; if none has it, the first folder is
    // tried and named in the problem.
    if (std::filesystem::is_regular_file(files::PathOf(candidate) / ClipFileName(0, 0), error)) {
      folder = candidate;
      break;
    }
  }
  // Filled without the lock, so callers never wait for the disk.
  decltype(clips_) clips{};
  std::string missing;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      const std::string name = ClipFileName(row, col);
      if (name.empty()) continue;
      auto clip = ReadClip(files::PathOf(folder) / name);
      if (clip == nullptr && missing.empty()) missing = name;
      clips[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = std::move(clip);
    }
  }
  {
    std::lock_guard lock(mutex_);
    clips_ = std::move(clips);
    loaded_ = missing.empty();
    if (!missing.empty())
      problem_ = "les sons des kanas sont absents ou illisibles (" + folder + "/" + missing + ")";
  }
  if (missing.empty()) player_.Start();
}

void KanaVoice::Say(const std::vector<Cell>& cells) {
  {
    std::lock_guard lock(mutex_);
    if (!loaded_) return;
  }
  // Sequence takes `mutex_` itself, hence the lock released above.
  player_.Play(Sequence(cells));
}

std::shared_ptr<const Samples> KanaVoice::Sequence(const std::vector<Cell>& cells) const {
  std::lock_guard lock(mutex_);
  auto clipOf = [this](const Cell& cell) -> const Samples* {
    const auto [row, col] = cell;
    if (row < 0 || row >= kRows || col < 0 || col >= kCols) return nullptr;
    return clips_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)].get();
  };
  if (cells.size() == 1) {  // the usual case: the clip itself, shared, not copied
    const auto [row, col] = cells.front();
    // A cell outside the grid or without a clip falls through and gives an empty sequence, not a
    // null one.
    if (clipOf(cells.front()) != nullptr) return clips_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
  }
  auto sequence = std::make_shared<Samples>();
  // In samples: 16000 * 200 / 1000 = 3200.
  const auto pause = static_cast<std::size_t>(kRate * kPause.count() / 1000);
  for (const Cell& cell : cells) {
    const Samples* clip = clipOf(cell);
    if (clip == nullptr) continue;
    // Between clips only: two clips of 4000 samples give 4000 + 3200 + 4000 = 11200, and a skipped
    // cell adds no pause.
    if (!sequence->empty()) sequence->insert(sequence->end(), pause, 0);
    sequence->insert(sequence->end(), clip->begin(), clip->end());
  }
  return sequence;
}

KanaVoice::Availability KanaVoice::Available() const {
  {
    std::lock_guard lock(mutex_);
    // Tested before `loaded_`, which is false after a failure as well as during loading.
    if (!problem_.empty()) return Availability::Unavailable;
    if (!loaded_) return Availability::Unknown;
  }
  switch (player_.CurrentState()) {
    case ClipPlayer::State::Ready:
      return Availability::Ready;
    case ClipPlayer::State::Unavailable:
      return Availability::Unavailable;
    default:
      return Availability::Unknown;
  }
}

std::string KanaVoice::Problem() const {
  {
    std::lock_guard lock(mutex_);
    if (!problem_.empty()) return problem_;
  }
  return player_.Problem();
}

KanaVoice::Availability KanaVoice::WaitUntilSettled(std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (Available() == Availability::Unknown && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // Asked once more, so a timeout gives the state as it is then, possibly still Unknown.
  return Available();
}

}  // namespace torakuni::sound
