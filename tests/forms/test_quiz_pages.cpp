// SPDX-License-Identifier: MIT
// Quiz pages on the main window: paging forward and back, the expected
// answers, the four choices, restarting, and how the window looks.

#include <QAccessible>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include "core/random.h"
#include "forms/uMain.h"
#include "platform/fonts.h"
#include "platform/richtext.h"
#include "tests/qt_support/gui.h"
#include "tests/qt_support/main_window.h"
#include "tests/qt_support/painted_text.h"
#include "tests/support/scripted_random.h"

using namespace Qt::StringLiterals;

using namespace torakuni;
using namespace torakuni::testing;

namespace {

// The kana that the page display should show for items [first, last).
QString ShownPage(const TFrmMain& w, int first, int last) {
  // The range is half open, and each item picks its own alphabet, so a page of a quiz in both
  // alphabets may mix them. The kana are joined without a separator, because callers compare the
  // result with the display's whole plain text.
  QString shown;
  for (int i = first; i < last; ++i) {
    const QuizItem& item = w.Items[static_cast<std::size_t>(i)];
    const KanaCell& cell = w.KanaTable[item.row][item.col];
    shown += ShownKana(item.alphabet == kHiragana ? cell.hiragana : cell.katakana);
  }
  return shown;
}

// Splits on runs of blanks and drops empty parts, so an empty display gives an empty list and the
// tests don't depend on how the answers are spaced out.
QStringList Words(const QString& text) {
  return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// The words come in question order whatever the alphabet, since the reading belongs to the table
// cell. Callers that ask for a range of one, such as [0, 1), take front() of the result.
QStringList Roumaji(const TFrmMain& w, int first, int last) {
  QStringList words;
  for (int i = first; i < last; ++i) {
    const QuizItem& item = w.Items[static_cast<std::size_t>(i)];
    words << QString::fromStdString(w.KanaTable[item.row][item.col].roumaji);
  }
  return words;
}

// The order is the slot order: index k here is the field that shows item.choices[k]. The
// accessibility test relies on that match to find the right answer's field.
std::array<RichTextDisplay*, 4> Choices(const TFrmMain& w) {
  return {w.LblRepK1, w.LblRepK2, w.LblRepK3, w.LblRepK4};
}

// The ampersand marks the shortcut letter and is not drawn as such, so it must not count in a
// width. The text is taken by value because remove() edits it in place.
QString Caption(QString text) { return text.remove(QLatin1Char('&')); }

// The nine combined kana of the rows k, s and t: the widest page of nine.
const std::vector<Cell> kNineCombined = {{1, 5}, {1, 6}, {1, 7}, {2, 5}, {2, 6},
                                         {2, 7}, {3, 5}, {3, 6}, {3, 7}};

// Where a picture of the test goes, when TORAKUNI_PICTURES_DIR is set: the
// name gains "@2x" at that scale.
QString PicturePath(const QString& name, qreal ratio) {
  // An empty result tells the caller to save nothing. Any ratio above 1 gets the suffix, so 1.5 is
  // named like 2.
  const QString pictures = qEnvironmentVariable("TORAKUNI_PICTURES_DIR");
  if (pictures.isEmpty()) return {};
  return QDir(pictures).filePath(ratio > 1 ? name + u"@2x.png"_s : name + u".png"_s);
}

// The painted check of a display, as a test failure message.
QString PaintProblem(RichTextDisplay* display) {
  // An empty result means the check found nothing to report. Otherwise the display's object name
  // goes in front, since one test checks several displays in a loop.
  const PaintedText painted = CheckPaintedText(*display);
  if (painted.problem.isEmpty()) return {};
  return display->objectName() + u": "_s + painted.problem;
}

}  // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data fills the table
// of rows for the slot of the same name. Each test opens its own window on its own temporary
// settings, so no quiz state passes from one test to the next.
class TestQuizPages : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before the first test, because the width, size and painting checks below depend on
  // which fonts the window gets.
  void initTestCase() { InstallFontSubstitutions(); }
  void pagingForward_data();
  void pagingForward();
  void pagingBackFromTheLastPage();
  void answersOfThePage();
  void choicesShowTheQuizAlphabet_data();
  void choicesShowTheQuizAlphabet();
  void choicesInFreeModeMoveOnWithAnyButton();
  void scriptedDrawAsksTheScriptedCell();
  void lancerAgainRestarts();
  void captionsFitAndPictures();
  void everyQuestionAndAnswerShows_data();
  void everyQuestionAndAnswerShows();
  void choicesShowWhole();
  void doubleClickAnswersTwoQuestions();
  void assistiveTechnologyReadsAndPresses();
};

