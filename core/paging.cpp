// SPDX-License-Identifier: MIT
#include "core/paging.h"

#include <algorithm>

namespace torakuni {
namespace {

// Kana of a page: the blank ends the escape, the apostrophe is its skipped
// fallback, so the kana stand side by side.
constexpr const char* kKanaJoin = "'";
constexpr const char* kRoumajiGap = " ";
// Expected answers: two blanks shown in both directions (after a kana escape
// the first two are its delimiter and its fallback).
constexpr const char* kRoumajiAnswerGap = "  ";
constexpr const char* kKanaAnswerGap = "    ";

}  // namespace

PageStep NextPage(const std::vector<QuizItem>& items, const KanaGrid& grid,
                  const QuizSettings& settings, std::int32_t position, bool nextEnabled) {
  PageStep step{{}, position, nextEnabled};
  for (std::int32_t i = 0; i < settings.Aff && step.nextEnabled; ++i) {
    if (step.position < 0 || static_cast<std::size_t>(step.position) >= items.size()) {
      step.nextEnabled = false;  // no question there: nothing more to show
      break;
    }
    if (settings.Sens == kKanaToRoumaji && i > 0) step.text += kKanaJoin;
    step.text += AnswerText(grid, settings, items[static_cast<std::size_t>(step.position)],
                            kQuestionSide);
    if (i < settings.Aff - 1 && step.position < settings.NbKanas - 1) step.text += kRoumajiGap;
    ++step.position;
    if (step.position >= settings.NbKanas) step.nextEnabled = false;
  }
  return step;
}

std::int32_t PreviousPagePosition(std::int32_t position, std::int32_t nbKanas, std::int32_t aff) {
  if (aff < 1) return std::max(position, 0);
  // In 64 bits: a hand-edited page size may be close to the 32-bit limit.
  std::int64_t raised = position;
  if (position == nbKanas && position % aff != 0) raised += aff - position % aff;
  // Never before the first question, whatever the caller's state.
  return static_cast<std::int32_t>(std::max<std::int64_t>(raised - 2 * std::int64_t{aff}, 0));
}

std::pair<std::int32_t, std::int32_t> PageOnScreen(const QuizSettings& settings, std::int32_t position) {
  if (position <= 0 || settings.Aff < 1) return {0, 0};
  // On the last page, k is what it takes to bring NbKanas to a multiple of Aff.
  std::int32_t k = 0;
  if (position == settings.NbKanas) k = (settings.Aff - settings.NbKanas % settings.Aff) % settings.Aff;
  const std::int32_t onPage = settings.Aff - k;
  return {std::max(position - onPage, 0), position};
}

std::string PageAnswersText(const std::vector<QuizItem>& items, const KanaGrid& grid,
                            const QuizSettings& settings, std::int32_t position) {
  std::string text;
  const char* gap = settings.Sens == kKanaToRoumaji ? kRoumajiAnswerGap : kKanaAnswerGap;
  const auto [first, end] = PageOnScreen(settings, position);
  for (std::int32_t i = first; i < end; ++i) {
    if (static_cast<std::size_t>(i) >= items.size()) break;
    text += AnswerText(grid, settings, items[static_cast<std::size_t>(i)], kAnswerSide);
    text += gap;
  }
  return text;
}

}  // namespace torakuni
