// SPDX-License-Identifier: MIT
// The look shared by the fixed-size windows: place on the screen, font width,
// display background.

#include <QDialog>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QTest>

#include "platform/fixed_window.h"

class TestFixedWindow : public QObject {
  Q_OBJECT
 private slots:
  // Before and after the window is on screen, its frame ends up in the middle
  // of the available area, wherever it stood.
  void centresTheFrameOnTheScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen != nullptr);
    const QPoint middle = screen->availableGeometry().center();
    QDialog window(nullptr, torakuni::kFixedDialogFlags);
    window.setFixedSize(376, 159);
    window.move(3, 5);
    torakuni::CentreOnScreen(&window);
    QCOMPARE(window.frameGeometry().center(), middle);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.move(40, 30);
    torakuni::CentreOnScreen(&window);
    QCOMPARE(window.frameGeometry().center(), middle);
  }

  void narrowsTheFontAndKeepsItsSize() {
    QWidget window;
    QFont font = window.font();
    font.setPointSize(8);
    window.setFont(font);
    torakuni::UseSemiCondensedFont(&window);
    QCOMPARE(window.font().stretch(), int(QFont::SemiCondensed));
    QCOMPARE(window.font().pointSize(), 8);
  }

  void paintsTheBackgroundInTheColourOfARole_data() {
    QTest::addColumn<int>("role");
    QTest::newRow("button face") << int(QPalette::Button);
    QTest::newRow("window colour") << int(QPalette::Window);
  }
  void paintsTheBackgroundInTheColourOfARole() {
    QFETCH(int, role);
    const auto colourRole = static_cast<QPalette::ColorRole>(role);
    QListWidget display;
    QPalette palette = display.palette();
    palette.setColor(QPalette::Button, QColor(1, 2, 3));
    palette.setColor(QPalette::Window, QColor(4, 5, 6));
    display.setPalette(palette);
    torakuni::PaintBackground(&display, colourRole);
    QCOMPARE(display.palette().color(QPalette::Base), palette.color(colourRole));
  }
};

QTEST_MAIN(TestFixedWindow)
#include "test_fixed_window.moc"
