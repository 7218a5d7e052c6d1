// SPDX-License-Identifier: MIT
// The writing window on a real X server (see run_on_xvfb) with the real
// mouse: xdotool draws く and し on the canvas and they are marked right;
// ツ drawn where シ is asked is marked wrong and named. With
// TORAKUNI_WRITING_PICTURE set to a file, the window's frame as the window
// manager shows it is saved there after the marking of ツ (the README's
// picture). A learner's session through the main window: Ctrl+E on a
// selection of ten hiragana, each drawn with the mouse and marked, then
// Ctrl+P, where the progress window counts the ten drawings (with
// TORAKUNI_WRITING_PROGRESS_PICTURE set, its frame is saved there). Skips,
// saying why, without xdotool.

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include "core/kana_table.h"
#include "core/quiz_settings.h"
#include "forms/progress.h"
#include "forms/totals_part.h"
#include "forms/uMain.h"
#include "forms/writing.h"
#include "record/answer_recorder.h"
#include "tests/qt_support/gui.h"
#include "tests/qt_support/ink.h"
#include "tests/qt_support/main_window.h"

using namespace Qt::StringLiterals;
using namespace torakuni;
using namespace torakuni::testing;

namespace {

// The xdotool commands that draw `kana` with the left button at the canvas's
// place on the screen.
QStringList DrawingCommands(const InkCanvas& canvas, const std::string& kana) {
  QStringList commands;
  auto move = [&](QPointF point) {
    const QPoint at = canvas.mapToGlobal(point.toPoint());
    commands << u"mousemove"_s << QString::number(at.x()) << QString::number(at.y()) << u"sleep"_s
             << u"0.01"_s;
  };
  for (const QVector<QPointF>& stroke : CanvasStrokes(kana, canvas.width())) {
    move(stroke.front());
    commands << u"mousedown"_s << u"1"_s;
    for (const QPointF& point : stroke) move(point);
    commands << u"mouseup"_s << u"1"_s << u"sleep"_s << u"0.05"_s;
  }
  commands << u"key"_s << u"Return"_s;
  return commands;
}

// Runs xdotool with `arguments` to its end; false when it failed.
bool Xdotool(const QStringList& arguments) {
  QProcess xdotool;
  xdotool.start(u"xdotool"_s, arguments);
  if (!xdotool.waitForStarted(10000)) return false;
  QElapsedTimer clock;
  clock.start();
  while (xdotool.state() != QProcess::NotRunning && clock.elapsed() < 30000)
    QTest::qWait(20);  // the window takes the events meanwhile
  return xdotool.state() == QProcess::NotRunning && xdotool.exitCode() == 0;
}

// The frame of `window` as the window manager shows it, saved to the file
// the environment variable `name` gives, if any.
void SaveFrame(QWidget& window, const char* name) {
  const QByteArray file = qgetenv(name);
  if (file.isEmpty()) return;
  QTest::qWait(200);
  const QRect frame = window.frameGeometry();
  window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
      .save(QString::fromLocal8Bit(file));
}

}  // namespace

class XvfbWriting : public QObject {
  Q_OBJECT
 private slots:
  void drawnWithTheMouse_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("alphabet");
    QTest::addColumn<QString>("drawn");
    QTest::addColumn<bool>("right");
    QTest::newRow("く") << 1 << 2 << kHiragana << u"く"_s << true;
    QTest::newRow("し") << 2 << 1 << kHiragana << u"し"_s << true;
    QTest::newRow("ツ where シ is asked") << 2 << 1 << kKatakana << u"ツ"_s << false;
  }
  void aLearnerDrawsTenHiraganaAndFindsThemInTheProgressWindow() {
    if (QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
      QSKIP("xdotool is not installed (scripts/setup installs it)");
    TempSettings folder;
    Setup setup;
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 5; ++col) setup.cells.push_back({row, col});  // あ to こ
    auto main = OpenWindow(folder, setup);
    QVERIFY(main);
    main->show();
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
    QTest::qWait(300);

    int questions = 0;
    int score = -1;
    ModalWatcher writing([&](QWidget* w) {
      auto* window = qobject_cast<WritingWindow*>(w);
      if (window == nullptr) return;
      questions = window->Questions();
      for (int q = 0; q < window->Questions(); ++q) {
        QSignalSpy marked(window, &WritingWindow::Marked);
        const std::string kana = KanaUtf8(window->Asked().row, window->Asked().col, false);
        if (!Xdotool(DrawingCommands(*window->Canvas(), kana))) return;
        if (marked.count() == 0 && !marked.wait(10000)) return;
        if (!Xdotool({u"key"_s, u"Return"_s})) return;  // "Suivant"
      }
      score = window->Score();
      Xdotool({u"key"_s, u"Escape"_s});
    }, main.get());
    QVERIFY(Xdotool({u"key"_s, u"ctrl+e"_s}));
    QTRY_VERIFY_WITH_TIMEOUT(writing.fired(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, 120000);
    QCOMPARE(questions, 10);
    QVERIFY2(score >= 9, qPrintable(u"%1 of 10 right"_s.arg(score)));
    QVERIFY(main->LearningRecord().Settle());

    QString totals;
    ModalWatcher progress([&](QWidget* w) {
      if (auto* window = qobject_cast<ProgressWindow*>(w)) {
        QElapsedTimer clock;
        clock.start();
        while (!window->Loaded() && clock.elapsed() < 10000) QTest::qWait(20);
        TotalsPart* part = window->Totals();
        totals = part->ItemText(part->Count() - 1);
        SaveFrame(*window, "TORAKUNI_WRITING_PROGRESS_PICTURE");
      }
      w->close();
    }, main.get());
    QVERIFY(Xdotool({u"key"_s, u"ctrl+p"_s}));
    QTRY_VERIFY_WITH_TIMEOUT(progress.fired(), 10000);
    QCOMPARE(totals, u"Kanas écrits : 10 (%1\u00a0% justes)"_s.arg(score * 10));
  }

  void drawnWithTheMouse() {
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, alphabet);
    QFETCH(QString, drawn);
    QFETCH(bool, right);
    if (QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
      QSKIP("xdotool is not installed (scripts/setup installs it)");
    WritingSession session;
    session.cells = {{row, col}};
    session.alphabet = alphabet;
    session.models = {TORAKUNI_KANA_MODEL};
    WritingWindow window(session);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::qWait(300);  // the window manager has placed the window
    QSignalSpy marked(&window, &WritingWindow::Marked);
    QVERIFY(Xdotool(DrawingCommands(*window.Canvas(), drawn.toStdString())));
    QVERIFY(marked.count() > 0 || marked.wait(10000));
    QCOMPARE(window.Canvas()->Drawing().size(), static_cast<std::size_t>(KanaStrokeCount(drawn.toStdString())));
    QVERIFY2(window.LastAnswer().right == right, window.Verdict()->text().toUtf8().constData());
    if (!right) {
      QCOMPARE(QString::fromStdString(window.LastAnswer().Recognised()), drawn);
      QVERIFY(window.Verdict()->text().contains(drawn));
      if (qEnvironmentVariableIsSet("TORAKUNI_WRITING_PICTURE")) {
        QTRY_VERIFY_WITH_TIMEOUT(!window.StrokeOrderPicture().isNull(), 10000);
        SaveFrame(window, "TORAKUNI_WRITING_PICTURE");
      }
    }
  }
};

QTEST_MAIN(XvfbWriting)
#include "xvfb_writing.moc"