// Each row lists what every page must show, so the length of infos is also the number of pages,
// and prevEnabled needs one entry for each of them. With 10 questions by 3, the pages end at 3, 6,
// 9 and 10, which makes four entries.
void TestQuizPages::pagingForward_data() {
  QTest::addColumn<int>("count");
  QTest::addColumn<int>("aff");
  QTest::addColumn<QStringList>("infos");       // LblInfo after each page
  QTest::addColumn<QList<bool>>("prevEnabled"); // BtnPrev after each page
  QTest::newRow("10 by 3") << 10 << 3 << QStringList{u"3/10"_s, u"6/10"_s, u"9/10"_s, u"10/10"_s}
                           << QList<bool>{false, true, true, true};
  QTest::newRow("4 by 3") << 4 << 3 << QStringList{u"3/4"_s, u"4/4"_s} << QList<bool>{false, true};
  // The count equals the page size here: the quiz must end on this page and not offer an empty
  // second one.
  QTest::newRow("one full page") << 5 << 5 << QStringList{u"5/5"_s} << QList<bool>{false};
  QTest::newRow("one short page") << 2 << 5 << QStringList{u"2/2"_s} << QList<bool>{false};
  QTest::newRow("one at a time") << 3 << 1 << QStringList{u"1/3"_s, u"2/3"_s, u"3/3"_s}
                                 << QList<bool>{false, true, true};
}

void TestQuizPages::pagingForward() {
  QFETCH(int, count);
  QFETCH(int, aff);
  QFETCH(QStringList, infos);
  QFETCH(QList<bool>, prevEnabled);
  TempSettings folder;
  Setup setup;
  setup.aff = aff;
  setup.cells = FirstKanaCells(count);
  auto w = OpenWindow(folder, setup);
  QVERIFY(w);

  w->BtnLancer->click();
  for (int page = 0; page < infos.size(); ++page) {
    // "Lancer!" already shows page 0, so "Next" is clicked from the second round on.
    if (page > 0) w->BtnNext->click();
    const int first = page * aff;
    // The last page may be short: with count 10 and aff 3, page 3 starts at 9 and ends at min(12,
    // 10) = 10. PageStart is then the first question shown and Position the one after the last,
    // which is also the number LblInfo shows.
    const int last = std::min(first + aff, count);
    QCOMPARE(w->PageStart, first);
    QCOMPARE(w->Position, last);
    QCOMPARE(w->LblInfo->text(), infos[page]);
    QCOMPARE(w->LblAff->PlainText(), ShownPage(*w, first, last));
    QCOMPARE(w->BtnPrev->isEnabled(), prevEnabled[page]);
    QCOMPARE(w->BtnNext->isEnabled(), page + 1 < infos.size());
    QVERIFY(w->EdSaisie->text().isEmpty());
  }
  // Typed direction: the last page leaves "Vérifier" the default button.
  QCOMPARE(w->DefaultButton(), w->BtnVerif);
  // A click on the disabled button reads nothing past the last question.
  w->BtnNext->click();
  // click() does nothing on a disabled QPushButton, so Position stays at the end of the quiz.
  QCOMPARE(w->Position, count);
}

