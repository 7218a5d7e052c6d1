// SPDX-License-Identifier: MIT
// The pictures of the progress window in docs/: five weeks of a learner's
// quizzes played through the program's own draw, marking and record (the
// times are given instead of read from the clock), then the window on that
// record: for hiragana on a light palette, for both alphabets on a dark one,
// on an empty record, and (with --2x) for both alphabets at twice the scale.
//   bench/progress_pictures docs
//   bench/progress_pictures docs --2x

#include <QApplication>
#include <QEventLoop>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "core/answer_history.h"
#include "core/grade.h"
#include "core/kana_table.h"
#include "core/quiz.h"
#include "core/quiz_settings.h"
#include "core/random.h"
#include "forms/progress.h"
#include "platform/fonts.h"
#include "record/answer_recorder.h"

namespace {

using namespace torakuni;

constexpr std::int64_t kNow = 1'797'355'800;  // Tuesday 15 December 2026, 17:30 UTC
constexpr int kDays = 35;

// How likely the learner gets a kana right, day after day: each kana has a
// difficulty, and practice helps.
double Skill(int row, int col, int day) {
  const double difficulty = 0.15 + 0.05 * ((row * 3 + col * 5) % 7);
  return std::clamp(0.45 + day * 0.014 - difficulty + 0.25, 0.1, 0.98);
}

void PlayQuiz(AnswerRecorder& recorder, KanaGrid& grid, SeededRandom& random, std::mt19937& engine,
              QuizSettings settings, int day, std::int64_t start) {
  const std::vector<QuizItem> items = DrawQuiz(grid, settings, random);
  RecordedQuiz quiz;
  quiz.startUtc = start;
  quiz.mode = settings.Mode;
  quiz.sens = settings.Sens;
  quiz.alphabet = settings.Alphabet;
  quiz.pageSize = settings.Aff;
  quiz.questions = static_cast<std::int32_t>(items.size());
  recorder.StartQuiz(quiz);
  std::int64_t time = start;
  int correct = 0;
  std::uniform_real_distribution<double> chance(0, 1);
  // A quiz now and then is left half-way.
  const std::size_t asked = chance(engine) < 0.1 ? items.size() / 2 : items.size();
  for (std::size_t i = 0; i < asked; ++i) {
    time += 3 + static_cast<std::int64_t>(engine() % 6);
    const QuizItem& item = items[i];
    const bool right = chance(engine) < Skill(item.row, item.col, day);
    RecordedAnswer answer;
    if (settings.Sens == kRoumajiToKana) {
      std::uint8_t slot = 0;
      for (std::uint8_t s = 0; s < 4; ++s) {
        const bool isRight = item.choices[s][0] == item.row && item.choices[s][1] == item.col;
        if (isRight == right) slot = s;
      }
      answer = ChoiceAnswer(item, grid, settings, slot, time);
    } else {
      const std::string word = right ? CellAt(grid, item.row, item.col).roumaji : "x";
      answer = TypedPageAnswers(items, grid, settings, static_cast<std::int32_t>(i),
                                static_cast<std::int32_t>(i) + 1, {word}, time)[0];
    }
    correct += answer.right ? 1 : 0;
    recorder.Record({answer});
  }
  if (asked == items.size() && settings.Mode != kFreeMode) {
    const std::int32_t percent = Percentage(correct, static_cast<std::int32_t>(items.size()));
    recorder.FinishQuiz(percent, correct, GradeText(percent), time + 1);
  } else {
    recorder.LeaveQuiz(time + 30);
  }
}

void Save(torakuni::ProgressWindow& window, const std::string& file) {
  window.resize(900, 600);
  window.show();
  QApplication::processEvents();
  window.grab().save(QString::fromStdString(file));
  std::printf("%s\n", file.c_str());
}

// The window on the record as the program reads it (from `recorder`, or the
// empty record without one).
void Picture(const AnswerRecorder* recorder, const QPalette& palette, std::int32_t alphabet,
             const std::string& file) {
  torakuni::ProgressWindow window(alphabet);
  window.setPalette(palette);
  QEventLoop loop;
  QObject::connect(&window, &torakuni::ProgressWindow::ProgressShown, &loop, &QEventLoop::quit);
  if (recorder != nullptr) {
    window.Load(recorder->AskProgress(kNow), kNow);
  } else {
    window.Load(ReadProgressLater({}, kNow), kNow);
  }
  if (!window.Loaded()) loop.exec();
  Save(window, file);
}

QPalette Dark() {
  QPalette dark = QApplication::style()->standardPalette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    dark.setColor(group, QPalette::Window, QColor(45, 45, 48));
    dark.setColor(group, QPalette::Base, QColor(30, 30, 32));
    dark.setColor(group, QPalette::WindowText, QColor(225, 225, 225));
    dark.setColor(group, QPalette::Text, QColor(225, 225, 225));
    dark.setColor(group, QPalette::Button, QColor(60, 60, 64));
    dark.setColor(group, QPalette::ButtonText, QColor(225, 225, 225));
    dark.setColor(group, QPalette::Highlight, QColor(42, 130, 218));
  }
  return dark;
}

}  // namespace

