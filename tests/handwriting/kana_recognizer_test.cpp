// SPDX-License-Identifier: MIT
#include "handwriting/kana_recognizer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "handwriting/zinnia_library.h"

namespace torakuni::handwriting {
namespace {

// A kana's template as drawn on a 400-pixel canvas, off centre.
InkDrawing Drawn(const std::string& kana) {
  // The result is dereferenced unchecked, so the kana passed in must have a template. The copy
  // leaves the template itself unscaled.
  InkDrawing drawing = *KanaTemplate(kana);
  // The same factor on both axes keeps the shape, so only size and place change: a point at (50,
  // 50) lands at (200, 150).
  for (InkStroke& stroke : drawing)
    for (InkPoint& p : stroke) p = {p.x * 2.2 + 90, p.y * 2.2 + 40};
  return drawing;
}

// The problem text is dropped because callers only need to know whether to skip, so a machine
// without the library skips these tests instead of failing them.
bool HaveZinnia() {
  std::string problem;
  return ZinniaAvailable(problem);
}

// Results are stored in the order the callbacks run, so comparing each id with its index checks
// the order as well as the pairing.
TEST(KanaRecognizer, ReadsTheKanaOnItsThreadInTheOrderAsked) {
  if (!HaveZinnia()) GTEST_SKIP() << "libzinnia0 is not installed";
  // The first path does not exist, so the test passes only if the recognizer goes on to the second
  // one and leaves no problem text behind.
  KanaRecognizer recognizer({"/nonexistent/kana.model", TORAKUNI_KANA_MODEL});
  recognizer.Prepare();
  std::promise<std::vector<Recognition>> all;
  std::vector<Recognition> got;
  const auto caller = std::this_thread::get_id();
  std::mutex mutex;
  const std::vector<std::string> kana = {"く", "し", "ツ", "シ", "ぎ", "ヲ"};
  for (std::size_t i = 0; i < kana.size(); ++i) {
    // The callback runs on another thread and writes to locals of this test by reference, hence
    // the mutex around the shared vector.
    recognizer.Recognise(i, {Drawn(kana[i])}, [&, caller](Recognition recognition) {
      EXPECT_NE(std::this_thread::get_id(), caller);
      std::lock_guard lock(mutex);
      got.push_back(std::move(recognition));
      // A promise can be set only once, so it is set by the sixth callback alone, with a copy of
      // the whole list.
      if (got.size() == kana.size()) all.set_value(got);
    });
  }
  auto future = all.get_future();
  // The time limit turns a callback that does not come into a failure instead of a hang.
  ASSERT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  const auto results = future.get();
  ASSERT_EQ(results.size(), kana.size());
  EXPECT_TRUE(recognizer.Ready());
  for (std::size_t i = 0; i < kana.size(); ++i) {
    EXPECT_EQ(results[i].id, i);
    EXPECT_EQ(results[i].problem, "");
    ASSERT_EQ(results[i].boxes.size(), 1u);
    const auto candidates = KanaCandidates(results[i].boxes[0]);
    ASSERT_FALSE(candidates.empty());
    EXPECT_EQ(candidates.front().text, kana[i]);
  }
}

TEST(KanaRecognizer, ClassifyNowGivesCandidatesBestFirst) {
  if (!HaveZinnia()) GTEST_SKIP() << "libzinnia0 is not installed";
  KanaRecognizer recognizer({TORAKUNI_KANA_MODEL});
  const auto candidates = recognizer.ClassifyNow(Drawn("ソ"));
  // Stops the test here if there are fewer than two candidates, since the score comparison below
  // reads index 1.
  ASSERT_GE(candidates.size(), 2u);
  EXPECT_EQ(candidates.front().text, "ソ");
  EXPECT_GT(candidates[0].score, candidates[1].score);
  // A drawing without strokes is valid input and yields no candidates.
  EXPECT_TRUE(recognizer.ClassifyNow({}).empty());
}

TEST(KanaRecognizer, NoModelIsSaidInFrench) {
  if (!HaveZinnia()) GTEST_SKIP() << "libzinnia0 is not installed";
  KanaRecognizer recognizer({"/nonexistent/kana.model"});
  std::promise<Recognition> done;
  recognizer.Recognise(7, {Drawn("く")}, [&](Recognition r) { done.set_value(std::move(r)); });
  auto future = done.get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  const Recognition recognition = future.get();
  EXPECT_EQ(recognition.id, 7u);
  // A failed request still calls back with its own id, but with no boxes, so the problem text is
  // what tells the caller why.
  EXPECT_TRUE(recognition.boxes.empty());
  EXPECT_NE(recognition.problem.find("le modèle des kanas est introuvable"), std::string::npos) << recognition.problem;
  EXPECT_FALSE(recognizer.Ready());
}

TEST(KanaRecognizer, ClosesWithRequestsStillQueued) {
  // Closing the window with drawings still to read neither waits for them
  // nor calls back.
  std::atomic<int> calls = 0;
  {
    // The inner scope destroys the recognizer before the count is read. The counter is declared
    // outside it so that it outlives the callbacks that increment it.
    KanaRecognizer recognizer({TORAKUNI_KANA_MODEL});
    for (int i = 0; i < 50; ++i) {
      // At 200 ms a callback, running all 50 would take about 10 seconds, so the queue is still
      // long when the destructor starts.
      recognizer.Recognise(static_cast<std::uint64_t>(i), {Drawn("あ")}, [&](Recognition) {
        ++calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      });
    }
  }
  // A few callbacks may have run before the close, so the test asks for fewer than 50, not for
  // zero.
  EXPECT_LT(calls, 50);
}

TEST(KanaRecognizer, WithoutTheLibrarySaysWhatToInstall) {
  // Run by ctest with TORAKUNI_ZINNIA_LIBRARY naming a missing file.
  if (std::getenv("TORAKUNI_ZINNIA_LIBRARY") == nullptr) GTEST_SKIP() << "for the run without libzinnia";
  KanaRecognizer recognizer({TORAKUNI_KANA_MODEL});
  // Nothing is prepared beforehand: this direct call has to fail quietly, with an empty list, and
  // leave the reason to be read from Problem below.
  EXPECT_TRUE(recognizer.ClassifyNow(Drawn("く")).empty());
  EXPECT_FALSE(recognizer.Ready());
  EXPECT_NE(recognizer.Problem().find("installez le paquet libzinnia0"), std::string::npos) << recognizer.Problem();
}

}  // namespace
}  // namespace torakuni::handwriting