void TestQuizPages::pagingBackFromTheLastPage() {
  TempSettings folder;
  Setup setup;
  setup.aff = 3;
  setup.cells = FirstKanaCells(10);
  auto w = OpenWindow(folder, setup);
  QVERIFY(w);
  w->BtnLancer->click();
  // Three clicks after the start go through 3 and 6 to the page that starts at 9, which holds a
  // single question.
  for (int page = 1; page < 4; ++page) w->BtnNext->click();
  QCOMPARE(w->LblInfo->text(), QStringLiteral("10/10"));

  // Going back must count from the start of the page, not from its end. The last page is [9, 10),
  // so one step back starts at 9 - 3 = 6; counting from Position would give 10 - 3 = 7 and shift
  // every earlier page.
  const struct {
    int first;
    const char* info;
    bool prev;
  } back[] = {{6, "9/10", true}, {3, "6/10", true}, {0, "3/10", false}};
  for (const auto& step : back) {
    w->BtnPrev->click();
    QCOMPARE(w->PageStart, step.first);
    QCOMPARE(w->LblInfo->text(), QString::fromLatin1(step.info));
    // Every page before the last is full, so three kana are expected again although the page just
    // left had one.
    QCOMPARE(w->LblAff->PlainText(), ShownPage(*w, step.first, step.first + 3));
    QCOMPARE(w->BtnPrev->isEnabled(), step.prev);
    QVERIFY(w->BtnNext->isEnabled());
  }
}

void TestQuizPages::answersOfThePage() {
  TempSettings folder;
  Setup setup;
  setup.aff = 3;
  setup.cells = FirstKanaCells(10);
  auto w = OpenWindow(folder, setup);
  QVERIFY(w);

  w->BtnRep->click();  // before any page: nothing to show
  QVERIFY(w->LblRep->PlainText().isEmpty());

  w->BtnLancer->click();
  w->BtnRep->click();
  // Comparing whole lists checks the order of the answers as well as their number: they must
  // follow the questions on the page.
  QCOMPARE(Words(w->LblRep->PlainText()), Roumaji(*w, 0, 3));
  w->BtnNext->click();
  QVERIFY(w->LblRep->PlainText().isEmpty());  // a new page hides the answers
  // The quiz is on [3, 6) here. Two more clicks reach the short page [9, 10), where one answer
  // must appear rather than three.
  w->BtnNext->click();
  w->BtnNext->click();
  w->BtnRep->click();
  QCOMPARE(Words(w->LblRep->PlainText()), Roumaji(*w, 9, 10));
  w->BtnPrev->click();
  QVERIFY(w->LblRep->PlainText().isEmpty());
  w->BtnRep->click();
  QCOMPARE(Words(w->LblRep->PlainText()), Roumaji(*w, 6, 9));
}

// These numbers go straight into Setup::alphabet, and the test compares them with the items'
// alphabet and with kBothAlphabets, so they must stay equal to the constants of the program.
void TestQuizPages::choicesShowTheQuizAlphabet_data() {
  QTest::addColumn<int>("alphabet");
  QTest::newRow("hiragana") << 72;
  QTest::newRow("katakana") << 75;
  QTest::newRow("both") << 77;
}

