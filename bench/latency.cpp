// SPDX-License-Identifier: MIT
// Latency of the main window's actions: the real window and dialogs, driven
// from inside the process with real X input (XTest), on the X server named by
// DISPLAY. Each measure runs from the moment the button's release is sent to
// the X server until a window has painted the resulting frame and the server
// has taken it (a round trip), seen from the application's own event
// delivery, so nothing is polled. bench/latency runs this program many times
// and sums up; it prints one line per measure:
//   <action> <wall milliseconds> <CPU milliseconds of the process>
//   torakuni_latency SETTINGS_FILE REPEATS IDLE_MS
// The settings file is the learner's; IDLE_MS is how long the window stays
// idle between its first frame and the first "Lancer!".

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "core/quiz_settings.h"
#include "forms/config.h"
#include "forms/table.h"
#include "forms/uMain.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long the driver lets the machine settle between two actions, how long a
// button stays pressed, and how long it waits for a frame.
constexpr int kSettleMs = 60;
constexpr int kPressMs = 30;
constexpr auto kFrameTimeout = std::chrono::milliseconds(5000);
constexpr int kClickAttempts = 50;

// The application object, told of every frame a window has painted: a window
// paints inside its expose or update request and flushes right after.
class FrameWatchingApplication : public torakuni::Application {
 public:
  using torakuni::Application::Application;

  std::function<void(QWidget*)> onFrame;
  // Called once a button release has been handled (the click included).
  std::function<void()> onReleaseDone;

  bool notify(QObject* receiver, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::Paint) ++paints_;
    if (type == QEvent::MouseButtonRelease && receiver->isWidgetType()) {
      const bool result = torakuni::Application::notify(receiver, event);
      if (onReleaseDone) onReleaseDone();
      return result;
    }
    if (type != QEvent::UpdateRequest && type != QEvent::Expose) {
      return torakuni::Application::notify(receiver, event);
    }
    const long before = paints_;
    const bool result = torakuni::Application::notify(receiver, event);
    if (paints_ != before && onFrame) {
      if (QWidget* window = TopLevelOf(receiver)) onFrame(window);
    }
    return result;
  }

 private:
  static QWidget* TopLevelOf(QObject* receiver) {
    if (receiver->isWidgetType()) return static_cast<QWidget*>(receiver)->window();
    if (!receiver->isWindowType()) return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->windowHandle() == receiver) return widget;
    }
    return nullptr;
  }

  long paints_ = 0;
};

// Real pointer input through the X server's test extension.
class Pointer {
 public:
  Pointer() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) {
      std::fprintf(stderr, "torakuni_latency: needs the xcb platform\n");
      std::exit(2);
    }
    connection_ = x11->connection();
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  }
  void MoveTo(QPoint global) {
    Send(XCB_MOTION_NOTIFY, 0, static_cast<int16_t>(global.x()), static_cast<int16_t>(global.y()));
  }
  void Press() { Send(XCB_BUTTON_PRESS, 1, 0, 0); }
  void Release() { Send(XCB_BUTTON_RELEASE, 1, 0, 0); }

 private:
  void Send(uint8_t type, uint8_t detail, int16_t x, int16_t y) {
    xcb_test_fake_input(connection_, type, detail, XCB_CURRENT_TIME, root_, x, y, 0);
    xcb_flush(connection_);
  }
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
};

// CPU time of the whole process (all its threads), in milliseconds: unlike
// the wall time, it does not grow with the machine's load.
double ProcessCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// One measured action: set-up done beforehand (not timed), the button to
// click, the window whose frame ends the measure, what to do afterwards.
struct Action {
  std::string name;
  std::function<void()> prepare;
  std::function<QWidget*()> button;
  std::function<bool(QWidget*)> isResult;
  std::function<void()> after;
};

class Driver : public QObject {
 public:
  Driver(FrameWatchingApplication& app, TFrmMain& window, int repeats, int idleMs)
      : app_(app), window_(window), repeats_(repeats), idleMs_(idleMs) {
    app_.onFrame = [this](QWidget* painted) { OnFrame(painted); };
    // A button repaints itself at once on release, before its handler runs:
    // only the main window's frames after the handler has returned count.
    app_.onReleaseDone = [this] { released_ = measuring_; };
    timeout_.setSingleShot(true);
    connect(&timeout_, &QTimer::timeout, this, [this] {
      if (!measuring_) return;
      std::fprintf(stderr, "torakuni_latency: %s: no frame\n", current_.name.c_str());
      QApplication::exit(1);
    });
  }

  void Start() {
    Queue();
    // The first frame of the main window starts the idle wait.
    waitingFirstFrame_ = true;
  }

