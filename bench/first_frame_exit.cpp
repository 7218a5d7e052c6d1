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
#include <cstdlib>
#include <unistd.h>

#ifdef TORAKUNI_FIRST_FRAME_XCB
#include <xcb/xcb.h>
#endif

namespace {

// A round trip to the X server: once it answers, it has drawn the frame sent
// before. Straight through xcb, because QGuiApplication::sync() also handles
// pending events, and so would time work the program leaves for after its
// first frame (such as loading the kana face once the window is up).
void WaitForServer() {
#ifdef TORAKUNI_FIRST_FRAME_XCB
  if (const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
    xcb_connection_t* connection = x11->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return;
  }
#endif
  QGuiApplication::sync();
}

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
    WaitForServer();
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