void TestQuizPages::choicesShowTheQuizAlphabet() {
  QFETCH(int, alphabet);
  TempSettings folder;
  Setup setup;
  setup.alphabet = alphabet;
  setup.sens = kRoumajiToKana;
  // With one question to a page, the loop's question number is also the page number, and each
  // click on "Next" moves on by exactly one item.
  setup.aff = 1;
  setup.mode = kFreeMode;
  setup.cells = FirstKanaCells(8);
  auto w = OpenWindow(folder, setup);
  QVERIFY(w);
  w->BtnLancer->click();
  QVERIFY(w->GpbSaisieK->isEnabled());
  QCOMPARE(w->DefaultButton(), w->BtnLancer);

  for (int question = 0; question < 8; ++question) {
    if (question > 0) w->BtnNext->click();
    const QuizItem& item = w->Items[static_cast<std::size_t>(question)];
    // A quiz in both alphabets sets the alphabet for each item, so there is no single value to
    // expect; the checks below then follow the item's own alphabet.
    if (alphabet != kBothAlphabets) QCOMPARE(int{item.alphabet}, alphabet);
    const bool hiragana = item.alphabet == kHiragana;
    QCOMPARE(w->LblAff->PlainText(), Roumaji(*w, question, question + 1).front());
    const KanaCell& cell = w->KanaTable[item.row][item.col];
    const QString right = ShownKana(hiragana ? cell.hiragana : cell.katakana);
    int rightShown = 0;
    for (RichTextDisplay* choice : Choices(*w)) {
      const QString shown = choice->PlainText();
      // All four choices must be in the alphabet of this question. A lone choice in the other one
      // would give away whether it is right.
      QVERIFY2(hiragana ? AllInRange(shown, kHiraganaFirst, kHiraganaLast)
                        : AllInRange(shown, kKatakanaFirst, kKatakanaLast),
               qPrintable(shown));
      rightShown += shown == right ? 1 : 0;
    }
    // Exactly one: zero would leave the question without a right answer, and two would show the
    // same kana in two slots.
    QCOMPARE(rightShown, 1);
  }
  // The last question makes "Lancer!" the default button again.
  QVERIFY(!w->BtnNext->isEnabled());
  QCOMPARE(w->DefaultButton(), w->BtnLancer);
}

void TestQuizPages::choicesInFreeModeMoveOnWithAnyButton() {
  TempSettings folder;
  Setup setup;
  setup.sens = kRoumajiToKana;
  setup.aff = 1;
  setup.cells = FirstKanaCells(5);
  auto w = OpenWindow(folder, setup);
  QVERIFY(w);
  w->show();

  // Idle: the group is disabled, so a click reaches nothing.
  QTest::mouseClick(w->LblRepK1->viewport(), Qt::LeftButton);
  // Items is filled when a quiz starts, so an empty list shows that the click started nothing.
  QVERIFY(w->Items.empty());

  w->BtnLancer->click();
  const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::LeftButton};
  const auto fields = Choices(*w);
  for (int k = 0; k < 4; ++k) {
    QTest::mouseClick(fields[static_cast<std::size_t>(k)]->viewport(), buttons[k]);
    // Position is 1 after "Lancer!", so the first click (k = 0) brings it to 2 and the fourth to
    // 5, the last question.
    QCOMPARE(w->Position, k + 2);
    QCOMPARE(w->LblInfo->text(), QStringLiteral("%1/5").arg(k + 2));
  }
  // On the last question clicks change nothing, and nothing was marked.
  QTest::mouseClick(w->LblRepK2->viewport(), Qt::LeftButton);
  QCOMPARE(w->Position, 5);
  QCOMPARE(w->Correct, 0);
  // Both halves must stay empty: a click in this mode moves on without recording what was chosen
  // or what was expected.
  for (const auto& answer : w->Answers) QVERIFY(answer.given.empty() && answer.expected.empty());
}

// The script is read as pairs of row and column: 1, 0 is "ka" and 2, 1 is "shi". Once its four
// numbers are used up, the seeded source supplies the rest, which a quiz over the whole table
// needs.
void TestQuizPages::scriptedDrawAsksTheScriptedCell() {
  TempSettings folder;
  Setup setup;
  setup.aff = 1;
  setup.cells = FirstKanaCells(kKanaCount);
  auto w = OpenWindow(folder, setup);
  QVERIFY(w);
  // "ka" first, then "shi"; the rest of the table from a fixed seed.
  SeededRandom rest;
  rest.Seed(12345);
  ScriptedRandom random({1, 0, 2, 1}, &rest);
  w->SetRandomSource(&random);
  w->BtnLancer->click();
  // The random source is a local that is destroyed before the window, so the window must not keep
  // a pointer to it.
  w->SetRandomSource(nullptr);
  QCOMPARE(w->Items.size(), std::size_t{kKanaCount});
  QCOMPARE(Roumaji(*w, 0, 2), (QStringList{u"ka"_s, u"shi"_s}));
  QCOMPARE(w->LblAff->PlainText(), ShownKana(w->KanaTable[1][0].hiragana));
}