 private:
  void Queue() {
    TFrmMain& w = window_;
    const auto mainFrame = [&w](QWidget* painted) { return painted == &w; };
    const auto settings = [&w](std::int32_t sens, std::int32_t mode, std::int32_t aff) {
      w.QuizSettings.Sens = sens;
      w.QuizSettings.Mode = mode;
      w.QuizSettings.Aff = aff;
      w.ResetDisplay();
    };
    const auto quizWithNextPage = [&w] {
      if (w.Items.empty() || !w.BtnNext->isEnabled()) w.BtnLancer->click();
    };
    actions_.push_back({"first-lancer", [] {}, [&w] { return w.BtnLancer; }, mainFrame, [] {}});
    for (int i = 0; i < repeats_; ++i) {
      actions_.push_back({"lancer", [] {}, [&w] { return w.BtnLancer; }, mainFrame, [] {}});
    }
    // Free practice, the learner's direction and page size.
    const torakuni::QuizSettings learner = w.QuizSettings;
    actions_.push_back({"", [=] { settings(learner.Sens, torakuni::kFreeMode, learner.Aff); },
                        nullptr, nullptr, nullptr});
    for (int i = 0; i < repeats_; ++i) {
      actions_.push_back({"suivant", quizWithNextPage, [&w] { return w.BtnNext; }, mainFrame, [] {}});
      actions_.push_back({"reponses", [] {}, [&w] { return w.BtnRep; }, mainFrame, [] {}});
    }
    // An exam typed in full pages of nine kana: each check marks the page and
    // shows the next one.
    actions_.push_back({"", [=] { settings(torakuni::kKanaToRoumaji, torakuni::kExamMode, 9); },
                        nullptr, nullptr, nullptr});
    for (int i = 0; i < repeats_; ++i) {
      actions_.push_back({"verifier",
                          [&w, quizWithNextPage] {
                            quizWithNextPage();
                            w.EdSaisie->setText(PageAnswers(w));
                          },
                          [&w] { return w.BtnVerif; }, mainFrame, [] {}});
    }
    actions_.push_back({"", [=] { settings(learner.Sens, learner.Mode, learner.Aff); }, nullptr,
                        nullptr, nullptr});
    for (int i = 0; i < repeats_; ++i) {
      actions_.push_back({"config", [] {}, [&w] { return w.BtnConfig; },
                          [](QWidget* painted) { return painted == frm_config; },
                          [] { static_cast<QDialog*>(frm_config)->reject(); }});
    }
    for (int i = 0; i < repeats_; ++i) {
      actions_.push_back({"selection",
                          [&w] { QTimer::singleShot(0, w.BtnConfig, &QPushButton::click); },
                          [] { return frm_config != nullptr ? frm_config->BtnTable : nullptr; },
                          [](QWidget* painted) { return painted == frm_table; },
                          [] {
                            static_cast<QDialog*>(frm_table)->reject();
                            QTimer::singleShot(kSettleMs, [] { static_cast<QDialog*>(frm_config)->reject(); });
                          }});
    }
  }

  static QString PageAnswers(const TFrmMain& w) {
    QStringList words;
    for (std::int32_t i = w.PageStart; i < w.Position; ++i) {
      words << QString::fromStdString(w.AnswerText(i, torakuni::kAnswerSide));
    }
    return words.join(QLatin1Char(' '));
  }

  void OnFrame(QWidget* painted) {
    if (waitingFirstFrame_ && painted == &window_) {
      waitingFirstFrame_ = false;
      QTimer::singleShot(idleMs_, this, [this] { Next(); });
      return;
    }
    if (!measuring_ || (painted == &window_ && !released_) || !current_.isResult(painted)) return;
    measuring_ = false;
    QGuiApplication::sync();  // the server has taken the frame
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent_).count();
    const double cpuMs = ProcessCpuMs() - sentCpuMs_;
    std::printf("%s %.3f %.3f\n", current_.name.c_str(), ms, cpuMs);
    std::fflush(stdout);
    timeout_.stop();
    // After the frame's own event has returned.
    QTimer::singleShot(0, this, [this] {
      current_.after();
      QTimer::singleShot(2 * kSettleMs, this, [this] { Next(); });
    });
  }

  void Next() {
    if (actions_.empty()) {
      QApplication::exit(0);
      return;
    }
    current_ = std::move(actions_.front());
    actions_.pop_front();
    current_.prepare();
    if (!current_.button) {  // a change of settings only
      QTimer::singleShot(kSettleMs, this, [this] { Next(); });
      return;
    }
    // The set-up may open a dialog: the click waits for it to settle.
    QTimer::singleShot(kSettleMs, this, [this] { Click(); });
  }

  // Clicks the action's button once it can be clicked (a dialog opened by
  // the set-up may still be on its way).
  void Click(int attempt = 0) {
    QWidget* button = current_.button();
    if (button == nullptr || !button->isVisible() || !button->isEnabled()) {
      if (attempt < kClickAttempts) {
        QTimer::singleShot(kSettleMs, this, [this, attempt] { Click(attempt + 1); });
        return;
      }
      std::fprintf(stderr, "torakuni_latency: %s: the button cannot be clicked\n",
                   current_.name.c_str());
      QApplication::exit(1);
      return;
    }
    pointer_.MoveTo(button->mapToGlobal(button->rect().center()));
    pointer_.Press();
    QTimer::singleShot(kPressMs, this, [this] {
      measuring_ = true;
      released_ = false;
      sent_ = Clock::now();
      sentCpuMs_ = ProcessCpuMs();
      pointer_.Release();
      timeout_.start(kFrameTimeout);
    });
  }

  FrameWatchingApplication& app_;
  TFrmMain& window_;
  int repeats_;
  int idleMs_;
  Pointer pointer_;
  std::deque<Action> actions_;
  Action current_;
  bool waitingFirstFrame_ = false;
  bool measuring_ = false;
  bool released_ = false;
  Clock::time_point sent_;
  double sentCpuMs_ = 0;
  QTimer timeout_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: torakuni_latency SETTINGS_FILE REPEATS IDLE_MS\n");
    return 2;
  }
  const std::string settingsPath = argv[1];
  const int repeats = std::atoi(argv[2]);
  const int idleMs = std::atoi(argv[3]);
  // The program's own start-up steps, as its entry point takes them.
  FrameWatchingApplication app(argc, argv);
  torakuni::InstallFontSubstitutions();
  torakuni::InstallErrorBoxes();
  TFrmMain window(settingsPath);
  Driver driver(app, window, repeats, idleMs);
  driver.Start();
  window.show();
  return app.exec();
}
