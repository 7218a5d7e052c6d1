// SPDX-License-Identifier: MIT
#include "handwriting/kana_recognizer.h"

#include <cmath>

#include "handwriting/zinnia_library.h"

namespace torakuni::handwriting {

KanaRecognizer::KanaRecognizer(std::vector<std::string> models)
    : models_(std::move(models)), thread_([this] { Run(); }) {}

KanaRecognizer::~KanaRecognizer() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  thread_.join();
  std::string problem;
  if (recognizer_ != nullptr) {
    if (const ZinniaLibrary* z = LoadZinniaLibrary(problem))
      z->recognizer_destroy(static_cast<zinnia_recognizer_t*>(recognizer_));
  }
}

void KanaRecognizer::Prepare() {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({});
  }
  wake_.notify_all();
}

void KanaRecognizer::Recognise(std::uint64_t id, std::vector<InkDrawing> boxes, Done done) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({id, std::move(boxes), std::move(done)});
  }
  wake_.notify_all();
}

bool KanaRecognizer::Ready() const {
  std::lock_guard lock(mutex_);
  return ready_;
}

std::string KanaRecognizer::Problem() const {
  std::lock_guard lock(mutex_);
  return problem_;
}

void KanaRecognizer::Load() {
  std::lock_guard hold(classify_);
  {
    std::lock_guard lock(mutex_);
    if (loaded_) return;
  }
  std::string problem;
  void* recognizer = nullptr;
  if (const ZinniaLibrary* z = LoadZinniaLibrary(problem)) {
    zinnia_recognizer_t* r = z->recognizer_new();
    for (const std::string& model : models_) {
      if (z->recognizer_open(r, model.c_str()) != 0) {
        recognizer = r;
        break;
      }
    }
    if (recognizer == nullptr) {
      z->recognizer_destroy(r);
      problem = "le modèle des kanas (kana.model) est introuvable";
      if (!models_.empty()) problem += " : " + models_.front();
    }
  }
  std::lock_guard lock(mutex_);
  loaded_ = true;
  recognizer_ = recognizer;
  ready_ = recognizer != nullptr;
  problem_ = problem;
}

std::vector<WritingCandidate> KanaRecognizer::Classify(const InkDrawing& box) {
  std::vector<WritingCandidate> candidates;
  std::string problem;
  const ZinniaLibrary* z = LoadZinniaLibrary(problem);
  if (z == nullptr || recognizer_ == nullptr || box.empty()) return candidates;
  const InkDrawing fitted = FittedDrawing(box, kModelSide);
  zinnia_character_t* character = z->character_new();
  z->character_set_width(character, static_cast<std::size_t>(kModelSide));
  z->character_set_height(character, static_cast<std::size_t>(kModelSide));
  std::size_t index = 0;
  for (const InkStroke& stroke : fitted) {
    if (stroke.empty()) continue;
    for (const InkPoint& p : stroke)
      z->character_add(character, index, static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
    ++index;
  }
  std::lock_guard hold(classify_);
  if (zinnia_result_t* result =
          z->recognizer_classify(static_cast<zinnia_recognizer_t*>(recognizer_), character, kCandidates)) {
    const std::size_t size = z->result_size(result);
    for (std::size_t i = 0; i < size; ++i)
      candidates.push_back({z->result_value(result, i), static_cast<double>(z->result_score(result, i))});
    z->result_destroy(result);
  }
  z->character_destroy(character);
  return candidates;
}

std::vector<WritingCandidate> KanaRecognizer::ClassifyNow(const InkDrawing& box) {
  Load();
  return Classify(box);
}

void KanaRecognizer::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      if (stop_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    Load();
    if (!job.done) continue;  // only getting ready
    Recognition recognition;
    recognition.id = job.id;
    recognition.problem = Problem();
    if (recognition.problem.empty())
      for (const InkDrawing& box : job.boxes) recognition.boxes.push_back(Classify(box));
    job.done(std::move(recognition));
  }
}

}  // namespace torakuni::handwriting
