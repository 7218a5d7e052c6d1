// SPDX-License-Identifier: MIT
#include "handwriting/kana_recognizer.h"

namespace torakuni::handwriting {

// The thread starts last: `thread_` is declared after every other member, so Run finds the
// mutexes, queue and flags already built.
KanaRecognizer::KanaRecognizer(std::vector<std::string> models)
    : models_(std::move(models)), thread_([this] { Run(); }) {}

// Queued jobs are dropped without their `done` being called, but a job already taken by Run
// finishes, callback included, before the join returns.
KanaRecognizer::~KanaRecognizer() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  thread_.join();
}

void KanaRecognizer::Prepare() {
  {
    std::lock_guard lock(mutex_);
    // A job with no `done` makes Run load the model and nothing more.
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
  // `classify_` is held for the whole load, so a concurrent caller waits, then returns at
  // `loaded_`. `mutex_` is taken only briefly, after `classify_`, so Ready and Recognise don't
  // wait on the model files.
  std::lock_guard hold(classify_);
  {
    std::lock_guard lock(mutex_);
    if (loaded_) return;
  }
  std::string problem;
  std::unique_ptr<ZinniaModel> model;
  for (const std::string& path : models_) {
    std::string missing;
    model = ZinniaModel::Open(path, problem);
    if (model || !ZinniaAvailable(missing)) break;
  }
  if (!model && problem.empty()) problem = "aucun modèle des kanas n'est indiqué";
  // If the first path fails and the second opens, the first's message must go, since Run reads
  // nothing when a problem is set.
  if (model) problem.clear();
  std::lock_guard lock(mutex_);
  loaded_ = true;
  model_ = std::move(model);
  ready_ = model_ != nullptr;
  problem_ = problem;
}

std::vector<WritingCandidate> KanaRecognizer::Classify(const InkDrawing& box) {
  std::lock_guard hold(classify_);
  if (!model_ || box.empty()) return {};
  return model_->Classify(FittedDrawing(box, kModelSide), kModelSide, kCandidates);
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
    // Called even on failure, with `boxes` empty, and without `mutex_` held, so the callback may
    // queue another request.
    job.done(std::move(recognition));
  }
}

}  // namespace torakuni::handwriting
