// SPDX-License-Identifier: MIT
// The application object: exceptions thrown by handlers reached through the
// event loop are shown once, after the event, and the loop goes on.

#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <stdexcept>

#include "platform/application.h"
#include "tests/qt_support/gui.h"

namespace {

using torakuni::Application;

// Throws from its event handler when it receives the user event.
class Thrower : public QObject {
 public:
  enum class Kind { Std, Other };
  Kind kind = Kind::Std;
  QString message = QStringLiteral("boom");

  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) {
      if (kind == Kind::Std) throw std::runtime_error(message.toStdString());
      throw 42;
    }
    return QObject::event(event);
  }
};

}  // namespace

class TestApplication : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    app()->SetQuietExceptions(true);
    QCoreApplication::processEvents();
    shownBefore_ = app()->ShownExceptions().size();
  }

  // First, while no window of the run has been painted: the icon is read and
  // handed to the window system only once a first window has been painted, so
  // that none of it delays the first frame.
  void iconComesOnceTheFirstWindowIsPainted() {
    QVERIFY(QGuiApplication::windowIcon().isNull());
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!QGuiApplication::windowIcon().isNull());
    QCOMPARE(window.windowIcon().cacheKey(), QGuiApplication::windowIcon().cacheKey());
  }

  void titleIsTheProgramName() {
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Torakuni"));
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Torakuni"));
  }

  // Every size a title bar, a task bar or a window switcher takes, up to 128
  // pixels: each window hands them all to the window system when it is made.
  void windowsShowTheProgramIconAtTheWindowSizes() {
    PaintOneWindow();
    const QList<QSize> sizes = QGuiApplication::windowIcon().availableSizes();
    for (const int side : {16, 22, 24, 32, 48, 64, 128}) {
      QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
    }
    QVERIFY2(!sizes.contains(QSize(256, 256)), "256 px is the desktop theme's, not a window's");
    // Rendered from the SVG: the tile's vermilion at the centre, transparent corners.
    const QImage image = QGuiApplication::windowIcon().pixmap(QSize(128, 128)).toImage();
    QCOMPARE(image.size(), QSize(128, 128));
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    const QColor centre = image.pixelColor(64, 10);
    QVERIFY2(centre.red() > 150 && centre.green() < 110 && centre.alpha() == 255,
             qPrintable(centre.name(QColor::HexArgb)));
    QWidget window;
    QCOMPARE(window.windowIcon().cacheKey(), QGuiApplication::windowIcon().cacheKey());
  }

  void slotExceptionIsShownOnceAndTheLoopGoesOn_data() {
    QTest::addColumn<bool>("standard");
    QTest::addColumn<QString>("thrown");
    QTest::addColumn<QString>("shown");
    QTest::newRow("std::exception")
        << true << QString::fromUtf8("'x' n'est pas une valeur entière correcte")
        << QString::fromUtf8("'x' n'est pas une valeur entière correcte");
    QTest::newRow("anything else") << false << QString() << QString();
  }
  void slotExceptionIsShownOnceAndTheLoopGoesOn() {
    QFETCH(bool, standard);
    QFETCH(QString, thrown);
    QFETCH(QString, shown);
    bool laterDelivered = false;
    QTimer::singleShot(0, this, [standard, thrown] {
      if (standard) throw std::runtime_error(thrown.toStdString());
      throw 7;
    });
    QTimer::singleShot(20, this, [&laterDelivered] { laterDelivered = true; });
    QTRY_VERIFY(laterDelivered);
    QCoreApplication::processEvents();
    QCOMPARE(newlyShown(), QStringList{shown});
  }

  void exceptionIsShownAfterTheEventNotInsideIt() {
    Thrower thrower;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&thrower, &event);  // returns normally
    QCOMPARE(newlyShown(), QStringList{});
    QCoreApplication::processEvents();
    QCOMPARE(newlyShown(), QStringList{QStringLiteral("boom")});
  }

  void severalExceptionsOfOneEventCycleAreShownInOrder() {
    Thrower first;
    first.message = QStringLiteral("un");
    Thrower second;
    second.message = QStringLiteral("deux");
    Thrower other;
    other.kind = Thrower::Kind::Other;
    for (QObject* receiver : {static_cast<QObject*>(&first), static_cast<QObject*>(&second),
                              static_cast<QObject*>(&other)}) {
      QCoreApplication::postEvent(receiver, new QEvent(QEvent::User));
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(newlyShown(), (QStringList{QStringLiteral("un"), QStringLiteral("deux"), QString()}));
  }

  void showExceptionOutsideEventsShowsAtOnce() {
    app()->ShowException(QStringLiteral("au démarrage"));
    QCOMPARE(newlyShown(), QStringList{QStringLiteral("au démarrage")});
  }

  void entryPointShowsWhatEscapesAndReturnsZero_data() {
    QTest::addColumn<int>("kind");  // 0 nothing thrown, 1 std::exception, 2 other
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("normal end") << 0 << QStringList{};
    QTest::newRow("std::exception") << 1 << QStringList{QStringLiteral("création impossible")};
    QTest::newRow("anything else") << 2 << QStringList{QString()};
  }
  void entryPointShowsWhatEscapesAndReturnsZero() {
    QFETCH(int, kind);
    QFETCH(QStringList, shown);
    bool ran = false;
    const int code = torakuni::RunGuarded(*app(), [kind, &ran] {
      ran = true;
      if (kind == 1) throw std::runtime_error("création impossible");
      if (kind == 2) throw 3.5;
    });
    QVERIFY(ran);
    QCOMPARE(code, 0);
    QCOMPARE(newlyShown(), shown);
  }

  void entryPointShowsWhatTheLastEventsQueued() {
    Thrower thrower;
    torakuni::RunGuarded(*app(), [&thrower] {
      QEvent event(QEvent::User);
      QCoreApplication::sendEvent(&thrower, &event);  // no loop runs after it
    });
    QCOMPARE(newlyShown(), QStringList{QStringLiteral("boom")});
  }

  // With real boxes: caption, icon, one "OK"; an exception raised while a
  // box is open waits for it instead of opening a box on top of it.
  void boxShowsTheMessageAndExceptionsWaitForIt() {
    app()->SetQuietExceptions(false);
    Thrower thrower;
    thrower.message = QStringLiteral("premier");
    Thrower second;
    second.message = QStringLiteral("second");

    struct Seen {
      QString title, text;
      QMessageBox::Icon icon = QMessageBox::NoIcon;
      QStringList buttons;
      bool otherBoxOnTop = false;
    };
    QList<Seen> seen;
    std::unique_ptr<torakuni::testing::ModalWatcher> secondWatcher;
    auto record = [&seen](QWidget* w) {
      Seen s;
      s.title = w->windowTitle();
      if (auto* box = qobject_cast<QMessageBox*>(w)) {
        s.text = box->text();
        s.icon = box->icon();
        for (QAbstractButton* b : box->buttons()) s.buttons << b->text();
      }
      seen << s;
    };
    torakuni::testing::ModalWatcher firstWatcher([&](QWidget* w) {
      record(w);
      // Thrown from inside the first box's own event loop.
      QEvent event(QEvent::User);
      QCoreApplication::sendEvent(&second, &event);
      QCoreApplication::processEvents();
      seen.last().otherBoxOnTop = QApplication::activeModalWidget() != w;
      secondWatcher = std::make_unique<torakuni::testing::ModalWatcher>([&](QWidget* w2) {
        record(w2);
        static_cast<QMessageBox*>(w2)->accept();
      });
      static_cast<QMessageBox*>(w)->accept();
    });
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QTRY_COMPARE(seen.size(), 2);
    app()->SetQuietExceptions(true);

    QCOMPARE(seen[0].title, QStringLiteral("Torakuni"));
    QCOMPARE(seen[0].text, QStringLiteral("premier"));
    QCOMPARE(seen[0].icon, QMessageBox::Critical);
    QCOMPARE(seen[0].buttons, QStringList{QStringLiteral("OK")});
    QVERIFY(!seen[0].otherBoxOnTop);
    QCOMPARE(seen[1].text, QStringLiteral("second"));
    QCOMPARE(newlyShown(), (QStringList{QStringLiteral("premier"), QStringLiteral("second")}));
  }

 private:
  static Application* app() { return Application::Instance(); }
  // Shows a window until it has been painted and the program's icon given.
  static void PaintOneWindow() {
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!QGuiApplication::windowIcon().isNull());
  }
  QStringList newlyShown() const { return app()->ShownExceptions().mid(shownBefore_); }
  qsizetype shownBefore_ = 0;
};

int main(int argc, char** argv) {
  Application app(argc, argv);
  TestApplication test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_application.moc"