void TestQuizPages::lancerAgainRestarts() {
  TempSettings folder;
  Setup setup;
  setup.aff = 3;
  setup.cells = FirstKanaCells(10);
  auto w = OpenWindow(folder, setup);
  QVERIFY(w);
  w->BtnLancer->click();
  w->BtnNext->click();
  // Leaves traces of a first run to clear: a second page, typed text and a marked page. Marking
  // does not turn the page, so Position is still 6.
  QTest::keyClicks(w->EdSaisie, QStringLiteral("a i u"));
  w->BtnVerif->click();
  QCOMPARE(w->Position, 6);

  w->BtnLancer->click();
  QCOMPARE(w->PageStart, 0);
  QCOMPARE(w->Position, 3);
  QCOMPARE(w->Correct, 0);
  QCOMPARE(w->LblInfo->text(), QStringLiteral("3/10"));
  QCOMPARE(w->LblScore->text(), QStringLiteral("-"));
  QVERIFY(!w->BtnPrev->isEnabled());
  QVERIFY(w->BtnNext->isEnabled());
  QCOMPARE(w->Items.size(), std::size_t{10});
  // The marks over the whole table must add up to the ten questions of the new quiz, with nothing
  // carried over from the first run.
  int drawn = 0;
  for (const auto& row : w->KanaTable) {
    for (const auto& cell : row) drawn += cell.drawn;
  }
  QCOMPARE(drawn, 10);
}

