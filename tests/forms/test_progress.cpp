// SPDX-License-Identifier: MIT
// The progress window on real record files: the four parts and their
// figures, the empty state, tooltips, the keyboard with what is told through
// the accessibility interface, readable colours on light and dark palettes,
// and the ways in (the selection dialog's "&Progrès", the main window's
// shortcut when no quiz runs); and the quizzes that the main window records.

#include <QAccessible>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QFontDatabase>
#include <QTest>
#include <QToolTip>
#include <filesystem>

#include "core/contrast.h"
#include "core/grade.h"
#include "core/quiz_settings.h"
#include "core/record_fold.h"
#include "forms/calendar_chart.h"
#include "forms/exam_chart.h"
#include "forms/french_text.h"
#include "forms/kana_chart.h"
#include "forms/progress.h"
#include "forms/record_look.h"
#include "forms/totals_part.h"
#include "forms/table.h"
#include "forms/uMain.h"
#include "platform/application.h"
#include "platform/fonts.h"
#include "record/answer_recorder.h"
#include "record/record_store.h"
#include "tests/qt_support/gui.h"
#include "tests/qt_support/main_window.h"
#include "tests/qt_support/quiz.h"

using namespace torakuni;
using namespace torakuni::testing;

namespace {

constexpr int kUpperRowsForTest = 10;         // the grid's gap lies below row 10
constexpr std::int64_t kNow = 1'797'336'000;  // Tuesday 15 December 2026, 12:00 UTC

RecordedAnswer AnswerOn(int row, int col, bool right, std::int64_t time) {
  RecordedAnswer a;
  a.timeUtc = time;
  a.row = static_cast<std::uint8_t>(row);
  a.col = static_cast<std::uint8_t>(col);
  a.alphabet = kHiragana;
  a.sens = kKanaToRoumaji;
  a.mode = kExamMode;
  a.given = right ? "ka" : "x";
  a.right = right;
  return a;
}

std::int64_t Utc(int year, int month, int day, int hour = 0) {
  return DaysFromCivil(year, month, day) * 86400 + hour * 3600;
}

RecordedQuiz ExamQuiz(std::int64_t start, std::int32_t mode, std::int32_t sens) {
  RecordedQuiz quiz;
  quiz.startUtc = start;
  quiz.mode = mode;
  quiz.sens = sens;
  quiz.alphabet = kHiragana;
  quiz.pageSize = 5;
  quiz.questions = 4;
  return quiz;
}

// A record of three exams on three days and a free quiz left half-way.
void WriteRecord(const std::string& path) {
  AnswerRecorder recorder(path);
  const std::int32_t percents[] = {25, 50, 100};
  for (int day = 0; day < 3; ++day) {
    const std::int64_t start = kNow - (3 - day) * 86400;
    recorder.StartQuiz(ExamQuiz(start, day == 2 ? kTimedExamMode : kExamMode,
                                day == 1 ? kRoumajiToKana : kKanaToRoumaji));
    std::vector<RecordedAnswer> page;
    for (int i = 0; i < 4; ++i) page.push_back(AnswerOn(1, i, i * 25 < percents[day], start + 60));
    recorder.Record(page);
    recorder.FinishQuiz(percents[day], percents[day] / 25, GradeText(percents[day]), start + 61);
  }
  recorder.StartQuiz(ExamQuiz(kNow - 600, kFreeMode, kKanaToRoumaji));
  recorder.Record({AnswerOn(2, 0, false, kNow - 500)});
  recorder.LeaveQuiz(kNow - 400);
}

// Sends the part a tooltip request at a point; the text shown.
QString ToolTipAt(ChartPart* part, QPointF at) {
  QToolTip::hideText();
  QHelpEvent help(QEvent::ToolTip, at.toPoint(), part->mapToGlobal(at.toPoint()));
  QApplication::sendEvent(part, &help);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

Rgb RgbOf(QRgb pixel) {
  return Rgb{static_cast<std::uint8_t>(qRed(pixel)), static_cast<std::uint8_t>(qGreen(pixel)),
             static_cast<std::uint8_t>(qBlue(pixel))};
}

// A palette from its window, base, text and highlight colours.
QPalette PaletteOf(QColor window, QColor base, QColor text, QColor highlight) {
  QPalette palette(text, window, window.lighter(), window.darker(), window.darker(120), text, text,
                   base, window);
  for (auto group : {QPalette::Active, QPalette::Inactive})
    palette.setColor(group, QPalette::Highlight, highlight);
  return palette;
}
QPalette LightPalette() {
  return PaletteOf(QColor(239, 239, 239), Qt::white, Qt::black, QColor(48, 140, 198));
}
QPalette DarkPalette() {
  return PaletteOf(QColor(45, 45, 45), QColor(30, 30, 30), QColor(220, 220, 220),
                   QColor(42, 130, 218));
}

// The figures of `answers` and `quizzes` as of `now`, as the window gets them.
Progress FiguresOf(const std::vector<RecordedAnswer>& answers, std::vector<RecordedQuiz> quizzes,
                   std::int64_t now) {
  return ComputeProgress(ProgressOf(Fold({}, answers), std::move(quizzes), now), now);
}

RecordedQuiz FinishedExam(std::int64_t end, std::int32_t percent, std::int32_t sens) {
  RecordedQuiz quiz = ExamQuiz(end - 60, kExamMode, sens);
  quiz.endUtc = end;
  quiz.outcome = QuizOutcome::kFinished;
  quiz.percent = percent;
  quiz.points = percent / 25;
  quiz.grade = GradeText(percent);
  return quiz;
}

// What is wrong with the texts a part paints: one outside the part, cut, or
// over another. Empty when each is whole, inside and apart.
QString TextFaults(const ChartPart* part) {
  QString faults;
  const std::vector<ChartText> texts = part->Texts();
  const QRectF inside = QRectF(part->rect()).adjusted(-0.5, -0.5, 0.5, 0.5);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const ChartText& text = texts[i];
    const QRectF needed = QFontMetricsF(text.font).boundingRect(
        QRectF(0, 0, text.box.width() + 0.5, 1e6), text.flags & Qt::TextWordWrap, text.text);
    const auto where = [&](const ChartText& t) {
      return QStringLiteral("« %1 » at %2,%3 %4x%5")
          .arg(t.text)
          .arg(t.box.x())
          .arg(t.box.y())
          .arg(t.box.width())
          .arg(t.box.height());
    };
    if (!inside.contains(text.box)) faults += QStringLiteral("outside: ") + where(text) + u'\n';
    if (needed.width() > text.box.width() + 0.5 || needed.height() > text.box.height() + 0.5)
      faults += QStringLiteral("cut: ") + where(text) + u'\n';
    for (std::size_t j = i + 1; j < texts.size(); ++j)
      if (text.box.intersects(texts[j].box))
        faults += QStringLiteral("over: ") + where(text) + QStringLiteral(" and ") +
                  where(texts[j]) + u'\n';
  }
  return faults;
}

// Accessibility events sent while it lives.
struct AccessibleEvents {
  static inline QList<QPair<QObject*, QAccessible::Event>> seen;
  static void Handler(QAccessibleEvent* event) { seen.append({event->object(), event->type()}); }
  AccessibleEvents() {
    seen.clear();
    QAccessible::setActive(true);
    QAccessible::installUpdateHandler(&AccessibleEvents::Handler);
  }
  ~AccessibleEvents() {
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::setActive(false);
  }
};

// A serif face whose lines are a fifth taller than DejaVu Sans's (Debian
// package fonts-urw-base35): Qt takes it for the dialog font under Wine.
const QString kTallFace = QStringLiteral("C059");

}  // namespace

class ProgressWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<ProgressWindow> Open(const std::string& path,
                                       const std::vector<RecordedAnswer>& pending = {}) {
    auto window = std::make_unique<ProgressWindow>();
    QSignalSpy shown(window.get(), &ProgressWindow::ProgressShown);
    AnswerRecorder::ProgressSnapshot snapshot;
    snapshot.path = path;
    snapshot.pending = pending;
    window->Load(ReadProgressLater(snapshot, kNow), kNow);
    window->show();
    if (!window->Loaded()) shown.wait(10000);
    return window;
  }

 private slots:
  void theFourPartsShowTheRecordsFigures() {
    TempSettings folder;
    const std::string path = RecordPathFor(folder.path());
    WriteRecord(path);
    auto window = Open(path, {AnswerOn(3, 0, true, kNow - 10)});  // one waiting in memory
    QVERIFY(window->Loaded());
    ExamChart* exams = window->Exams();
    QCOMPARE(exams->Count(), 3);
    QCOMPARE(exams->Exams()[1].percent, 50);
    QCOMPARE(exams->Exams()[2].trend, (25.0 + 50 + 100) / 3);
    QVERIFY(exams->ItemText(2).contains(QStringLiteral("examen chronométré")));
    QVERIFY(exams->ItemText(2).contains(QStringLiteral("1. Epoque Heisei")));
    QVERIFY(exams->ItemText(0).startsWith(QStringLiteral("samedi 12 déc. 2026 à ")));
    // Later exams stand to the right; higher scores higher up.
    const QPointF first = exams->MapToWidget(exams->Exams()[0].timeUtc, 25);
    const QPointF last = exams->MapToWidget(exams->Exams()[2].timeUtc, 100);
    QVERIFY(first.x() < last.x() && first.y() > last.y());
    QVERIFY(exams->PlotRect().contains(first) && exams->PlotRect().contains(last));

    KanaChart* kana = window->Kana();
    QCOMPARE(kana->Count(), kKanaCount);
    const int ka = kana->IndexOf(1, 0);
    QCOMPARE(kana->KanaAt(ka, kHiragana).answers, 3);
    QCOMPARE(kana->KanaAt(ka, kHiragana).change, KanaChange::kNew);
    QCOMPARE(kana->KanaAt(ka, kKatakana).answers, 0);
    QCOMPARE(kana->KanaAt(kana->IndexOf(3, 0), kHiragana).answers, 1);  // waiting in memory
    QCOMPARE(kana->IndexOf(7, 1), -1);                       // no kana there

    CalendarChart* calendar = window->Calendar();
    QCOMPARE(calendar->Count(), 11 * 7 + 2);
    const int today = calendar->Count() - 1;
    QVERIFY(
        calendar->ItemText(today).startsWith(QStringLiteral("mardi 15 déc. 2026 : 2 réponses")));
    QVERIFY(calendar->ItemText(today - 3).contains(QStringLiteral("4 réponses, dont 1 juste (25")));
    QCOMPARE(calendar->RunText(), QStringLiteral("Série en cours : 4 jours d'affilée"));

    TotalsPart* totals = window->Totals();
    QCOMPARE(totals->ItemText(0), QStringLiteral("Réponses données : 14"));
    QCOMPARE(totals->ItemText(1), QStringLiteral("Part de justes : 57\u00a0%"));
    // 3 exams of 61 s and a free quiz of 100 s: 283 s, to the nearest minute.
    QCOMPARE(totals->ItemText(2), QStringLiteral("Temps passé en quiz : 5 min"));
    QCOMPARE(totals->ItemText(3), QStringLiteral("Examens terminés : 3"));
  }

  void theRenderedPartsShowTheirFigures() {
    TempSettings folder;
    const std::string path = RecordPathFor(folder.path());
    WriteRecord(path);
    auto window = Open(path);
    QVERIFY(window->Loaded());
    for (const QPalette& palette : {LightPalette(), DarkPalette()}) {
      window->setPalette(palette);
      const Rgb base = RgbOf(palette.color(QPalette::Base).rgb());
      // A timed exam's mark is filled with the ink: readable on the base.
      ExamChart* exams = window->Exams();
      const QImage examImage = exams->grab().toImage();
      const ExamPoint& timed = exams->Exams()[2];
      const QPoint centre = exams->MapToWidget(timed.timeUtc, timed.percent).toPoint();
      const Rgb ink = RgbOf(examImage.pixel(centre * examImage.devicePixelRatio()));
      QVERIFY2(ContrastRatio(ink, base) >= kReadableContrast,
               qPrintable(QStringLiteral("ink %1").arg(ContrastRatio(ink, base))));
      // A kana is tinted with the selection grid's scale.
      KanaChart* kana = window->Kana();
      const QImage kanaImage = kana->grab().toImage();
      const QRectF ka = kana->CellRect(1, 0);
      const QPoint inside(static_cast<int>(ka.right() - 4), static_cast<int>(ka.bottom() - 3));
      QCOMPARE(QColor(kanaImage.pixel(inside * kanaImage.devicePixelRatio())),
               RecordTint(1.0, kana->palette()));
      // The busiest day stands out from the base as a chart's marks must.
      CalendarChart* calendar = window->Calendar();
      const QImage days = calendar->grab().toImage();
      const QRectF busiest = calendar->DayRect(calendar->Count() - 4);
      QCOMPARE(calendar->Level(calendar->Count() - 4), 4);
      const Rgb fill = RgbOf(days.pixel((busiest.center() * days.devicePixelRatio()).toPoint()));
      QVERIFY(ContrastRatio(fill, base) >= kGraphicContrast);
      const QRectF empty = calendar->DayRect(0);
      QCOMPARE(RgbOf(days.pixel((empty.center() * days.devicePixelRatio()).toPoint())), base);
    }
  }

  // An exam's direction and alphabet, as recorded, reach its tooltip and its
  // mark: a square for roumaji to kana, a circle for kana to roumaji.
  void anExamsDirectionAndAlphabetReachItsTooltipAndMark() {
    const struct {
      std::int32_t sens;
      std::int32_t alphabet;
      const char* said;
      bool square;
    } cases[] = {
        {kRoumajiToKana, kKatakana, "examen, roumajis → kanas, katakana", true},
        {kKanaToRoumaji, kHiragana, "examen, kanas → roumajis, hiragana", false},
        {kRoumajiToKana, kBothAlphabets, "examen, roumajis → kanas, hiragana et katakana", true},
    };
    for (const auto& c : cases) {
      TempSettings folder;
      const std::string path = RecordPathFor(folder.path());
      {
        AnswerRecorder recorder(path);
        RecordedQuiz quiz = ExamQuiz(kNow - 3600, kExamMode, c.sens);
        quiz.alphabet = c.alphabet;
        recorder.StartQuiz(quiz);
        RecordedAnswer answer = AnswerOn(1, 0, true, kNow - 3500);
        answer.sens = c.sens;
        answer.alphabet = c.alphabet == kBothAlphabets ? kKatakana : c.alphabet;
        recorder.Record({answer});
        recorder.FinishQuiz(100, 1, GradeText(100), kNow - 3400);
      }
      auto window = Open(path);
      QVERIFY(window->Loaded());
      ExamChart* exams = window->Exams();
      QCOMPARE(exams->Count(), 1);
      QVERIFY2(exams->ItemText(0).contains(QString::fromUtf8(c.said)), qPrintable(exams->ItemText(0)));
      // A square's corner is drawn; a circle leaves it blank.
      const QImage image = exams->grab().toImage();
      const QPointF centre = exams->MapToWidget(exams->Exams()[0].timeUtc, 100);
      const QPoint corner = ((centre + QPointF(4, 4)) * image.devicePixelRatio()).toPoint();
      const Rgb base = RgbOf(exams->palette().color(QPalette::Base).rgb());
      const double contrast = ContrastRatio(RgbOf(image.pixel(corner)), base);
      QVERIFY2((contrast >= 1.5) == c.square, qPrintable(QStringLiteral("%1 at the corner of %2")
                                                             .arg(contrast)
                                                             .arg(QString::fromUtf8(c.said))));
    }
  }

  void nothingRecordedSaysWhatToDoAndMakesNoFile() {
    TempSettings folder;
    const std::string path = RecordPathFor(folder.path());
    auto window = Open(path);
    QVERIFY(window->Loaded());
    QCOMPARE(window->Message()->text(), QString::fromUtf8(kNothingRecorded));
    QVERIFY(window->Message()->isVisible());
    QVERIFY(!std::filesystem::exists(path));
    // A record with answers but no exam: the exam part says how to get one.
    AnswerRecorder(path).Record({AnswerOn(0, 0, true, kNow - 100)});
    auto second = Open(path);
    QCOMPARE(second->Exams()->Count(), 0);
    QVERIFY(second->Exams()->accessibleDescription().contains(QStringLiteral("mode Examen")));
  }

  void aRecordThatCannotBeReadIsSaid() {
    TempSettings folder;
    const std::string path = RecordPathFor(folder.path());
    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    auto window = Open(path);
    QVERIFY(window->Loaded());
    QCOMPARE(window->Message()->text(),
             QStringLiteral("L'historique des réponses n'a pas pu être lu : le fichier est "
                            "endommagé. Réessayez plus tard."));
  }

  void tooltipsGiveTheExactFiguresOfThePointUnderTheCursor() {
    TempSettings folder;
    const std::string path = RecordPathFor(folder.path());
    WriteRecord(path);
    auto window = Open(path);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    ExamChart* exams = window->Exams();
    const ExamPoint& second = exams->Exams()[1];
    const QPointF at = exams->MapToWidget(second.timeUtc, second.percent);
    QCOMPARE(ToolTipAt(exams, at + QPointF(2, -2)), exams->ItemText(1));
    QCOMPARE(exams->ItemAt(QPointF(exams->PlotRect().left() + 1, exams->PlotRect().top() + 1)), -1);
    KanaChart* kana = window->Kana();
    QCOMPARE(ToolTipAt(kana, kana->CellRect(1, 0).center()), kana->ItemText(kana->IndexOf(1, 0)));
    CalendarChart* calendar = window->Calendar();
    const int day = calendar->Count() - 3;
    QCOMPARE(ToolTipAt(calendar, calendar->DayRect(day).center()), calendar->ItemText(day));
  }

  void theKeyboardMovesThroughPartsAndItemsAndTellsEach() {
    TempSettings folder;
    const std::string path = RecordPathFor(folder.path());
    WriteRecord(path);
    auto window = Open(path);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    AccessibleEvents events;
    ExamChart* exams = window->Exams();
    QCOMPARE(QApplication::focusWidget(), exams);
    QCOMPARE(exams->Current(), 2);  // the latest exam first
    QTest::keyClick(exams, Qt::Key_Left);
    QCOMPARE(exams->Current(), 1);
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(exams);
    QVERIFY(told != nullptr);
    QCOMPARE(told->text(QAccessible::Name), QStringLiteral("Examens"));
    QCOMPARE(told->text(QAccessible::Description), exams->ItemText(1));
    // Qt sends the change as an event only while an assistive technology
    // listens (not offscreen); when it does, the event names the chart.
    if (QAccessible::isActive())
      QVERIFY(events.seen.contains({exams, QAccessible::DescriptionChanged}));
    QTest::keyClick(exams, Qt::Key_Home);
    QCOMPARE(exams->Current(), 0);
    QTest::keyClick(exams, Qt::Key_Left);
    QCOMPARE(exams->Current(), 0);

    // Tab: exams, calendar, totals, kana, then "&Fermer".
    const std::vector<QWidget*> order{window->Calendar(), window->Totals(), window->Kana(),
                                      window->findChild<QPushButton*>(QStringLiteral("BtnFermer"))};
    for (QWidget* next : order) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), next);
    }
    for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);

    // Days: Up and Down by one day, Left and Right by one week.
    CalendarChart* calendar = window->Calendar();
    QCOMPARE(QApplication::focusWidget(), calendar);
    const int today = calendar->Count() - 1;
    QCOMPARE(calendar->Current(), today);
    QTest::keyClick(calendar, Qt::Key_Up);
    QCOMPARE(calendar->Current(), today - 1);
    QTest::keyClick(calendar, Qt::Key_Left);
    QCOMPARE(calendar->Current(), today - 8);
    QTest::keyClick(calendar, Qt::Key_Down);
    QTest::keyClick(calendar, Qt::Key_Down);
    QCOMPARE(calendar->Current(), today - 6);
    QTest::keyClick(calendar, Qt::Key_Right);  // no day after today
    QCOMPARE(calendar->Current(), today - 6);
    QCOMPARE(QAccessible::queryAccessibleInterface(calendar)->text(QAccessible::Description),
             calendar->ItemText(today - 6));

    // Kana: across the grid's empty cells, as in the selection dialog.
    KanaChart* kana = window->Kana();
    kana->setFocus();
    QCOMPARE(kana->Current(), kana->IndexOf(0, 0));
    QTest::keyClick(kana, Qt::Key_Right);
    QCOMPARE(kana->Current(), kana->IndexOf(0, 1));
    QTest::keyClick(kana, Qt::Key_Down);
    QCOMPARE(kana->Current(), kana->IndexOf(1, 1));
    for (int i = 0; i < 20; ++i) QTest::keyClick(kana, Qt::Key_Down);
    int lastRow = kRows - 1;
    while (kana->IndexOf(lastRow, 1) < 0) --lastRow;
    QVERIFY(lastRow > kUpperRowsForTest);
    QCOMPARE(kana->Current(), kana->IndexOf(lastRow, 1));  // the last row that has one
    QVERIFY(QAccessible::queryAccessibleInterface(kana)->text(QAccessible::Description) ==
            kana->ItemText(kana->Current()));
  }

  // Every text of every part whole, inside its part and clear of the others:
  // at the window's first size and at its smallest, in the desktop's font and
  // a larger one, on light and dark palettes (and at twice the scale in the
  // _2x run), for the records that cut or crossed texts before.
  void everyTextIsWholeInsideItsPartAndClearOfTheOthers() {
    QVERIFY2(QFontDatabase::hasFamily(kTallFace), "no C059: scripts/setup installs fonts-urw-base35");
    const std::int64_t backInFebruary = kNow + 63 * 86400;  // Tuesday 16 February 2027
    std::vector<RecordedAnswer> exams;
    std::vector<RecordedQuiz> quizzes;
    const std::int32_t percents[] = {25, 50, 92, 98, 100, 63};
    for (int i = 0; i < 6; ++i) {
      const std::int64_t end = kNow - (40 - 7 * i) * 86400;
      quizzes.push_back(FinishedExam(end, percents[i], i % 2 ? kRoumajiToKana : kKanaToRoumaji));
      for (int col = 0; col < 5; ++col) exams.push_back(AnswerOn(col, col, col < 3, end - 30));
    }
    // Every kana answered in both alphabets, so that every tile is tinted.
    std::vector<RecordedAnswer> everyKana;
    for (int row = 0; row < kRows; ++row) {
      for (int col = 0; col < kCols; ++col) {
        if (KanaUtf8(row, col, false).empty()) continue;
        for (const std::int32_t alphabet : {kHiragana, kKatakana}) {
          RecordedAnswer answer = AnswerOn(row, col, (row + col) % 3 != 0, kNow - 3600);
          answer.alphabet = alphabet;
          everyKana.push_back(answer);
        }
      }
    }
    // Half of them drawn: the totals tell the drawings apart on a line more.
    std::vector<RecordedAnswer> drawings = everyKana;
    for (std::size_t i = 0; i < drawings.size(); i += 2) drawings[i].sens = kWritten;
    const struct {
      const char* record;
      Progress progress;
    } records[] = {
        {"exams", FiguresOf(exams, quizzes, kNow)},
        {"every kana", FiguresOf(everyKana, {}, kNow)},
        {"every kana, half of them drawn", FiguresOf(drawings, {}, kNow)},
        {"back after 60 days", FiguresOf(exams, quizzes, kNow + 60 * 86400)},
        {"December alone", FiguresOf({AnswerOn(1, 0, true, Utc(2026, 12, 5, 10))}, {},
                                     backInFebruary)},
    };
    for (const auto& [record, progress] : records) {
      for (const std::int32_t alphabet : {kHiragana, kBothAlphabets}) {
        ProgressWindow window(alphabet);
        window.ShowProgress(progress);
        window.show();
        // The desktop's face, and a serif one whose lines are a fifth taller
        // (the one Qt takes for the dialog font under Wine).
        for (const QString& family : {QString(), kTallFace}) {
          for (const QPalette& palette : {LightPalette(), DarkPalette()}) {
            for (const double points : {0.0, 11.0}) {
              window.setPalette(palette);
              QFont font = QApplication::font();
              if (!family.isEmpty()) font.setFamily(family);
              if (points > 0) font.setPointSizeF(points);
              window.setFont(font);
              for (const bool smallest : {false, true}) {
                window.resize(smallest ? window.minimumSizeHint() : QSize(900, 600));
                QCoreApplication::processEvents();
                for (const ChartPart* part : window.Parts()) {
                  const QString faults = TextFaults(part);
                  QVERIFY2(faults.isEmpty(),
                           qPrintable(QStringLiteral("%1, %2, %3 %4 pt, %5, %6x%7, %8:\n%9")
                                          .arg(QString::fromUtf8(record))
                                          .arg(AlphabetName(alphabet))
                                          .arg(QFontInfo(font).family())
                                          .arg(font.pointSizeF())
                                          .arg(palette == DarkPalette() ? QStringLiteral("dark") : QStringLiteral("light"))
                                          .arg(part->width())
                                          .arg(part->height())
                                          .arg(part->objectName(), faults)));
                }
              }
            }
          }
        }
      }
    }
  }

  // A month with answers keeps its name above its weeks, even when the
  // month before starts the calendar in the same week.
  void aMonthWithAnswersKeepsItsName() {
    const std::int64_t now = Utc(2027, 2, 16, 12);  // the calendar starts on Monday 30 November
    ProgressWindow window;
    window.ShowProgress(FiguresOf({AnswerOn(1, 0, true, Utc(2026, 12, 5, 10))}, {}, now));
    window.show();
    QStringList names;
    for (const ChartText& text : window.Calendar()->Texts()) names << text.text;
    QVERIFY2(names.contains(QStringLiteral("déc.")), qPrintable(names.join(u' ')));
    QVERIFY2(!names.contains(QStringLiteral("nov.")), qPrintable(names.join(u' ')));
    QVERIFY(names.contains(QStringLiteral("janv.")) && names.contains(QStringLiteral("févr.")));
  }

  // The kana part shows the kana of the alphabet practised, both side by
  // side when both are, the roumaji smaller; tooltips begin with the kana and
  // give each kana's own figures: an answer about ツ tells nothing of つ.
  void theKanaPartShowsEachKanaOfTheAlphabetPractised() {
    std::vector<RecordedAnswer> answers{AnswerOn(3, 2, true, kNow - 7200)};  // つ right
    for (int i = 0; i < 2; ++i) {
      RecordedAnswer tsu = AnswerOn(3, 2, false, kNow - 3600 + i);  // ツ taken for shi, twice
      tsu.alphabet = kKatakana;
      answers.push_back(tsu);
    }
    const Progress progress = FiguresOf(answers, {}, kNow);
    const struct {
      std::int32_t alphabet;
      const char* tile;
      const char* tip;
      double tint;  // the tile's accuracy
    } cases[] = {
        {kHiragana, "つ", "つ (tsu) : 1 réponse, aucune fausse\n", 1.0},
        {kKatakana, "ツ", "ツ (tsu) : 2 réponses, dont 2 fausses\n", 0.0},
        {kBothAlphabets, "つ ツ",
         "つ ツ (tsu)\n\nつ : 1 réponse, aucune fausse\nDernières réponses : 100\u00a0% justes\n"
         "Pas de réponse il y a deux semaines\n\nツ : 2 réponses, dont 2 fausses",
         0.0},
    };
    for (const auto& c : cases) {
      ProgressWindow window(c.alphabet);
      window.ShowProgress(progress);
      window.show();
      KanaChart* kana = window.Kana();
      const int tsu = kana->IndexOf(3, 2);
      const QRectF tile = kana->CellRect(3, 2);
      QStringList inTile;
      QFont kanaFont;
      QFont roumajiFont;
      for (const ChartText& text : kana->Texts()) {
        if (!tile.contains(text.box)) continue;
        inTile << text.text;
        (text.text == QStringLiteral("tsu") ? roumajiFont : kanaFont) = text.font;
      }
      QCOMPARE(inTile.join(u' '), QString::fromUtf8(c.tile) + QStringLiteral(" tsu"));
      QVERIFY2(roumajiFont.pointSizeF() < kanaFont.pointSizeF(), qPrintable(QStringLiteral("%1 %2 %3x%4").arg(roumajiFont.pointSizeF()).arg(kanaFont.pointSizeF()).arg(kana->width()).arg(kana->height())));
      QVERIFY2(kana->ItemText(tsu).startsWith(QString::fromUtf8(c.tip)),
               qPrintable(kana->ItemText(tsu)));
      QCOMPARE(kana->Shown(tsu).accuracy, std::optional<double>(c.tint));
      const QImage image = kana->grab().toImage();
      const QPoint corner = ((tile.bottomRight() - QPointF(3, 2)) * image.devicePixelRatio()).toPoint();
      QCOMPARE(QColor(image.pixel(corner)), RecordTint(c.tint, kana->palette()));
    }
  }

  // The empty window's words can be reached and read, but show no caret:
  // there is nothing to edit.
  void theEmptyWindowsWordsShowNoCaret() {
    ProgressWindow window;
    window.ShowProgress(Progress{});
    QCOMPARE(window.Message()->text(), QString::fromUtf8(kNothingRecorded));
    QCOMPARE(window.Message()->focusPolicy(), Qt::StrongFocus);
    QVERIFY(!(window.Message()->textInteractionFlags() &
              (Qt::TextSelectableByKeyboard | Qt::TextEditable)));
  }

  void theSelectionDialogOpensItFromItsOwnButton() {
    Tfrm_table table;
    auto* progres = table.findChild<QPushButton*>(QStringLiteral("BtnProgres"));
    QVERIFY(progres != nullptr);
    QCOMPARE(progres->text(), QStringLiteral("&Progrès"));
    QCOMPARE(progres->geometry(), QRect(326, 472, 89, 25));
    QCOMPARE(table.findChild<QPushButton*>(QStringLiteral("btn_valid"))->geometry(),
             QRect(219, 472, 89, 25));
    QCOMPARE(table.findChild<QPushButton*>(QStringLiteral("BtnErreurs"))->geometry(),
             QRect(432, 472, 89, 25));
    QVERIFY(progres->toolTip().contains(QStringLiteral("Ctrl+P")));
    // Nothing overlaps it.
    for (QWidget* other : table.findChildren<QWidget*>()) {
      if (other == progres || !other->isVisibleTo(&table) || other->parentWidget() != &table)
        continue;
      QVERIFY2(!other->geometry().intersects(progres->geometry()), qPrintable(other->objectName()));
    }
    table.show();
    table.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&table));
    bool opened = false;
    ModalWatcher watcher(
        [&opened](QWidget* w) {
          opened = w->objectName() == QStringLiteral("FrmProgres") &&
                   w->windowTitle() == QStringLiteral("Progrès");
          w->close();
        },
        &table);
    QTest::keyClick(&table, Qt::Key_P, Qt::AltModifier);
    QVERIFY(watcher.fired());
    QVERIFY(opened);
  }

  void theMainWindowsShortcutOpensItOnlyWhenNoQuizRuns() {
    TempSettings folder;
    Setup setup;
    setup.mode = kExamMode;
    setup.cells = FirstKanaCells(3);
    auto main = OpenWindow(folder, setup);
    QVERIFY(main != nullptr);
    main->show();
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
    {
      ModalWatcher watcher([](QWidget* w) { w->close(); }, main.get());
      QTest::keyClick(main.get(), Qt::Key_P, Qt::ControlModifier);
      QTRY_VERIFY(watcher.fired());
    }
    main->BtnLancer->click();
    QVERIFY(main->TimExam->isActive());
    {
      ModalWatcher watcher([](QWidget* w) { w->close(); }, main.get());
      QTest::keyClick(main.get(), Qt::Key_P, Qt::ControlModifier);
      QTest::qWait(200);
      QVERIFY(!watcher.fired());
    }
    QVERIFY(main->TimExam->isActive());
  }

  void theMainWindowKeepsEachQuizFinishedOrAbandoned() {
    TempSettings folder;
    Setup setup;
    setup.mode = kExamMode;
    setup.sens = kRoumajiToKana;
    setup.aff = 1;
    setup.cells = FirstKanaCells(4);  // choices need four kana
    auto main = OpenWindow(folder, setup);
    QVERIFY(main != nullptr);
    // An exam to its results: the first question right, the others missed.
    main->BtnLancer->click();
    for (int q = 0; q < 4; ++q) {
      const QuizItem& item = main->Items[static_cast<std::size_t>(main->PageStart)];
      std::uint8_t slot = 0;
      for (std::uint8_t s = 0; s < 4; ++s) {
        const bool right = item.choices[s][0] == item.row && item.choices[s][1] == item.col;
        if (right == (q == 0)) slot = s;
      }
      if (q == 3) {
        ModalWatcher results([](QWidget* w) { w->close(); }, main.get());
        main->ChooseAnswer(slot);
        QVERIFY(results.fired());
      } else {
        main->ChooseAnswer(slot);
      }
    }
    // Another, left after one answer by "Lancer!"; a third left by closing.
    main->BtnLancer->click();
    main->ChooseAnswer(0);
    main->BtnLancer->click();
    main->ChooseAnswer(1);
    main->close();
    // The writer's thread writes them in the order they were handed over.
    QVERIFY(main->LearningRecord().Settle());
    const std::vector<RecordedQuiz> quizzes =
        RecordStore(RecordPathFor(folder.path()), RecordStore::Opening::kRead).AllQuizzes();
    QCOMPARE(quizzes.size(), std::size_t{3});
    QCOMPARE(quizzes[0].outcome, QuizOutcome::kFinished);
    QCOMPARE(quizzes[0].percent, 25);
    QCOMPARE(quizzes[0].points, 1);
    QCOMPARE(quizzes[0].grade, std::string("12. Epoque Hakuhô"));
    QCOMPARE(quizzes[0].questions, 4);
    QCOMPARE(quizzes[0].pageSize, 1);
    QCOMPARE(quizzes[0].sens, kRoumajiToKana);
    QCOMPARE(quizzes[1].outcome, QuizOutcome::kAbandoned);
    QCOMPARE(quizzes[2].outcome, QuizOutcome::kAbandoned);
    const auto answers =
        RecordStore(RecordPathFor(folder.path()), RecordStore::Opening::kRead).AllAnswers();
    QCOMPARE(answers.size(), std::size_t{6});
    QCOMPARE(answers[3].quiz, quizzes[0].id);
    QCOMPARE(answers[4].quiz, quizzes[1].id);
    QCOMPARE(answers[5].quiz, quizzes[2].id);
  }
};

int main(int argc, char** argv) {
  torakuni::Application app(argc, argv);
  app.SetQuietExceptions(true);
  torakuni::InstallFontSubstitutions();
  ProgressWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_progress.moc"
