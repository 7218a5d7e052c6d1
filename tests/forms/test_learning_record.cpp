// SPDX-License-Identifier: MIT
// The learning record through the windows: every marking writes its rows, the
// selection grid shows them, "&Erreurs" selects the kana missed lately, and a
// record that cannot be written changes nothing in a quiz.

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <set>

#include "core/contrast.h"
#include "core/file_routines.h"
#include "core/random.h"
#include "forms/config.h"
#include "forms/record_look.h"
#include "forms/results.h"
#include "forms/table.h"
#include "forms/uMain.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/richtext.h"
#include "record/answer_recorder.h"
#include "record/record_store.h"
#include "tests/qt_support/gui.h"
#include "tests/support/big_record.h"
#include "tests/qt_support/main_window.h"
#include "tests/qt_support/quiz.h"
#include "tests/qt_support/wine.h"

using torakuni::QuizSettings;
using torakuni::RecordedAnswer;
using namespace torakuni::testing;
using namespace Qt::StringLiterals;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// What the results dialog showed; closes it with "&Fermer".
struct Results {
  bool seen = false;
  QString score;
  QString grade;
  QStringList rows;
};

std::unique_ptr<ModalWatcher> ReadResults(Results& seen) {
  return std::make_unique<ModalWatcher>([&seen](QWidget* w) {
    auto* dialog = qobject_cast<TFrmResults*>(w);
    if (dialog == nullptr) {
      w->close();
      return;
    }
    seen.seen = true;
    seen.score = dialog->LblScore->text();
    seen.grade = dialog->LblGrade->text();
    for (int i = 0; i < dialog->LBReponses->count(); ++i)
      seen.rows << dialog->LBReponses->item(i)->text();
    dialog->BtnClose->click();
  });
}

// The row the record should hold for a question.
struct Expected {
  int row;
  int col;
  std::int32_t alphabet;
  std::string given;
  bool right;
};

// The record's notices (and any error box) shown while the test runs, with
// the modal window that was up at that moment.
class BoxRecorder {
 public:
  BoxRecorder() {
    previous_ =
        torakuni::SetErrorBoxHandler([this](const std::string& caption, const std::string& text) {
          errors.emplace_back(caption, text);
        });
    previousNotice_ = torakuni::SetWarningNoticeDisplay(
        [this](QWidget*, const QString& caption, const QString& text) {
          boxes.emplace_back(caption.toStdString(), text.toStdString());
          shownOver.push_back(QApplication::activeModalWidget());
        });
  }
  ~BoxRecorder() {
    torakuni::SetErrorBoxHandler(previous_);
    torakuni::SetWarningNoticeDisplay(previousNotice_);
  }
  std::vector<std::pair<std::string, std::string>> boxes;   // notices
  std::vector<std::pair<std::string, std::string>> errors;  // error boxes
  std::vector<QWidget*> shownOver;

 private:
  torakuni::ErrorBoxHandler previous_;
  torakuni::ErrorBoxDisplay previousNotice_;
};

RecordedAnswer Seeded(int row, int col, bool right, std::int64_t time,
                      std::int32_t alphabet = torakuni::kHiragana) {
  RecordedAnswer a;
  a.timeUtc = time;
  a.row = static_cast<std::uint8_t>(row);
  a.col = static_cast<std::uint8_t>(col);
  a.alphabet = alphabet;
  a.sens = torakuni::kKanaToRoumaji;
  a.mode = torakuni::kExamMode;
  a.given = right ? "ok" : "";
  a.right = right;
  return a;
}

// The same draws in every run.
class FixedRandom final : public torakuni::RandomSource {
 public:
  std::int32_t Below(std::int32_t n) override {
    return n <= 0 ? 0 : static_cast<std::int32_t>(engine_() % static_cast<std::uint32_t>(n));
  }

 private:
  std::mt19937 engine_{12345};
};

// Reads the next message box that opens (other than `skip`) and presses "OK".
std::unique_ptr<ModalWatcher> DismissNextMessage(BoxSeen& seen, QWidget* skip) {
  return std::make_unique<ModalWatcher>(
      [&seen](QWidget* w) {
        seen.seen = true;
        seen.title = w->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
          seen.text = box->text();
          box->accept();
        } else {
          w->close();
        }
      },
      skip);
}

constexpr std::int64_t kSeedTime = 1'797'320'000;  // 2026-12-15, mid-morning UTC

}  // namespace

class LearningRecordTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TempSettings> temp_;
  std::unique_ptr<TFrmMain> main_;

  std::string RecordPath() const { return torakuni::RecordPathFor(temp_->path()); }

  std::vector<RecordedAnswer> Recorded() const {
    main_->LearningRecord().Settle();
    if (!std::filesystem::exists(RecordPath())) return {};
    return torakuni::RecordStore(RecordPath()).AllAnswers();
  }

  void Start(std::int32_t alphabet, std::int32_t sens, std::int32_t mode, std::int32_t aff,
             const std::vector<std::string>& kana) {
    Configure(*main_,
              QuizSettings{alphabet, sens, aff, 0, torakuni::kGothic, mode, torakuni::kEasy}, kana);
    main_->BtnLancerClick();
    main_->TimExam->stop();  // the clock is driven by its handler
  }

  void TypeAndEnter(const std::string& line) {
    main_->EdSaisie->setText(Q(line));
    QTest::keyClick(main_->EdSaisie, Qt::Key_Return);
  }

  int SlotOf(int question, bool right) const {
    const auto& item = main_->Items.at(static_cast<std::size_t>(question));
    for (std::size_t s = 0; s < item.choices.size(); ++s) {
      const bool own = item.choices[s][0] == item.row && item.choices[s][1] == item.col;
      if (own == right) return static_cast<int>(s);
    }
    return -1;
  }

  std::string RoumajiOfSlot(int question, int slot) const {
    const auto& pair =
        main_->Items.at(static_cast<std::size_t>(question)).choices[static_cast<std::size_t>(slot)];
    return main_->KanaTable[pair[0]][pair[1]].roumaji;
  }

  void ClickChoice(int slot) {
    const std::array<torakuni::RichTextDisplay*, 4> fields{main_->LblRepK1, main_->LblRepK2,
                                                           main_->LblRepK3, main_->LblRepK4};
    QTest::mouseClick(fields.at(static_cast<std::size_t>(slot))->viewport(), Qt::LeftButton);
  }

  Expected Question(int i, std::string given, bool right) const {
    const auto& item = main_->Items.at(static_cast<std::size_t>(i));
    return {item.row, item.col, item.alphabet, std::move(given), right};
  }

  static void Compare(const std::vector<RecordedAnswer>& rows,
                      const std::vector<Expected>& expected, std::int32_t sens, std::int32_t mode) {
    QCOMPARE(rows.size(), expected.size());
    const std::int64_t now = torakuni::NowUtc();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const RecordedAnswer& r = rows[i];
      const Expected& e = expected[i];
      const QString where = QStringLiteral("row %1").arg(i);
      QVERIFY2(r.row == e.row && r.col == e.col, qPrintable(where));
      QVERIFY2(r.alphabet == e.alphabet, qPrintable(where));
      QVERIFY2(r.given == e.given, qPrintable(where + QStringLiteral(": ") + Q(r.given)));
      QVERIFY2(r.right == e.right, qPrintable(where));
      QVERIFY2(r.sens == sens && r.mode == mode, qPrintable(where));
      QVERIFY2(r.timeUtc <= now && r.timeUtc > now - 120, qPrintable(where));
    }
  }

  // An earlier run's answers; the window starts anew on them, as the
  // program reads the record once, when it starts.
  void Seed(const std::vector<RecordedAnswer>& answers) {
    FrmMain = nullptr;
    main_.reset();
    torakuni::RecordStore(RecordPath()).Append(answers);
    main_ = std::make_unique<TFrmMain>(temp_->path());
    FrmMain = main_.get();
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
    QVERIFY(main_->LearningRecord().Settle());
  }

  std::unique_ptr<FixedRandom> random_;

  // Once the window has read the record at its start, a directory takes the
  // record's place: it cannot be a database, and the next marking meets it.
  void BreakTheRecord() {
    QVERIFY(main_->LearningRecord().Settle());
    QVERIFY(std::filesystem::create_directory(RecordPath()));
  }

 private slots:
  void init() {
    temp_ = std::make_unique<TempSettings>();
    QVERIFY(temp_->write(SettingsText(Setup{})));
    main_ = std::make_unique<TFrmMain>(temp_->path());
    FrmMain = main_.get();
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
    // The record read (here: found absent), as a learner finds it after the first instants.
    QVERIFY(main_->LearningRecord().Settle());
  }
  void cleanup() {
    FrmMain = nullptr;
    main_.reset();
    temp_.reset();
  }

  void typedExamWritesOneRowPerQuestion() {
    Start(torakuni::kBothAlphabets, torakuni::kKanaToRoumaji, torakuni::kExamMode, 2, FirstKana(3));
    std::vector<Expected> expected{Question(0, RoumajiOf(*main_, 0), true), Question(1, "x", false),
                                   Question(2, "", false)};
    // A surplus word on page 1 is not an answer to question 2: its own page is.
    TypeAndEnter(RoumajiOf(*main_, 0) + " x " + RoumajiOf(*main_, 2));
    QCOMPARE(Recorded().size(), std::size_t{2});
    Results seen;
    const auto watcher = ReadResults(seen);
    TypeAndEnter("");
    QVERIFY(seen.seen);
    Compare(Recorded(), expected, torakuni::kKanaToRoumaji, torakuni::kExamMode);
  }

  void choiceExamWritesRowsAndTimeOuts() {
    Start(torakuni::kKatakana, torakuni::kRoumajiToKana, torakuni::kTimedExamMode, 1, FirstKana(4));
    std::vector<Expected> expected{Question(0, RoumajiOf(*main_, 0), true)};
    ClickChoice(SlotOf(0, true));
    const int wrong = SlotOf(1, false);
    expected.push_back(Question(1, RoumajiOfSlot(1, wrong), false));
    ClickChoice(wrong);
    expected.push_back(Question(2, "", false));
    for (int t = 0; t < main_->ItemSeconds; ++t) main_->TimExamTimer();  // time is up
    expected.push_back(Question(3, RoumajiOf(*main_, 3), true));
    Results seen;
    const auto watcher = ReadResults(seen);
    ClickChoice(SlotOf(3, true));
    QVERIFY(seen.seen);
    QCOMPARE(seen.score, QStringLiteral("Score: 50% (2/4)"));
    Compare(Recorded(), expected, torakuni::kRoumajiToKana, torakuni::kTimedExamMode);
  }

  void freeTypedPagesAreKeptOncePerLine() {
    Start(torakuni::kHiragana, torakuni::kKanaToRoumaji, torakuni::kFreeMode, 2, FirstKana(4));
    const std::string r0 = RoumajiOf(*main_, 0), r1 = RoumajiOf(*main_, 1);
    TypeAndEnter(r0 + " " + r1);
    TypeAndEnter(r0 + " " + r1);  // marked again: counted again, kept once
    QCOMPARE(main_->Correct, 4);
    TypeAndEnter("x " + r1);  // a new line on the same page is a new answer
    main_->BtnNext->click();
    TypeAndEnter(RoumajiOf(*main_, 2));
    Compare(
        Recorded(),
        {Question(0, r0, true), Question(1, r1, true), Question(0, "x", false),
         Question(1, r1, true), Question(2, RoumajiOf(*main_, 2), true), Question(3, "", false)},
        torakuni::kKanaToRoumaji, torakuni::kFreeMode);
  }

  void freeChoicesAreKeptThoughNotMarked() {
    Start(torakuni::kBothAlphabets, torakuni::kRoumajiToKana, torakuni::kFreeMode, 1, FirstKana(4));
    std::vector<Expected> expected;
    const int wrong = SlotOf(0, false);
    expected.push_back(Question(0, RoumajiOfSlot(0, wrong), false));
    ClickChoice(wrong);
    expected.push_back(Question(1, RoumajiOf(*main_, 1), true));
    ClickChoice(SlotOf(1, true));
    QCOMPARE(main_->Correct, 0);  // free mode marks nothing on screen
    QCOMPARE(main_->Position, 3);
    Compare(Recorded(), expected, torakuni::kRoumajiToKana, torakuni::kFreeMode);
  }

  // The same exam, with the same draws and answers, beside a record that
  // works and beside one that cannot be opened: same marks, same results,
  // same settings file; the learner is told once, after the quiz's clock.
  void unwritableRecordLeavesTheQuizAsItWas() {
    struct Run {
      Results results;
      std::int32_t correct = -1;
      std::int32_t chrono = -1;
      QByteArray settings;
      std::size_t boxesDuringQuiz = 0;
      bool missTinted = false;  // the grid shows the miss of this run
      std::vector<std::pair<std::string, std::string>> boxes;
    };
    const auto play = [this](bool broken) {
      Run run;
      temp_ = std::make_unique<TempSettings>();
      if (!temp_->write(SettingsText(Setup{}))) return run;
      main_ = std::make_unique<TFrmMain>(temp_->path());
      FrmMain = main_.get();
      main_->show();
      BoxRecorder boxes;
      // Broken once the program has started: the fault is met by the quiz's markings.
      main_->LearningRecord().Settle();
      if (broken) std::filesystem::create_directory(RecordPath());  // cannot be a database
      random_ = std::make_unique<FixedRandom>();
      main_->SetRandomSource(random_.get());
      Configure(*main_,
                QuizSettings{torakuni::kHiragana, torakuni::kKanaToRoumaji, 3, 0, torakuni::kGothic,
                             torakuni::kTimedExamMode, torakuni::kEasy},
                FirstKana(6));
      main_->BtnLancerClick();
      QTest::qWait(30);
      const torakuni::QuizItem missed = main_->Items.at(1);
      main_->EdSaisie->setText(Q(RoumajiOf(*main_, 0) + " x " + RoumajiOf(*main_, 2)));
      for (int t = 0; t < 5; ++t) main_->TimExamTimer();
      QTest::keyClick(main_->EdSaisie, Qt::Key_Return);
      QCoreApplication::processEvents();
      QTest::qWait(30);
      run.boxesDuringQuiz = boxes.boxes.size();
      main_->EdSaisie->setText(Q(RoumajiOf(*main_, 3)));
      const auto watcher = ReadResults(run.results);
      for (int t = 0; t < 21; ++t) main_->TimExamTimer();  // the clock marks the last page
      run.correct = main_->Correct;
      main_->LearningRecord().Settle();
      // The notice comes once the results dialog is closed, when it comes.
      const bool told =
          QTest::qWaitFor([&boxes] { return !boxes.boxes.empty(); }, broken ? 5000 : 1000);
      if (told != broken) return run;
      run.boxes = boxes.boxes;
      QFile file(QString::fromStdString(temp_->path()));
      if (file.open(QIODevice::ReadOnly)) run.settings = file.readAll();
      main_->TimExam->stop();
      Tfrm_table grid(main_->Door(), torakuni::kHiragana);
      grid.show();
      const QCheckBox* box = grid.FindCheckBox(missed.row + 1, missed.col + 1);
      run.missTinted = box != nullptr && box->autoFillBackground() &&
                       box->toolTip().section(u"\n\n"_s, 1, 1).contains(
                           QStringLiteral(" : 1 réponse, dont 1 fausse"));
      grid.close();
      run.boxes = boxes.boxes;
      return run;
    };
    const Run good = play(false);
    const std::string goodRecord = RecordPath();
    QCOMPARE(torakuni::RecordStore(goodRecord).AllAnswers().size(), std::size_t{6});
    const Run bad = play(true);
    QVERIFY(good.results.seen && bad.results.seen);
    QCOMPARE(bad.results.score, good.results.score);
    QCOMPARE(bad.results.grade, good.results.grade);
    QCOMPARE(bad.results.rows, good.results.rows);
    QCOMPARE(good.results.score, QStringLiteral("Score: 33% (3/6)"));
    QCOMPARE(bad.settings, good.settings);
    QCOMPARE(bad.settings, SettingsText(Setup{}));
    QVERIFY(good.boxes.empty());
    QCOMPARE(bad.boxesDuringQuiz, std::size_t{0});  // not while the clock runs
    QCOMPARE(bad.boxes.size(), std::size_t{1});     // once, when the quiz is over
    const QString notice = Q(bad.boxes[0].second);
    QVERIFY2(notice.contains(Q(RecordPath())), qPrintable(notice));
    QVERIFY2(notice.contains(QStringLiteral("pas un fichier ordinaire")), qPrintable(notice));
    QVERIFY(std::filesystem::is_directory(RecordPath()));
    // The answers of the run wait in memory: the grid still shows them.
    QVERIFY(good.missTinted);
    QVERIFY(bad.missTinted);
  }

  // The fault found by the marking that ends an exam is told after the
  // results dialog closes, never over it.
  void noticeWaitsForTheResultsDialog() {
    BoxRecorder boxes;
    BreakTheRecord();
    Start(torakuni::kHiragana, torakuni::kKanaToRoumaji, torakuni::kExamMode, 2, FirstKana(2));
    bool resultsSeen = false, toldOverResults = true;
    ModalWatcher watcher([&](QWidget* w) {
      auto* dialog = qobject_cast<TFrmResults*>(w);
      if (dialog == nullptr) {
        w->close();
        return;
      }
      resultsSeen = true;
      main_->LearningRecord().Settle();
      QTest::qWait(1200);  // the fault is known; the window keeps it for later
      toldOverResults = !boxes.boxes.empty() || !boxes.errors.empty();
      dialog->BtnClose->click();
    });
    TypeAndEnter(RoumajiOf(*main_, 0) + " " + RoumajiOf(*main_, 1));
    QVERIFY(resultsSeen);
    QVERIFY(!toldOverResults);
    QTRY_COMPARE(boxes.boxes.size(), std::size_t{1});
    QCOMPARE(boxes.shownOver[0], nullptr);
    QVERIFY(boxes.errors.empty());
  }

  // The notice is a warning beside the window: not modal, and the keys typed
  // for the quiz still go to the quiz.
  void noticeIsAWarningThatLeavesTheKeyboardToTheQuiz() {
    BreakTheRecord();
    Start(torakuni::kHiragana, torakuni::kKanaToRoumaji, torakuni::kFreeMode, 2, FirstKana(4));
    main_->activateWindow();
    main_->EdSaisie->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), main_->EdSaisie);
    TypeAndEnter("x y");
    QWidget* const focused = QApplication::focusWidget();
    QMessageBox* notice = nullptr;
    QTRY_VERIFY((notice = main_->findChild<QMessageBox*>(QStringLiteral("WarningNotice"))) !=
                    nullptr &&
                notice->isVisible());
    QCOMPARE(notice->icon(), QMessageBox::Warning);
    QVERIFY(!notice->isModal());
    QVERIFY(notice->text().contains(Q(RecordPath())));
    QVERIFY(notice->testAttribute(Qt::WA_ShowWithoutActivating));
    // (The offscreen platform activates every window it shows; Wine 8 about one
    // time in three.)
    if (QGuiApplication::platformName() != QStringLiteral("offscreen") &&
        !torakuni::testing::UnderWine()) {
      QCOMPARE(QApplication::activeWindow(), main_.get());
      QCOMPARE(QApplication::focusWidget(), focused);
      main_->EdSaisie->clear();
      main_->EdSaisie->setFocus();
      QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ka"));
      QCOMPARE(main_->EdSaisie->text(), QStringLiteral("ka"));
    }
    notice->close();
  }

  // A hand-edited unknown alphabet draws pages of commas: no kana was seen,
  // so nothing is recorded.
  void answersAboutNoKanaShownAreNotRecorded() {
    Start(99, torakuni::kKanaToRoumaji, torakuni::kFreeMode, 2, FirstKana(2));
    QVERIFY(!main_->Items.empty());
    QCOMPARE(main_->Items[0].alphabet, 99);
    TypeAndEnter("a i");
    QVERIFY(Recorded().empty());
    QVERIFY(!std::filesystem::exists(RecordPath()));
  }

  void gridTintAndToolTipShowTheRecord() {
    // ka all right; ki five wrong; ku right in hiragana, wrong in katakana
    // (with both alphabets its tint is the weaker's);
    // ke with an old miss pushed out of its five; a never answered.
    std::vector<RecordedAnswer> seed;
    for (int i = 0; i < 5; ++i) seed.push_back(Seeded(1, 0, true, kSeedTime + i));
    for (int i = 0; i < 5; ++i) seed.push_back(Seeded(1, 1, false, kSeedTime + i));
    seed.push_back(Seeded(1, 2, false, kSeedTime, torakuni::kKatakana));
    seed.push_back(Seeded(1, 2, true, kSeedTime + 60));
    seed.push_back(Seeded(1, 3, false, kSeedTime));
    for (int i = 0; i < 5; ++i) seed.push_back(Seeded(1, 3, true, kSeedTime + 1 + i));
    Seed(seed);

    Tfrm_table dialog(main_->Door());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const auto box = [&dialog](int row, int col) { return dialog.FindCheckBox(row, col); };
    const auto tint = [&dialog](double accuracy) {
      return torakuni::RecordTint(accuracy, dialog.palette());
    };
    QVERIFY(!box(1, 1)->autoFillBackground());
    QCOMPARE(box(1, 1)->toolTip().section(QStringLiteral("\n\n"), 0, 2),
             QStringLiteral("あ ア\n\nあ : Aucune réponse enregistrée\n\n"
                            "ア : Aucune réponse enregistrée"));
    const std::vector<std::pair<int, double>> tinted{{1, 1.0}, {2, 0.0}, {3, 0.0}, {4, 1.0}};
    for (const auto& [col, accuracy] : tinted) {
      QCheckBox* b = box(2, col);
      QVERIFY(b->autoFillBackground());
      QCOMPARE(b->palette().color(b->backgroundRole()), tint(accuracy));
      // What is painted: the box's background carries the tint.
      const QImage shown = b->grab().toImage();
      QCOMPARE(shown.pixelColor(shown.width() - 2, shown.height() / 2), tint(accuracy));
    }
    const QColor red = tint(0.0), green = tint(1.0);
    QVERIFY(red.red() > red.green() + 80 && green.green() > green.red() + 80);

    const QDateTime last = QDateTime::fromSecsSinceEpoch(kSeedTime + 4).toLocalTime();
    // Missed on its only day: due the day after.
    const QString due = QDate::currentDate() > last.date() ? QStringLiteral("aujourd'hui")
                                                           : QStringLiteral("demain");
    QCOMPARE(box(2, 2)->toolTip().section(QStringLiteral("\n\n"), 0, 2),
             QStringLiteral("き キ\n\nき : 5 réponses, dont 5 fausses\nDernière le %1 à %2\n"
                            "Dernières réponses : 0 juste sur 5\nÀ revoir %3\n\n"
                            "キ : Aucune réponse enregistrée")
                 .arg(last.toString(QStringLiteral("dd/MM/yyyy")),
                      last.toString(QStringLiteral("HH:mm")), due));
    QVERIFY(box(2, 1)->toolTip().startsWith(QStringLiteral("か カ\n\nか : 5 réponses, aucune fausse\n")));
    QVERIFY(box(2, 3)->toolTip().startsWith(QStringLiteral("く ク\n\nく : 1 réponse, aucune fausse\n")));
    QVERIFY(box(2, 3)->toolTip().contains(QStringLiteral("\n\nク : 1 réponse, dont 1 fausse\n")));
    QVERIFY(box(2, 4)->toolTip().startsWith(QStringLiteral("け ケ\n\nけ : 6 réponses, dont 1 fausse\n")));
    dialog.close();
  }

  void tintIsReadableOnLightAndDarkPalettes() {
    const auto contrast = [](const QColor& a, const QColor& b) {
      const auto rgb = [](const QColor& c) {
        return torakuni::Rgb{static_cast<std::uint8_t>(c.red()),
                             static_cast<std::uint8_t>(c.green()),
                             static_cast<std::uint8_t>(c.blue())};
      };
      return torakuni::ContrastRatio(rgb(a), rgb(b));
    };
    const std::vector<std::pair<QColor, QColor>> palettes{
        {QColor(239, 239, 239), Qt::black},
        {Qt::white, Qt::black},
        {QColor(53, 53, 53), Qt::white},
        {QColor(30, 30, 30), QColor(220, 220, 220)},
        {QColor(49, 54, 59), QColor(239, 240, 241)}};
    for (const auto& [window, text] : palettes) {
      QPalette palette;
      palette.setColor(QPalette::Window, window);
      palette.setColor(QPalette::WindowText, text);
      for (const double accuracy : {0.0, 0.2, 0.4, 0.5, 0.6, 0.8, 1.0}) {
        const QColor tint = torakuni::RecordTint(accuracy, palette);
        QVERIFY2(contrast(tint, text) >= torakuni::kReadableContrast,
                 qPrintable(
                     QStringLiteral("%1 on %2 at %3").arg(text.name(), tint.name()).arg(accuracy)));
      }
      // Red and green stay apart on every palette.
      const QColor red = torakuni::RecordTint(0.0, palette),
                   green = torakuni::RecordTint(1.0, palette);
      QVERIFY(red.red() - red.green() > 40 && green.green() - green.red() > 40);
    }
  }

  void erreursTicksExactlyTheKanaMissedLately() {
    std::vector<RecordedAnswer> seed;
    // ka: a miss second from last; ki: a miss pushed out by three right
    // answers; ku: a katakana miss last; ke: never wrong.
    for (const bool right : {true, false, true}) seed.push_back(Seeded(1, 0, right, kSeedTime));
    for (const bool right : {false, true, true, true})
      seed.push_back(Seeded(1, 1, right, kSeedTime));
    seed.push_back(Seeded(1, 2, false, kSeedTime, torakuni::kKatakana));
    seed.push_back(Seeded(1, 3, true, kSeedTime));
    Seed(seed);
    for (auto& row : main_->KanaTable)
      for (auto& cell : row) cell.selected = cell.HasKana() ? 1 : 0;

    Tfrm_table dialog(main_->Door());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* erreurs = dialog.findChild<QPushButton*>(QStringLiteral("BtnErreurs"));
    QVERIFY(erreurs != nullptr);
    QCOMPARE(erreurs->text(), QStringLiteral("&Erreurs"));
    QTest::mouseClick(erreurs, Qt::LeftButton);
    std::set<std::pair<int, int>> ticked;
    for (int row = 1; row <= 16; ++row)
      for (int col = 1; col <= 8; ++col)
        if (const QCheckBox* b = dialog.FindCheckBox(row, col); b && b->isChecked())
          ticked.emplace(row, col);
    QCOMPARE(ticked, (std::set<std::pair<int, int>>{{2, 1}, {2, 3}}));
    // The toggles follow the new ticks, and Enter now closes.
    QCOMPARE(dialog.FindToggleButton(2, true)->text(), QStringLiteral("Off"));
    QCOMPARE(dialog.FindToggleButton(1, true)->text(), QStringLiteral("On"));
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("BtnTout"))->text(),
             QStringLiteral("Off"));
    QCOMPARE(dialog.focusWidget(), dialog.findChild<QPushButton*>(QStringLiteral("btn_valid")));
    dialog.close();  // the close box stores the boxes too
    QCOMPARE(torakuni::CountSelected(main_->KanaTable), 2);
    QCOMPARE(main_->KanaTable[1][0].selected, 1);
    QCOMPARE(main_->KanaTable[1][2].selected, 1);
  }

  // A big record on a slow disk is still being read when the selection
  // dialog opens: it says so rather than "Aucune réponse enregistrée", the
  // presets that read answers say they wait, and once the reading ends the
  // open dialog shows the record.
  void theSelectionDialogSaysTheRecordIsBeingReadThenShowsIt() {
    FrmMain = nullptr;
    main_.reset();
    torakuni::RecordStore{RecordPath()};
    QCOMPARE(QString::fromStdString(torakuni::testing::FillRecord(RecordPath(), 200'000)),
             QString());
    // The fill's 2 500 answers to あ, all in hiragana, some wrong.
    const torakuni::testing::SlowReads slowDisk(RecordPath(), std::chrono::milliseconds(3));
    main_ = std::make_unique<TFrmMain>(temp_->path());
    FrmMain = main_.get();
    {
      Tfrm_table dialog(main_->Door());
      dialog.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      QVERIFY2(main_->Door().Reading(), "the record must still be read");
      QCheckBox* a = dialog.FindCheckBox(1, 1);
      QCOMPARE(a->toolTip().section(QStringLiteral("\n\n"), 0, 2),
               QStringLiteral("あ ア\n\nあ : Lecture de l'historique…\n\n"
                              "ア : Lecture de l'historique…"));
      QVERIFY(!a->autoFillBackground());
      for (const char* name : {"BtnErreurs", "BtnReviser"}) {
        BoxSeen seen;
        const auto watcher = DismissNextMessage(seen, &dialog);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
        QTRY_VERIFY(seen.seen);
        QCOMPARE(seen.text, QStringLiteral("Lecture de l'historique… Réessayez dans un instant : "
                                           "la sélection ne change pas."));
      }
      QTRY_VERIFY_WITH_TIMEOUT(!main_->Door().Reading(), 60000);
      QTRY_VERIFY(a->autoFillBackground());
      QVERIFY2(a->toolTip().startsWith(QStringLiteral("あ ア\n\nあ : 2\u202F500 réponses, dont ")),
               qPrintable(a->toolTip()));
      QVERIFY2(a->toolTip().section(QStringLiteral("\n\n"), 2, 2) ==
                   QStringLiteral("ア : Aucune réponse enregistrée"),
               qPrintable(a->toolTip()));
    }
    FrmMain = nullptr;
    main_.reset();  // before the slow disk goes
  }

  void erreursWithoutMistakesSaysSoAndChangesNothing() {
    const std::vector<std::pair<std::vector<RecordedAnswer>, QString>> cases{
        {{}, QStringLiteral("Aucune réponse n'est encore enregistrée")},
        {{Seeded(1, 0, false, kSeedTime), Seeded(1, 0, true, kSeedTime),
          Seeded(1, 0, true, kSeedTime), Seeded(1, 0, true, kSeedTime)},
         QStringLiteral("Aucun kana n'a été manqué")}};
    for (const auto& [seed, message] : cases) {
      if (!seed.empty()) Seed(seed);
      for (auto& row : main_->KanaTable)
        for (auto& cell : row) cell.selected = 0;
      main_->KanaTable[0][0].selected = 1;
      main_->KanaTable[3][2].selected = 1;
      Tfrm_table dialog(main_->Door());
      dialog.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      BoxSeen seen;
      const auto watcher = DismissNextMessage(seen, &dialog);
      dialog.findChild<QPushButton*>(QStringLiteral("BtnErreurs"))->click();
      QVERIFY(seen.seen);
      QVERIFY2(seen.text.startsWith(message), qPrintable(seen.text));
      // Showing the grid and asking for the mistakes create no record.
      QCOMPARE(std::filesystem::exists(RecordPath()), !seed.empty());
      QVERIFY(dialog.FindCheckBox(1, 1)->isChecked());
      QVERIFY(dialog.FindCheckBox(4, 3)->isChecked());
      dialog.close();
      QCOMPARE(torakuni::CountSelected(main_->KanaTable), 2);
    }
  }

  void erreursDoesNotMoveTheDialogsControls() {
    Tfrm_table dialog(main_->Door());
    auto* erreurs = dialog.findChild<QPushButton*>(QStringLiteral("BtnErreurs"));
    QCOMPARE(erreurs->geometry(), QRect(432, 472, 89, 25));
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("btn_valid"))->geometry(),
             QRect(219, 472, 89, 25));
    for (QWidget* other : dialog.findChildren<QWidget*>()) {
      if (other == erreurs || other->parentWidget() != &dialog) continue;
      QVERIFY2(!other->geometry().intersects(erreurs->geometry()), qPrintable(other->objectName()));
    }
    QVERIFY(dialog.rect().contains(erreurs->geometry()));
  }

  // A learner misses a few kana in an exam, opens the selection through the
  // configuration, presses "&Erreurs", closes, and "&Lancer!" asks exactly those.
  void missedKanaAreTheNextQuiz() {
    const std::vector<std::string> kana = FirstKana(10);
    Start(torakuni::kHiragana, torakuni::kKanaToRoumaji, torakuni::kExamMode, 5, kana);
    const std::set<std::string> missed{"i", "ke", "ko"};
    Results seen;
    const auto results = ReadResults(seen);
    for (int page = 0; page < 2; ++page) {
      std::string line;
      for (int i = page * 5; i < page * 5 + 5; ++i) {
        const std::string r = RoumajiOf(*main_, static_cast<std::size_t>(i));
        line += (missed.count(r) != 0 ? std::string("zz") : r) + " ";
      }
      TypeAndEnter(line);
    }
    QVERIFY(seen.seen);
    QCOMPARE(seen.score, QStringLiteral("Score: 70% (7/10)"));

    bool red = false, tableShown = false;
    ModalWatcher config([&](QWidget*) {
      ModalWatcher table(
          [&](QWidget* w) {
            auto* dialog = qobject_cast<Tfrm_table*>(w);
            if (dialog == nullptr) return;
            tableShown = true;
            const QCheckBox* i = dialog->FindCheckBox(1, 2);
            const QColor c = i->palette().color(i->backgroundRole());
            red = dialog->FindCheckBox(1, 2)->autoFillBackground() && c.red() > c.green() + 80;
            dialog->findChild<QPushButton*>(QStringLiteral("BtnErreurs"))->click();
            QTest::keyClick(dialog, Qt::Key_Return);  // "&Fermer" has the focus
          },
          frm_config);
      frm_config->BtnTable->click();
      frm_config->BtnOk->click();
    });
    main_->BtnConfig->click();
    QVERIFY(config.fired());
    QVERIFY(tableShown);
    QVERIFY(red);

    main_->BtnLancer->click();
    main_->TimExam->stop();
    std::set<std::string> asked;
    for (std::size_t i = 0; i < main_->Items.size(); ++i) asked.insert(RoumajiOf(*main_, i));
    QCOMPARE(asked, missed);
    QCOMPARE(main_->Items.size(), std::size_t{3});
    // And the settings file keeps the new selection.
    QFile file(QString::fromStdString(temp_->path()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("Table0001=i") && text.contains("Table0103=ke") &&
            text.contains("Table0104=ko"));
    QVERIFY(!text.contains("Table0000="));
  }
};

int main(int argc, char** argv) {
  torakuni::Application app(argc, argv);
  app.SetQuietExceptions(true);
  torakuni::InstallFontSubstitutions();
  LearningRecordTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_learning_record.moc"