void TestQuizPages::captionsFitAndPictures() {
  // TORAKUNI_PICTURES_DIR, when set, receives the pictures of the window.
  const QString pictures = qEnvironmentVariable("TORAKUNI_PICTURES_DIR");
  // hya, kyu, chi, ru, za, nyo: combined kana on the page
  const std::vector<std::int32_t> kCombinedPage = {5, 5, 1, 6, 3, 1, 8, 2, 12, 0, 4, 7};
  // Each script holds row and column pairs for the questions. A page of five uses up ten numbers,
  // so the sixth pair of kCombinedPage is the first question of the next page.
  const struct {
    const char* file;
    std::vector<std::int32_t> script;  // the first page; the rest from a fixed seed
    std::int32_t sens;
    std::int32_t police;
    std::int32_t alphabet;
    std::int32_t mode;
    bool start;
  } shots[] = {
      {"main-idle.png", {}, kKanaToRoumaji, kGothic, kHiragana, kFreeMode, false},
      {"page-kana-gothic.png", kCombinedPage, kKanaToRoumaji, kGothic, kHiragana, kFreeMode, true},
      {"page-kana-mincho.png", kCombinedPage, kKanaToRoumaji, kMincho, kKatakana, kFreeMode, true},
      // hya in hiragana, the right answer in slot 2, chi, ru and za as wrong choices
      {"page-choices.png", {5, 5, 1, 2, 3, 1, 8, 2, 12, 0}, kRoumajiToKana, kGothic,
       kBothAlphabets, kTimedExamMode, true},
  };
  for (const auto& shot : shots) {
    TempSettings folder;
    Setup setup;
    setup.sens = shot.sens;
    setup.police = shot.police;
    setup.alphabet = shot.alphabet;
    setup.mode = shot.mode;
    // The choices answer one question at a time, while the typed direction shows five kana
    // together.
    setup.aff = shot.sens == kRoumajiToKana ? 1 : 5;
    setup.cells = FirstKanaCells(kKanaCount);
    auto w = OpenWindow(folder, setup);
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    if (shot.start) {
      SeededRandom rest;
      rest.Seed(12345);
      ScriptedRandom random(shot.script, &rest);
      w->SetRandomSource(&random);
      w->BtnLancer->click();
      w->SetRandomSource(nullptr);
      // Stops the clock so that it can't tick between the start and the picture.
      w->TimExam->stop();
      if (shot.sens == kKanaToRoumaji) {
        // Three answers for five questions, so the picture shows a marked page that was only
        // partly answered.
        QTest::keyClicks(w->EdSaisie, QStringLiteral("hya kyu chi"));
        w->BtnVerif->click();
        w->BtnRep->click();
      }
    }
    for (auto* label : w->findChildren<QLabel*>()) {
      // Measured with each label's own font, for every label in the window, hidden ones included,
      // since findChildren does not look at visibility.
      const int needed = label->fontMetrics().horizontalAdvance(label->text());
      QVERIFY2(needed <= label->width(), qPrintable(label->objectName() + u": "_s + label->text()));
    }
    for (auto* button : w->findChildren<QPushButton*>()) {
      // The 8 extra pixels keep the caption off the button's edges; the shortcut mark is taken out
      // first because it takes no room.
      const int needed = button->fontMetrics().horizontalAdvance(Caption(button->text())) + 8;
      QVERIFY2(needed <= button->width(), qPrintable(button->objectName()));
    }
    for (auto* group : w->findChildren<QGroupBox*>()) {
      const int needed = group->fontMetrics().horizontalAdvance(group->title()) + 16;
      QVERIFY2(needed <= group->width(), qPrintable(group->objectName()));
    }
    // The widest progress a quiz can show.
    QVERIFY(w->LblInfo->fontMetrics().horizontalAdvance(QStringLiteral("104/104")) <= w->LblInfo->width());
    const QPixmap picture = w->grab();
    // grab() returns device pixels: at a ratio of 2 the 384 by 296 window gives a picture of 768
    // by 592.
    QCOMPARE(picture.size(), QSize(384, 296) * picture.devicePixelRatio());
    // A failed save fails the test, so the folder must exist before the run.
    if (!pictures.isEmpty()) QVERIFY(picture.save(QDir(pictures).filePath(QLatin1String(shot.file))));
  }
}

// Two faces, two alphabets and single or combined kana make eight rows, each named after its three
// values so that a failure tells which one it was.
void TestQuizPages::everyQuestionAndAnswerShows_data() {
  QTest::addColumn<int>("police");
  QTest::addColumn<int>("alphabet");
  QTest::addColumn<bool>("combined");
  for (const int police : {kGothic, kMincho}) {
    for (const int alphabet : {kHiragana, kKatakana}) {
      for (const bool combined : {false, true}) {
        QTest::addRow("%s, %s, %s", police == kGothic ? "Gothic" : "Mincho",
                      alphabet == kHiragana ? "hiragana" : "katakana",
                      combined ? "combined kana" : "single kana")
            << police << alphabet << combined;
      }
    }
  }
}

