// SPDX-License-Identifier: MIT
// How well the writing window marks drawings of the 104 kana in both
// alphabets (bench/run_writing): drawings made from the stroke templates by
// the simulated hands of bench/handwriting_sim.h, from seeds the kana model
// was not trained on, read by the program's own recogniser (zinnia opened
// at run time) and marked by the core's rules, as the window does.
//   writing_bench [DRAWINGS_PER_KANA] [FULL_MODEL]
// Prints: top-1 among kana on the plain templates and on perturbed drawings,
// the look-alike groups' share, the commonest confusions, how often strokes
// in the wrong order or direction are still marked right, and the CPU time
// of one marking against zinnia's classify call alone, in the same run.
// FULL_MODEL (Debian's tegaki-zinnia-japanese model) reads the hiragana
// templates too: a recogniser trained on other people's handwriting, as a
// check that the templates look like the kana.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench/handwriting_sim.h"
#include "core/look_alikes.h"
#include "core/quiz_settings.h"
#include "handwriting/kana_recognizer.h"

namespace {

using namespace torakuni;

constexpr double kCanvas = 400;
constexpr unsigned kBenchSeed = 777;  // the model was trained with another

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Asked {
  GridCell cell;
  bool katakana = false;
  std::vector<std::string> kana;
};

std::vector<Asked> AllKana() {
  std::vector<Asked> all;
  for (bool katakana : {false, true})
    for (int row = 0; row < kRows; ++row)
      for (int col = 0; col < kCols; ++col) {
        auto kana = KanaToWrite({row, col}, katakana);
        if (!kana.empty()) all.push_back({{row, col}, katakana, kana});
      }
  return all;
}

// A drawing of the kana on the window's canvas: a combined kana's two kana
// in the two halves, the small one smaller and lower.
InkDrawing DrawCell(const Asked& asked, const bench::Hand& hand, std::mt19937& random,
                    const std::vector<int>& order = {}, int reversed = 0) {
  InkDrawing drawing;
  for (std::size_t box = 0; box < asked.kana.size(); ++box) {
    InkDrawing shape = *KanaTemplate(asked.kana[box]);
    if (box == 0 && !order.empty()) {
      InkDrawing reordered;
      for (int i : order) reordered.push_back(shape[static_cast<std::size_t>(i)]);
      shape = reordered;
    }
    if (box == 0 && reversed > 0) std::reverse(shape[static_cast<std::size_t>(reversed - 1)].begin(),
                                               shape[static_cast<std::size_t>(reversed - 1)].end());
    const bool two = asked.kana.size() == 2;
    const double side = two ? kCanvas / 2 : kCanvas;
    InkDrawing drawn = bench::Draw(shape, hand, side, random);
    for (InkStroke& stroke : drawn)
      for (InkPoint& p : stroke) {
        if (two && box == 1) p = {kCanvas / 2 + p.x * 0.7 + side * 0.1, kCanvas / 4 + p.y * 0.7 + side * 0.3};
        else if (two) p = {p.x, kCanvas / 4 + p.y};
      }
    for (InkStroke& stroke : drawn) drawing.push_back(std::move(stroke));
  }
  return drawing;
}

WritingAnswer Mark(handwriting::KanaRecognizer& recognizer, const Asked& asked, const InkDrawing& drawing) {
  std::vector<InkDrawing> boxes =
      asked.kana.size() == 2 ? SplitInHalves(drawing, kCanvas) : std::vector<InkDrawing>{drawing};
  std::vector<std::vector<WritingCandidate>> candidates;
  for (const InkDrawing& box : boxes) candidates.push_back(recognizer.ClassifyNow(box));
  return MarkWriting(asked.kana, candidates, boxes);
}

std::string Text(const Asked& asked) { return KanaUtf8(asked.cell.row, asked.cell.col, asked.katakana); }

}  // namespace

