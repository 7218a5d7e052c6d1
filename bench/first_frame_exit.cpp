// SPDX-License-Identifier: MIT
// Preloaded into a Qt Widgets program by bench/firstframe (LD_PRELOAD): ends
// the process as soon as its first window has been painted and the X server
// has taken the frame, so that `perf stat` times exactly the way from exec to
// the first frame on screen. Never linked into the program itself.

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <cstdio>
#include <unistd.h>

namespace {

// Ends the process once the painting pass that drew the first widget is over.
class FirstFrameExit : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Widgets are painted inside the expose (or update request) handling of
    // their window, which flushes the frame to the server right after; the
    // event posted here is taken once that handling has returned.
    if (event->type() == QEvent::Paint && !painted_ && watched->isWidgetType()) {
      painted_ = true;
      QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
    }
    return false;
  }

 protected:
  void customEvent(QEvent* event) override {
    if (event->type() != QEvent::User) return;
    QGuiApplication::sync();  // a round trip: the server has drawn the frame
    std::fflush(nullptr);
    _exit(0);
  }

 private:
  bool painted_ = false;
};

void InstallFirstFrameExit() {
  QCoreApplication::instance()->installEventFilter(new FirstFrameExit);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallFirstFrameExit)