int main(int argc, char** argv) {
  // "--2x": the window at twice the scale, as on a high-density screen.
  const bool twice = argc > 2 && std::string(argv[2]) == "--2x";
  if (twice) qputenv("QT_SCALE_FACTOR", "2");
  QApplication app(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  torakuni::InstallFontSubstitutions();
  const std::string out = argc > 1 ? argv[1] : "docs";
  const std::string folder = std::filesystem::temp_directory_path() / "torakuni-pictures";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/torakuni.sqlite";
  {
    AnswerRecorder recorder(path);
    KanaGrid grid;
    FillKanaTexts(grid);
    SeededRandom random;
    random.Seed(2026);
    std::mt19937 engine(7);
    for (int day = 0; day < kDays; ++day) {
      if (day % 6 == 4 || day == 20 || day == 21) continue;  // days off
      // The first weeks the first rows, then more and more of the table.
      const int rows = std::min(kRows, 4 + day / 3);
      for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) CellAt(grid, r, c).selected = r < rows ? 1 : 0;
      const int quizzes = 1 + day % 3;
      for (int q = 0; q < quizzes; ++q) {
        QuizSettings settings;
        settings.Alphabet = day < 18 ? kHiragana : (q % 2 == 0 ? kKatakana : kBothAlphabets);
        settings.Sens = (day + q) % 2 == 0 ? kKanaToRoumaji : kRoumajiToKana;
        settings.Aff = 5;
        settings.Police = kGothic;
        settings.Mode = q == 0 ? kFreeMode : (day % 4 == 0 ? kTimedExamMode : kExamMode);
        settings.Niveau = kEasy;
        settings.NbKanas = CountEligible(grid);
        const std::int64_t start = kNow - (kDays - 1 - day) * 86400 - 3600 * (2 + q);
        PlayQuiz(recorder, grid, random, engine, settings, day, start);
      }
      // From the second week on, the first ten hiragana drawn every third day.
      if (day >= 10 && day % 3 == 1) {
        std::uniform_real_distribution<double> chance(0, 1);
        std::int64_t time = kNow - (kDays - 1 - day) * 86400 - 600;
        for (int r = 0; r < 2; ++r) {
          for (int c = 0; c < 5; ++c) {
            RecordedAnswer drawn;
            drawn.timeUtc = time += 20;
            drawn.row = static_cast<std::uint8_t>(r);
            drawn.col = static_cast<std::uint8_t>(c);
            drawn.alphabet = kHiragana;
            drawn.sens = kWritten;
            drawn.mode = kFreeMode;
            drawn.right = chance(engine) < Skill(r, c, day) * 0.8;
            drawn.given = drawn.right ? KanaUtf8(r, c, false) : "?";
            recorder.Record({drawn});
          }
        }
      }
    }
    if (twice) {
      Picture(&recorder, QApplication::style()->standardPalette(), kBothAlphabets,
              out + "/progress-2x.png");
    } else {
      Picture(&recorder, QApplication::style()->standardPalette(), kHiragana,
              out + "/progress.png");
      Picture(&recorder, Dark(), kBothAlphabets, out + "/progress-dark.png");
    }
  }
  if (!twice)
    Picture(nullptr, QApplication::style()->standardPalette(), kHiragana,
            out + "/progress-empty.png");
  std::filesystem::remove_all(folder);
  return 0;
}