int main(int argc, char** argv) {
  const int perKana = argc > 1 ? std::atoi(argv[1]) : 20;
  const std::string fullModel = argc > 2 ? argv[2] : "/usr/share/tegaki/models/zinnia/handwriting-ja.model";
  handwriting::KanaRecognizer recognizer({TORAKUNI_KANA_MODEL});
  recognizer.ClassifyNow({});
  if (!recognizer.Ready()) {
    std::printf("writing_bench: %s\n", recognizer.Problem().c_str());
    return 1;
  }
  const std::vector<Asked> all = AllKana();
  std::mt19937 random(kBenchSeed);

  // Plain templates.
  int plainRight = 0;
  std::string plainWrong;
  for (const Asked& asked : all) {
    const WritingAnswer answer = Mark(recognizer, asked, DrawCell(asked, bench::kPlainHand, random));
    if (answer.right) ++plainRight;
    else plainWrong += " " + Text(asked) + "→" + answer.Recognised() + "(" + answer.Note() + ")";
  }
  std::printf("plain templates: %d/%zu right%s\n", plainRight, all.size(), plainWrong.c_str());

  // Perturbed drawings, with the CPU time of marking against classify alone.
  std::map<std::pair<std::string, std::string>, int> confusions;
  std::map<std::string, std::pair<int, int>> perKanaScore;
  int right = 0, total = 0;
  double markCpu = 0, classifyCpu = 0;
  int boxes = 0;
  const bench::Hand hand;
  for (const Asked& asked : all) {
    for (int i = 0; i < perKana; ++i) {
      const InkDrawing drawing = DrawCell(asked, hand, random);
      const double start = CpuSeconds();
      const WritingAnswer answer = Mark(recognizer, asked, drawing);
      markCpu += CpuSeconds() - start;
      const double classifyStart = CpuSeconds();
      recognizer.ClassifyNow(drawing);
      classifyCpu += CpuSeconds() - classifyStart;
      boxes += static_cast<int>(asked.kana.size());
      ++total;
      auto& score = perKanaScore[Text(asked)];
      ++score.second;
      if (answer.right) {
        ++right;
        ++score.first;
      } else {
        ++confusions[{Text(asked), answer.Recognised() + (answer.Note().empty() ? "" : " (" + answer.Note() + ")")}];
      }
    }
  }
  std::printf("perturbed drawings: %d/%d right (%.1f %%)\n", right, total, 100.0 * right / total);
  std::vector<std::pair<int, std::pair<std::string, std::string>>> sorted;
  for (const auto& [pair, count] : confusions) sorted.push_back({count, pair});
  std::sort(sorted.rbegin(), sorted.rend());
  std::printf("commonest mistakes:");
  for (std::size_t i = 0; i < std::min<std::size_t>(15, sorted.size()); ++i)
    std::printf(" %s→%s ×%d;", sorted[i].second.first.c_str(), sorted[i].second.second.c_str(), sorted[i].first);
  std::printf("\n");

  // The look-alike groups of one alphabet.
  int alikeRight = 0, alikeTotal = 0;
  std::string groups;
  for (const LookAlikeGroup& group : LookAlikeGroups()) {
    if (group.alphabet == kBothAlphabets) continue;
    int r = 0, t = 0;
    std::string names;
    for (const GridCell& cell : group.cells) {
      const std::string kana = KanaUtf8(cell.row, cell.col, group.alphabet == kKatakana);
      names += kana;
      r += perKanaScore[kana].first;
      t += perKanaScore[kana].second;
    }
    alikeRight += r;
    alikeTotal += t;
    groups += " " + names + " " + std::to_string(100 * r / std::max(t, 1)) + "%";
  }
  std::printf("look-alike groups: %d/%d right (%.1f %%):%s\n", alikeRight, alikeTotal,
              100.0 * alikeRight / std::max(alikeTotal, 1), groups.c_str());

  // Strokes in another order, or one stroke backwards: how often still right.
  int orderRight = 0, orderTotal = 0, directionRight = 0, directionTotal = 0;
  for (const Asked& asked : all) {
    const int n = KanaStrokeCount(asked.kana[0]);
    if (n < 2) continue;
    for (int i = 0; i < perKana / 4 + 1; ++i) {
      std::vector<int> order(static_cast<std::size_t>(n));
      for (int k = 0; k < n; ++k) order[static_cast<std::size_t>(k)] = k;
      while (std::is_sorted(order.begin(), order.end())) std::shuffle(order.begin(), order.end(), random);
      ++orderTotal;
      if (Mark(recognizer, asked, DrawCell(asked, hand, random, order)).right) ++orderRight;
    }
  }
  for (const Asked& asked : all) {
    const InkDrawing shape = *KanaTemplate(asked.kana[0]);
    for (std::size_t s = 0; s < shape.size(); ++s) {
      // A stroke whose ends lie apart: a dot has no direction to get wrong.
      const InkPoint a = shape[s].front(), b = shape[s].back();
      if (std::hypot(a.x - b.x, a.y - b.y) < 25) continue;
      ++directionTotal;
      if (Mark(recognizer, asked, DrawCell(asked, hand, random, {}, static_cast<int>(s) + 1)).right)
        ++directionRight;
    }
  }
  std::printf("strokes in another order still marked right: %d/%d (%.1f %%)\n", orderRight, orderTotal,
              100.0 * orderRight / std::max(orderTotal, 1));
  std::printf("a stroke drawn backwards still marked right: %d/%d (%.1f %%)\n", directionRight, directionTotal,
              100.0 * directionRight / std::max(directionTotal, 1));
  std::printf("CPU per answer: marking (split, classify each box, rules) %.3f ms, zinnia's classify of the whole "
              "drawing %.3f ms (%d boxes in %d answers)\n",
              1000 * markCpu / total, 1000 * classifyCpu / total, boxes, total);

  // Debian's full Japanese model on the hiragana templates.
  handwriting::KanaRecognizer full({fullModel});
  const double loadStart = CpuSeconds();
  full.ClassifyNow({});
  const double loadCpu = CpuSeconds() - loadStart;
  if (full.Ready()) {
    int fullRight = 0, fullTotal = 0;
    double fullCpu = 0;
    std::string missed;
    for (const Asked& asked : all) {
      if (asked.katakana || asked.cell.row > 10 || asked.kana.size() != 1) continue;
      const InkDrawing drawing = DrawCell(asked, bench::kPlainHand, random);
      const double start = CpuSeconds();
      const auto candidates = KanaCandidates(full.ClassifyNow(drawing));
      fullCpu += CpuSeconds() - start;
      ++fullTotal;
      if (!candidates.empty() && candidates.front().text == asked.kana[0]) ++fullRight;
      else missed += " " + asked.kana[0] + "→" + (candidates.empty() ? "?" : candidates.front().text);
    }
    std::printf("Debian's full model (load %.0f ms CPU): plain hiragana templates (the voiced ones, which it lacks, left out) %d/%d first among kana, "
                "classify %.3f ms CPU;%s\n",
                1000 * loadCpu, fullRight, fullTotal, 1000 * fullCpu / fullTotal, missed.c_str());
  } else {
    std::printf("Debian's full model: %s\n", full.Problem().c_str());
  }
  return 0;
}
