// SPDX-License-Identifier: MIT
// The writing window on a real X server (see run_on_xvfb) with the real
// mouse: xdotool draws く and し on the canvas and they are marked right;
// ツ drawn where シ is asked is marked wrong and named. With
// TORAKUNI_WRITING_PICTURE set to a file, the window's frame as the window
// manager shows it is saved there after the marking of ツ (the README's
// picture). Skips, saying why, without xdotool.

#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include "core/quiz_settings.h"
#include "forms/writing.h"
#include "tests/qt_support/ink.h"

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
    QProcess xdotool;
    xdotool.start(u"xdotool"_s, DrawingCommands(*window.Canvas(), drawn.toStdString()));
    QTRY_VERIFY_WITH_TIMEOUT(xdotool.state() == QProcess::NotRunning, 30000);
    QCOMPARE(xdotool.exitCode(), 0);
    QVERIFY(marked.count() > 0 || marked.wait(10000));
    QCOMPARE(window.Canvas()->Drawing().size(), static_cast<std::size_t>(KanaStrokeCount(drawn.toStdString())));
    QVERIFY2(window.LastAnswer().right == right, window.Verdict()->text().toUtf8().constData());
    if (!right) {
      QCOMPARE(QString::fromStdString(window.LastAnswer().Recognised()), drawn);
      QVERIFY(window.Verdict()->text().contains(drawn));
      const QByteArray picture = qgetenv("TORAKUNI_WRITING_PICTURE");
      if (!picture.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(!window.StrokeOrderPicture().isNull(), 10000);
        QTest::qWait(200);
        const QRect frame = window.frameGeometry();
        QVERIFY(window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                    .save(QString::fromLocal8Bit(picture)));
      }
    }
  }
};

QTEST_MAIN(XvfbWriting)
#include "xvfb_writing.moc"
