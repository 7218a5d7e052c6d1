// SPDX-License-Identifier: MIT
// The "Écrire" window: drawings made with the mouse on its canvas marked
// through the recogniser's thread, the strokes taken back and cleared, the
// score at the end, what it says without the kana model; its ways in: Ctrl+E
// in the main window (named in the configuration's caption line) and
// "É&crire" in the selection dialog, which moves no other control.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "core/quiz_settings.h"
#include "forms/kana_chart.h"
#include "forms/progress.h"
#include "forms/record_door.h"
#include "forms/table.h"
#include "forms/totals_part.h"
#include "record/answer_recorder.h"
#include "forms/uMain.h"
#include "forms/writing.h"
#include "tests/qt_support/gui.h"
#include "tests/qt_support/ink.h"
#include "tests/qt_support/main_window.h"

using namespace Qt::StringLiterals;
using namespace torakuni;
using namespace torakuni::testing;

namespace {

// Plays a learner at the writing window: mouse events trace a kana's template on the canvas, Enter
// asks for the marking, and a second Enter goes on to the next question or the score. Marking
// happens on another thread, so the tests wait for the Marked signal or poll the window's texts
// and never read a verdict straight after the key. Most sessions are built by hand from grid
// cells, an alphabet and a list of model paths; the last tests come in through the main window,
// the selection dialog and the learning record.
constexpr GridCell kKu{1, 2};
// Zero-based row and column: the dialog's box for this cell is the one at row 3, column 2.
constexpr GridCell kShi{2, 1};

// Takes the model built with the tests unless a test passes its own list. The callbacks `say` and
// `marked` stay unset for the caller to fill in.
WritingSession Session(std::vector<GridCell> cells, std::int32_t alphabet,
                       std::vector<std::string> models = {TORAKUNI_KANA_MODEL}) {
  WritingSession session;
  session.cells = std::move(cells);
  session.alphabet = alphabet;
  // A constant seed, so that whatever the session draws at random comes out the same on each run.
  session.seed = 1;
  session.models = std::move(models);
  return session;
}

// A release reports no button as still held, as Qt does for a real mouse. sendEvent delivers
// before it returns, so the event can live on the stack and the canvas has handled it when the
// next one is made.
void Send(QWidget* canvas, QEvent::Type type, QPointF at) {
  QMouseEvent event(type, at, canvas->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(canvas, &event);
}

// Draws `kana`'s template with the mouse on the canvas.
void Draw(InkCanvas* canvas, const std::string& kana) {
  // The strokes are scaled to the canvas's present width. Each must have at least one point, since
  // its first and last are used for the press and the release.
  for (const QVector<QPointF>& stroke : CanvasStrokes(kana, canvas->width())) {
    Send(canvas, QEvent::MouseButtonPress, stroke.front());
    for (const QPointF& point : stroke) Send(canvas, QEvent::MouseMove, point);
    Send(canvas, QEvent::MouseButtonRelease, stroke.back());
  }
}

// Presses Enter and waits for the marking.
bool CheckAndWait(WritingWindow& window) {
  // The spy must be listening before the key is sent, or a quick marking would be missed.
  QSignalSpy marked(&window, &WritingWindow::Marked);
  QTest::keyClick(&window, Qt::Key_Return);
  // wait() answers only to a signal that arrives after it is called, so the count is looked at
  // first. False means that no marking came within ten seconds. Call this only on an unmarked
  // drawing, because after a marking Enter means "Suivant".
  return marked.count() > 0 || marked.wait(10000);
}

}  // namespace

// The class holds no state of its own: each test builds its window or folder, so the order of the
// tests does not matter.
class TestWriting : public QObject {
  Q_OBJECT
 private slots:
  void rightDrawingsAreMarkedWithTheStrokeOrder();
  void anotherKanaIsWrongAndNamed();
  void strokesAreTakenBackAndCleared();
  void aDamagedModelIsSaidSo_data();
  void aDamagedModelIsSaidSo();
  void theModelIsReadFromAFolderOfAnyName();
  void theModelIsLookedForBesideTheProgram();
  void anEmptySelectionSaysWhatToDo();
  void ctrlEOpensItFromTheMainWindow();
  void theSelectionDialogsButtonMovesNothing();
  void drawingsGoIntoTheRecordToldApartFromReading();
};

void TestWriting::rightDrawingsAreMarkedWithTheStrokeOrder() {
  std::vector<std::pair<GridCell, bool>> said;
  std::vector<bool> recorded;
  WritingSession session = Session({kKu, kShi}, kHiragana);
  session.say = [&](GridCell cell) { said.push_back({cell, true}); };
  // QVERIFY inside a lambda leaves only the lambda. A wrong alphabet would fail the test and also
  // leave `recorded` one entry short.
  session.marked = [&](GridCell, bool katakana, const WritingAnswer& answer) {
    QVERIFY(!katakana);
    recorded.push_back(answer.right);
  };
  WritingWindow window(session);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QCOMPARE(window.Questions(), 2);
  for (int question = 0; question < 2; ++question) {
    QCOMPARE(window.Question(), question);
    // Asks the window which cell it wants, so the loop does not depend on the order in which the
    // two kana are put.
    const std::string kana = KanaUtf8(window.Asked().row, window.Asked().col, false);
    // The question names the kana by the same caption as its box in the selection dialog.
    QCOMPARE(window.findChild<QLabel*>(u"Prompt"_s)->text().contains(
                 QString::fromStdString(SelectionCaption(window.Asked().row, window.Asked().col))),
             true);
    Draw(window.Canvas(), kana);
    QVERIFY(CheckAndWait(window));
    QVERIFY2(window.LastAnswer().right, window.Verdict()->text().toUtf8().constData());
    QVERIFY(window.Verdict()->text().startsWith(u"Juste"_s));
    // The kana with its numbered strokes, drawn off the GUI thread.
    QTRY_VERIFY_WITH_TIMEOUT(!window.StrokeOrderPicture().isNull(), 10000);
    QTest::keyClick(&window, Qt::Key_Return);  // "Suivant"
  }
  // After the last question the verdict's label shows the score instead.
  QCOMPARE(window.Verdict()->text(), u"Score : 2 / 2"_s);
  QCOMPARE(recorded, (std::vector<bool>{true, true}));
  // The kana is spoken once per question, and not again when the answer is marked.
  QCOMPARE(said.size(), 2u);
}

void TestWriting::anotherKanaIsWrongAndNamed() {
  WritingWindow window(Session({kShi}, kKatakana));
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QVERIFY(window.AskedKatakana());
  // シ is asked and its look-alike ツ is drawn. The answer must be wrong, and the verdict must tell
  // the learner which kana was recognised.
  Draw(window.Canvas(), "ツ");
  QVERIFY(CheckAndWait(window));
  QVERIFY(!window.LastAnswer().right);
  QCOMPARE(window.LastAnswer().Recognised(), "ツ");
  QVERIFY2(window.Verdict()->text().contains(u"ツ"_s), window.Verdict()->text().toUtf8().constData());
  QTest::keyClick(&window, Qt::Key_Return);
  QCOMPARE(window.Verdict()->text(), u"Score : 0 / 1"_s);
}

void TestWriting::strokesAreTakenBackAndCleared() {
  WritingWindow window(Session({kShi}, kKatakana));
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  auto* check = window.findChild<QPushButton*>(u"BtnCheck"_s);
  // With nothing drawn there is nothing to mark; the button follows the canvas, on after the first
  // strokes and off again once they are cleared.
  QVERIFY(!check->isEnabled());
  Draw(window.Canvas(), "シ");
  // シ has three strokes. Backspace and then the button take back one each, from 3 to 2 to 1, which
  // leaves one for Escape to clear.
  QCOMPARE(window.Canvas()->Drawing().size(), 3u);
  QVERIFY(check->isEnabled());
  QTest::keyClick(&window, Qt::Key_Backspace);
  QCOMPARE(window.Canvas()->Drawing().size(), 2u);
  window.findChild<QPushButton*>(u"BtnTakeBack"_s)->click();
  QCOMPARE(window.Canvas()->Drawing().size(), 1u);
  QTest::keyClick(&window, Qt::Key_Escape);
  QVERIFY(window.Canvas()->Drawing().empty());
  QVERIFY(window.isVisible());  // Escape cleared, did not close
  QVERIFY(!check->isEnabled());
  Draw(window.Canvas(), "ノ");
  window.findChild<QPushButton*>(u"BtnClear"_s)->click();
  QVERIFY(window.Canvas()->Drawing().empty());
  // The drawing is kept as it was marked: neither taken back nor cleared.
  Draw(window.Canvas(), "シ");
  QVERIFY(CheckAndWait(window));
  // Sent after the marking, when the drawing is frozen: all three strokes must still be there.
  QTest::keyClick(window.Canvas(), Qt::Key_Backspace);
  QCOMPARE(window.Canvas()->Drawing().size(), 3u);
}

void TestWriting::aDamagedModelIsSaidSo_data() {
  QTest::addColumn<int>("bytes");  // of the model kept; -1: a folder in its place; -2: none
  QTest::newRow("missing") << -2;
  QTest::newRow("empty") << 0;
  QTest::newRow("its head alone") << 8;
  QTest::newRow("cut in half") << 185000;
  QTest::newRow("a folder") << -1;
}

// Whatever lies where the model should, or nothing: the window says it cannot
// read the drawing and names the file, and goes on.
void TestWriting::aDamagedModelIsSaidSo() {
  QFETCH(int, bytes);
  QTemporaryDir temporary;
  QVERIFY(temporary.isValid());
  const QString model = temporary.filePath(u"kana.model"_s);
  // The value -2 matches neither branch, so nothing is put at the path and the model is missing.
  if (bytes == -1) {
    QVERIFY(QDir().mkpath(model));
  } else if (bytes >= 0) {
    QFile whole(QString::fromUtf8(TORAKUNI_KANA_MODEL));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QFile part(model);
    QVERIFY(part.open(QIODevice::WriteOnly));
    // Also checks that the real model is long enough: read() returns fewer bytes when the file
    // ends early, and the count would differ. Both files close at the end of this block, so the
    // copy is complete on disk before the window looks for it.
    QCOMPARE(part.write(whole.read(bytes)), qint64{bytes});
  }
  WritingWindow window(Session({kKu}, kHiragana, {model.toStdString()}));
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  Draw(window.Canvas(), "く");
  // CheckAndWait would be wrong here, as it waits for a signal that must not come. The text is
  // polled instead, and the spy shows at the end that the drawing was not marked.
  QSignalSpy marked(&window, &WritingWindow::Marked);
  QTest::keyClick(&window, Qt::Key_Return);
  QTRY_VERIFY_WITH_TIMEOUT(window.Verdict()->text().startsWith(u"Impossible de lire le tracé"_s), 10000);
  QVERIFY2(window.Verdict()->text().contains(u"kana.model"_s), qPrintable(window.Verdict()->text()));
  // The learner can go on to the next question although this one could not be read.
  QVERIFY(window.findChild<QPushButton*>(u"BtnNext"_s)->isEnabled());
  QCOMPARE(marked.count(), 0);
}

// The program's folder, and so the kana model's, may have a name the system's
// code page cannot write: a learner's name with an accent, a Japanese one.
void TestWriting::theModelIsReadFromAFolderOfAnyName() {
  QTemporaryDir temporary;
  QVERIFY(temporary.isValid());
  const QString folder = temporary.filePath(u"Élodie-か"_s);
  QVERIFY(QDir().mkpath(folder));
  const QString model = folder + u"/kana.model"_s;
  QVERIFY(QFile::copy(QString::fromUtf8(TORAKUNI_KANA_MODEL), model));
  // toStdString gives UTF-8, so the accent and the kana reach the window unchanged, and the model
  // must be opened from that form of the path.
  WritingWindow window(Session({kShi}, kKatakana, {model.toStdString()}));
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  Draw(window.Canvas(), "シ");
  QVERIFY(CheckAndWait(window));
  QVERIFY2(window.LastAnswer().right, window.Verdict()->text().toUtf8().constData());
}

// Works on paths alone: none of these folders is created, yet both candidates come back. For
// /home/torakuni/bin/torakuni.exe the first is /home/torakuni/bin/handwriting/kana.model and the
// second /home/torakuni/share/torakuni/handwriting/kana.model.
void TestWriting::theModelIsLookedForBesideTheProgram() {
#ifdef _WIN32
  const QString root = u"C:/Users"_s;
#else
  const QString root = u"/home"_s;
#endif
  for (const QString& name : {u"torakuni"_s, u"Élodie-か"_s}) {
    const std::vector<std::string> models =
        KanaModelsFor((root + u'/' + name + u"/bin/torakuni.exe"_s).toStdString());
    QCOMPARE(models.size(), 2u);
    // Windows joins with its own separator.
    QCOMPARE(QString::fromStdString(models[0]).replace(u'\\', u'/'),
             root + u'/' + name + u"/bin/handwriting/kana.model"_s);
    QCOMPARE(QString::fromStdString(models[1]).replace(u'\\', u'/'),
             root + u'/' + name + u"/share/torakuni/handwriting/kana.model"_s);
  }
  // Without a program path there is no folder to start from, so the list is empty.
  QVERIFY(KanaModelsFor("").empty());
}

void TestWriting::anEmptySelectionSaysWhatToDo() {
  // The cell is dropped from the session, which leaves no question at all instead of one without a
  // kana.
  WritingWindow window(Session({{0, 5}}, kHiragana));  // a cell without kana
  QCOMPARE(window.Questions(), 0);
  QCOMPARE(window.findChild<QLabel*>(u"Prompt"_s)->text(), u"Aucun kana sélectionné"_s);
  QVERIFY(!window.findChild<QPushButton*>(u"BtnCheck"_s)->isEnabled());
}

void TestWriting::ctrlEOpensItFromTheMainWindow() {
  TempSettings folder;
  Setup setup;
  setup.cells = {{1, 2}, {2, 1}};  // く and し
  auto main = OpenWindow(folder, setup);
  QVERIFY(main);
  main->show();
  main->activateWindow();
  // A shortcut works only in the active window, so the key must wait until the window is active.
  QVERIFY(QTest::qWaitForWindowActive(main.get()));
  auto* note = main->GroupBox1->findChild<QLabel*>(u"WritingNote"_s);
  QVERIFY(note != nullptr);
  QVERIFY(note->isVisible());
  QCOMPARE(note->text(), u"Ctrl+E : écrire"_s);
  // Stays -1 if another window opens, which tells that case from a writing window with no
  // questions.
  int questions = -1;
  // Set up before the key is sent, because the window opened by it is modal. Whatever opens is
  // closed here, so that the key press can return.
  ModalWatcher watcher([&](QWidget* w) {
    if (auto* writing = qobject_cast<WritingWindow*>(w)) questions = writing->Questions();
    w->close();
  }, main.get());
  QTest::keyClick(main.get(), Qt::Key_E, Qt::ControlModifier);
  QVERIFY(watcher.fired());
  // Both cells selected in the main window became questions.
  QCOMPARE(questions, 2);
}

void TestWriting::theSelectionDialogsButtonMovesNothing() {
  Tfrm_table dialog;
  auto* button = dialog.findChild<QPushButton*>(u"BtnEcrire"_s);
  QVERIFY(button != nullptr);
  QCOMPARE(button->text(), u"É&crire"_s);
  QVERIFY(dialog.rect().contains(button->geometry()));
  // Direct children only: their geometry is in the dialog's own coordinates, as the button's is,
  // so the rectangles can be compared.
  for (QWidget* other : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (other == button || qobject_cast<QFrame*>(other) != nullptr) continue;  // the bevels lie under all
    QVERIFY2(!other->geometry().intersects(button->geometry()), other->objectName().toUtf8().constData());
  }
  // "&Progrès" and "&Fermer" where they were.
  QCOMPARE(dialog.findChild<QPushButton*>(u"BtnProgres"_s)->geometry(), QRect(326, 472, 89, 25));
  QCOMPARE(dialog.findChild<QPushButton*>(u"btn_valid"_s)->geometry(), QRect(219, 472, 89, 25));
}

// A drawing marked in the window is an answer of the learning record: the
// selection dialog's tint and tooltip and the progress window count it,
// apart from the answers read.
void TestWriting::drawingsGoIntoTheRecordToldApartFromReading() {
  TempSettings folder;
  Setup setup;
  setup.alphabet = kKatakana;
  auto main = OpenWindow(folder, setup);
  QVERIFY(main);
  // Built from the main window's door, which is what ties the drawing to the record; only the
  // model path is replaced by the test's.
  WritingSession session = WritingSessionFor({kShi}, kKatakana, main->Door());
  session.models = {TORAKUNI_KANA_MODEL};
  {
    WritingWindow window(session);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Draw(window.Canvas(), "ツ");  // シ asked
    QVERIFY(CheckAndWait(window));
    QVERIFY(!window.LastAnswer().right);
  }
  // The record is settled before anything reads it, and the writing window is already gone, so no
  // further answer can come from it.
  QVERIFY(main->LearningRecord().Settle());
  const auto at = [](const HistoryGrid& grid, GridCell cell) {
    return grid[static_cast<std::size_t>(cell.row)][static_cast<std::size_t>(cell.col)];
  };
  // Index 1 holds the katakana histories and 0 the hiragana ones. The same cell must stay
  // unanswered in hiragana.
  const KanaHistory shi = at(main->Door().Histories()[1], kShi);
  // A drawing counts in the general totals and again in those for writing, so one wrong drawing
  // gives one answer, one written and one written wrong.
  QCOMPARE(shi.answers, 1);
  QCOMPARE(shi.written, 1);
  QCOMPARE(shi.writtenWrong, 1);
  QCOMPARE(shi.slips, 1);  // ツ for シ: a look-alike
  QVERIFY(!at(main->Door().Histories()[0], kShi).Answered());

  // Built after the answer was recorded, so that its tooltips include it.
  Tfrm_table dialog(main->Door(), kKatakana);
  dialog.show();
  // The box lookup counts from 1, the cell from 0.
  const QString tip = dialog.FindCheckBox(kShi.row + 1, kShi.col + 1)->toolTip();
  QVERIFY2(tip.contains(u"シ : 1 réponse, dont 1 fausse\nÉcrites : 1, dont 1 fausse"_s),
           qPrintable(tip));

  QString totals;
  QString tile;
  // Ready before the click further down, which returns only when the progress window has closed.
  // If another window opened, both texts would stay empty and the comparisons fail.
  ModalWatcher watcher([&](QWidget* w) {
    if (auto* progress = qobject_cast<ProgressWindow*>(w)) {
      // The progress window loads its figures after it opens, so its parts are read only once it
      // says it is done.
      QTRY_VERIFY_WITH_TIMEOUT(progress->Loaded(), 10000);
      TotalsPart* part = progress->Totals();
      // The count of written kana is the last line of the totals.
      totals = part->ItemText(part->Count() - 1);
      KanaChart* kana = progress->findChild<KanaChart*>();
      tile = kana->ItemText(kana->IndexOf(kShi.row, kShi.col));
    }
    w->close();
  }, &dialog);
  dialog.findChild<QPushButton*>(u"BtnProgres"_s)->click();
  QVERIFY(watcher.fired());
  // One drawing and none right give 0 %, with a no-break space before the sign.
  QCOMPARE(totals, u"Kanas écrits : 1 (0\u00a0% justes)"_s);
  QVERIFY2(tile.contains(u"Écrites : 1, dont 1 fausse"_s), qPrintable(tile));
}

QTEST_MAIN(TestWriting)
#include "test_writing.moc"