// Pages of 1 to 9 kana: every question, and every expected answer, is drawn
// inside its display, which keeps its place; the page keeps its size
// whenever it fits.
void TestQuizPages::everyQuestionAndAnswerShows() {
  QFETCH(int, police);
  QFETCH(int, alphabet);
  QFETCH(bool, combined);
  for (int aff = 1; aff <= 9; ++aff) {
    TempSettings folder;
    Setup setup;
    setup.aff = aff;
    setup.police = police;
    setup.alphabet = alphabet;
    // Both lists hold nine cells, so even the largest page can be filled and the first page always
    // shows exactly aff questions.
    setup.cells = combined ? kNineCombined : FirstKanaCells(9);
    auto w = OpenWindow(folder, setup);
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->BtnLancer->click();
    w->TimExam->stop();
    const QString where = u"page of %1"_s.arg(aff);
    QVERIFY2(w->LblAff->PlainText() == ShownPage(*w, 0, aff), qPrintable(where));
    QCOMPARE(w->LblAff->geometry(), QRect(8, 16, 281, 33));
    QVERIFY2(PaintProblem(w->LblAff).isEmpty(), qPrintable(where + u" "_s + PaintProblem(w->LblAff)));
    // Single kana fit at the page's size; five combined kana still do.
    if (!combined || aff <= 5) {
      // Sizes are in half points, so 40 is 20 points. Combined kana are wider: pages of six to
      // nine must shrink below that size, but not under kReadableHalfPoints.
      QVERIFY2(w->LblAff->ShownHalfPoints() == 40, qPrintable(where));
    } else {
      QVERIFY2(w->LblAff->ShownHalfPoints() < 40, qPrintable(where));
      QVERIFY(w->LblAff->ShownHalfPoints() >= kReadableHalfPoints);
    }

    w->BtnRep->click();
    QCOMPARE(Words(w->LblRep->PlainText()), Roumaji(*w, 0, aff));
    // The answers must fit by changing the size of the text, never by moving or growing the
    // display.
    QCOMPARE(w->LblRep->geometry(), QRect(16, 136, 289, 25));
    QVERIFY2(PaintProblem(w->LblRep).isEmpty(), qPrintable(where + u" "_s + PaintProblem(w->LblRep)));
    QVERIFY(w->LblRep->ShownHalfPoints() >= kReadableHalfPoints);
    // Only the fullest page is kept as a picture, one for each face and alphabet.
    if (aff == 9 && combined) {
      const QString path = PicturePath(u"page-nine-%1-%2"_s.arg(police == kGothic ? u"gothic"_s : u"mincho"_s,
                                                                 alphabet == kHiragana ? u"hiragana"_s : u"katakana"_s),
                                       w->devicePixelRatio());
      if (!path.isEmpty()) QVERIFY(w->grab().save(path));
    }
  }
}

// The four choices and the roumaji question, combined kana in both faces.
void TestQuizPages::choicesShowWhole() {
  for (const int police : {kGothic, kMincho}) {
    for (const int alphabet : {kHiragana, kKatakana}) {
      TempSettings folder;
      Setup setup;
      setup.sens = kRoumajiToKana;
      setup.aff = 1;
      setup.police = police;
      setup.alphabet = alphabet;
      setup.cells = kNineCombined;
      auto w = OpenWindow(folder, setup);
      QVERIFY(w);
      w->show();
      QVERIFY(QTest::qWaitForWindowExposed(w.get()));
      w->BtnLancer->click();
      for (RichTextDisplay* display : {w->LblAff, w->LblRepK1, w->LblRepK2, w->LblRepK3, w->LblRepK4}) {
        // The painting check alone says nothing about a display left blank, so the next line also
        // requires some text.
        QVERIFY2(PaintProblem(display).isEmpty(), qPrintable(PaintProblem(display)));
        QVERIFY(!display->PlainText().isEmpty());
      }
    }
  }
}

