// SPDX-License-Identifier: MIT
#pragma once
// Reads the kana in drawings, with zinnia and the kana model, on a thread of
// its own: the model is loaded there at the first request (or when asked to
// get ready), and every drawing is recognised there, so that the window that
// asks never waits.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/kana_writing.h"
#include "handwriting/zinnia_library.h"

namespace torakuni::handwriting {

// The side of the square in which drawings are handed to zinnia (the kana
// model was trained at this size).
inline constexpr double kModelSide = 300;
// How many candidates zinnia gives per box: every kana of the model may
// come back, so that the filter finds the kana among whatever else a model
// knows.
inline constexpr std::size_t kCandidates = 40;

struct Recognition {
  std::uint64_t id = 0;
  // Each box's candidates, best first; empty when nothing could be read.
  std::vector<std::vector<WritingCandidate>> boxes;
  // French, when the recogniser cannot work (no library, no model).
  std::string problem;
};

class KanaRecognizer {
 public:
  using Done = std::function<void(Recognition)>;

  // `models`: the model files to try, in order; the first that opens is used.
  explicit KanaRecognizer(std::vector<std::string> models);
  ~KanaRecognizer();
  KanaRecognizer(const KanaRecognizer&) = delete;
  KanaRecognizer& operator=(const KanaRecognizer&) = delete;

  // Starts loading the library and the model on the recogniser's thread.
  void Prepare();
  // Reads each box of a drawing; `done` is called on the recogniser's
  // thread, in the order of the requests.
  void Recognise(std::uint64_t id, std::vector<InkDrawing> boxes, Done done);
  // When it is ready to work without waiting: the model is loaded.
  bool Ready() const;
  // French, once loading failed; empty otherwise.
  std::string Problem() const;

  // Reads one box on the caller's thread, loading the model first if need
  // be (the benchmark's reference: zinnia's classify call alone).
  std::vector<WritingCandidate> ClassifyNow(const InkDrawing& box);

 private:
  void Run();
  void Load();  // on the recogniser's thread, or the caller's for ClassifyNow
  std::vector<WritingCandidate> Classify(const InkDrawing& box);

  struct Job {
    std::uint64_t id = 0;
    std::vector<InkDrawing> boxes;
    Done done;
  };
  std::vector<std::string> models_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stop_ = false;
  bool loaded_ = false;    // Load has run
  bool ready_ = false;
  std::string problem_;
  std::unique_ptr<ZinniaModel> model_;
  std::mutex classify_;  // one classify at a time on the model
  std::thread thread_;
};

}  // namespace torakuni::handwriting
