// SPDX-License-Identifier: MIT
// The main window on a real X server (see run_on_xvfb); each test skips,
// saying why, without what it needs.
// - A real double click: xdotool presses, releases, presses and releases the
//   mouse button on a choice within the double-click interval, and two
//   questions are answered.
// - With the accessibility bus running (run_on_xvfb --atspi), the displays
//   tell assistive technology of every change of their text.

#include <QAccessible>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStyleHints>
#include <QtTest>

#include "forms/uMain.h"
#include "core/rtf.h"
#include "platform/fonts.h"
#include "platform/richtext.h"
#include "tests/qt_support/gui.h"
#include "tests/qt_support/main_window.h"

using namespace Qt::StringLiterals;
using namespace torakuni;
using namespace torakuni::testing;

namespace {

// The accessibility events of one display, as text.
QStringList toldEvents;
QObject* watched = nullptr;

void RecordEvent(QAccessibleEvent* event) {
  if (event->object() != watched) return;
  if (event->type() == QAccessible::TextUpdated) {
    const auto* update = static_cast<QAccessibleTextUpdateEvent*>(event);
    toldEvents << u"text %1 -> %2"_s.arg(update->textRemoved(), update->textInserted());
  } else if (event->type() == QAccessible::ValueChanged) {
    toldEvents << u"value %1"_s.arg(static_cast<QAccessibleValueChangeEvent*>(event)->value().toString());
  }
}

// Records the events of `object` while it lives.
class EventRecorder {
 public:
  explicit EventRecorder(QObject* object) {
    toldEvents.clear();
    watched = object;
    QAccessible::installUpdateHandler(&RecordEvent);
  }
  ~EventRecorder() {
    QAccessible::installUpdateHandler(nullptr);
    watched = nullptr;
  }
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;
};

}  // namespace

class XvfbMainWindow : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
      QSKIP("needs an X display (the offscreen platform has no window system to click through)");
    }
    InstallFontSubstitutions();
  }

  // Each change of a display's text is told: the text replaced, then the new
  // value; loading the same text again tells nothing.
  void displayTellsEachChange() {
    // The bridge turns active once it has reached the bus.
    (void)QTest::qWaitFor([] { return QAccessible::isActive(); }, 5000);
    if (!QAccessible::isActive()) QSKIP("no accessibility bus is listening (run_on_xvfb --atspi)");
    RichTextDisplay display;
    EventRecorder recorder(&display);
    display.LoadRtf(BuildRtfDocument(kGothic, "ka ki", kNoCharsetSelector, 40));
    display.LoadRtf(BuildRtfDocument(kGothic, "ka ki", kNoCharsetSelector, 40));
    display.LoadRtf(BuildRtfDocument(kGothic, "\\u12363", kJapaneseCharsetSelector, 40));
    display.ClearLines();
    QCOMPARE(toldEvents, (QStringList{u"text  -> ka ki"_s, u"value ka ki"_s,
                                      u"text ka ki -> か"_s, u"value か"_s, u"text か -> "_s,
                                      u"value "_s}));
  }

  // The page display tells each new page as the learner answers.
  void pageTellsEachNewPage() {
    if (!QAccessible::isActive()) QSKIP("no accessibility bus is listening (run_on_xvfb --atspi)");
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
    EventRecorder recorder(w->LblAff);
    w->BtnLancer->click();
    const QString first = w->LblAff->PlainText();
    w->LblRepK1MouseDown();
    const QString second = w->LblAff->PlainText();
    QCOMPARE(toldEvents, (QStringList{u"text  -> %1"_s.arg(first), u"value %1"_s.arg(first),
                                      u"text %1 -> %2"_s.arg(first, second),
                                      u"value %1"_s.arg(second)}));
  }

  void doubleClickAnswersTwoQuestions_data() {
    QTest::addColumn<int>("button");
    QTest::newRow("left button") << 1;
    QTest::newRow("right button") << 3;
  }
  void doubleClickAnswersTwoQuestions() {
    QFETCH(int, button);
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
      QSKIP("xdotool is not installed (scripts/setup installs it)");
    }
    TempSettings folder;
    Setup setup;
    setup.sens = kRoumajiToKana;
    setup.aff = 1;
    setup.mode = kExamMode;
    setup.cells = FirstKanaCells(6);
    auto w = OpenWindow(folder, setup);
    QVERIFY(w);
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->BtnLancer->click();
    QCOMPARE(w->Position, 1);
    QTest::qWait(200);  // the window manager has placed the window

    const QPoint target = w->LblRepK2->mapToGlobal(w->LblRepK2->rect().center());
    // Press, release, 60 ms, press, release: well within the interval.
    QVERIFY(QGuiApplication::styleHints()->mouseDoubleClickInterval() > 60);
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QString::number(target.x()),
                   QString::number(target.y()), QStringLiteral("sleep"), QStringLiteral("0.3"),
                   QStringLiteral("click"), QStringLiteral("--repeat"),
                   QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("60"),
                   QString::number(button)});
    QTRY_VERIFY_WITH_TIMEOUT(xdotool.state() == QProcess::NotRunning, 10000);
    QCOMPARE(xdotool.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(w->Position, 3, 5000);
    QTest::qWait(300);  // nothing more arrives
    QCOMPARE(w->Position, 3);
    QCOMPARE(w->LblInfo->text(), QStringLiteral("3/6"));
    for (std::size_t question : {std::size_t{0}, std::size_t{1}}) {
      const auto& pair = w->Items[question].choices[1];
      QCOMPARE(w->Answers[question].given, w->KanaTable[pair[0]][pair[1]].roumaji);
    }
    QVERIFY(w->Answers[2].given.empty());
  }
};

QTEST_MAIN(XvfbMainWindow)
#include "xvfb_main_window.moc"