// Two clicks in the same place within the double-click interval, as the
// window system delivers them, answer two questions.
void TestQuizPages::doubleClickAnswersTwoQuestions() {
  TempSettings folder;
  Setup setup;
  setup.sens = kRoumajiToKana;
  setup.aff = 1;
  setup.mode = kExamMode;
  setup.cells = FirstKanaCells(5);
  auto w = OpenWindow(folder, setup);
  QVERIFY(w);
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  w->BtnLancer->click();
  // The click is sent to the native window, not to the field, so the point must be in window
  // coordinates. Qt then finds the field and makes the double-click event itself, as it would for
  // a real mouse.
  const QPoint centre = w->LblRepK3->mapTo(w.get(), w->LblRepK3->rect().center());
  QTest::mouseDClick(w->windowHandle(), Qt::LeftButton, {}, centre);
  // Position starts at 1 and each of the two clicks adds one. If the second press were dropped as
  // a mere double click, it would stop at 2.
  QCOMPARE(w->Position, 3);
  QCOMPARE(w->LblInfo->text(), QStringLiteral("3/5"));
  for (std::size_t question : {std::size_t{0}, std::size_t{1}}) {
    // The third field is index 2 of the choices. Each question has its own four, so the same place
    // on screen stands for a different cell in each, and both must be recorded.
    const QuizItem& item = w->Items[question];
    const auto& pair = item.choices[2];
    QCOMPARE(w->Answers[question].given, w->KanaTable[pair[0]][pair[1]].roumaji);
  }
  QVERIFY(w->Answers[2].given.empty());
}

// Screen readers and UI automation read the page, the answers and the
// choices through Qt's accessibility interface, and can press a choice. (The
// events that tell them of each new page need an active accessibility bus:
// tests/desktop checks them.)
void TestQuizPages::assistiveTechnologyReadsAndPresses() {
  TempSettings folder;
  Setup setup;
  setup.sens = kRoumajiToKana;
  setup.aff = 1;
  setup.mode = kExamMode;
  setup.cells = FirstKanaCells(5);
  auto w = OpenWindow(folder, setup);
  QVERIFY(w);
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  w->BtnLancer->click();

  QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(w->LblAff);
  QCOMPARE(shown->role(), QAccessible::StaticText);
  QCOMPARE(shown->text(QAccessible::Name), u"Affichage"_s);
  const QString question = Roumaji(*w, 0, 1).front();
  QCOMPARE(shown->text(QAccessible::Value), question);
  // The text interface is read by character range, so the full range must give the same text as
  // the value.
  QCOMPARE(shown->textInterface()->text(0, shown->textInterface()->characterCount()), question);
  QCOMPARE(QAccessible::queryAccessibleInterface(w->LblRep)->text(QAccessible::Name), u"Réponses"_s);

  int right = -1;
  const auto fields = Choices(*w);
  for (int k = 0; k < 4; ++k) {
    QAccessibleInterface* choice = QAccessible::queryAccessibleInterface(fields[static_cast<std::size_t>(k)]);
    QCOMPARE(choice->role(), QAccessible::Button);
    QCOMPARE(choice->text(QAccessible::Name), u"Choix %1"_s.arg(k + 1));
    QCOMPARE(choice->text(QAccessible::Value), fields[static_cast<std::size_t>(k)]->PlainText());
    QVERIFY(!choice->state().disabled);
    const auto& pair = w->Items[0].choices[static_cast<std::size_t>(k)];
    // The right answer may sit in any slot, so it is found by its reading, which is what the
    // question shows in this direction.
    if (w->KanaTable[pair[0]][pair[1]].roumaji == question.toStdString()) right = k;
  }
  // Stops here if no choice matched, before -1 is turned into an index.
  QVERIFY(right >= 0);
  QAccessibleInterface* rightChoice = QAccessible::queryAccessibleInterface(fields[static_cast<std::size_t>(right)]);
  // The press must count as a click on the field: it marks the answer, so Correct becomes 1, and
  // moves on to question 2.
  rightChoice->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  QCOMPARE(w->Position, 2);
  QCOMPARE(w->Correct, 1);
  // The interface fetched for the first question is used again, so its value must follow the
  // display and not stay at the old text.
  QCOMPARE(shown->text(QAccessible::Value), Roumaji(*w, 1, 2).front());
  // The typing field of the other direction is named too.
  QCOMPARE(QAccessible::queryAccessibleInterface(w->EdSaisie)->text(QAccessible::Name), u"Saisie"_s);
}

// Creates the application object that widgets need and runs the slots above. The moc output is
// included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestQuizPages)
#include "test_quiz_pages.moc"
