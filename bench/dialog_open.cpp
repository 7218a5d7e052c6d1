// SPDX-License-Identifier: MIT
// What opening the configuration and the selection dialogs costs, step by
// step, for callgrind (bench/dialog_cost): the real main window and dialogs,
// each dialog built, shown (its show handler fills it) and painted once, as
// the main window opens them, several times in a row (the first opening of a
// process pays for what later ones find ready). Every step is one callgrind
// dump named after it; outside callgrind the program prints each step's CPU
// time instead.
//   torakuni_dialog_open SETTINGS_FILE ROUNDS

#include <valgrind/callgrind.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPixmap>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "forms/config.h"
#include "forms/table.h"
#include "forms/uMain.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"

namespace {

// As the latency benchmark leaves it; callgrind runs the program some fifty
// times slower.
constexpr qint64 kIdleMs = 300;
constexpr qint64 kIdleMsUnderCallgrind = 20000;

double CpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Runs one step, counted apart from everything else.
void Step(const std::string& name, const std::function<void()>& body) {
  const double before = CpuMs();
  CALLGRIND_TOGGLE_COLLECT;
  body();
  CALLGRIND_TOGGLE_COLLECT;
  const double ms = CpuMs() - before;
  CALLGRIND_DUMP_STATS_AT(name.c_str());
  if (!RUNNING_ON_VALGRIND) std::printf("%s %.3f\n", name.c_str(), ms);
}

// Tells when a window has painted.
class PaintWatcher : public QObject {
 public:
  bool painted = false;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return false;
  }
};

// Shows a dialog as exec() does (its show handler runs) and waits until it
// has painted its first frame and the server has taken it.
void ShowAndPaint(QWidget* dialog) {
  PaintWatcher watcher;
  dialog->installEventFilter(&watcher);
  dialog->show();
  while (!watcher.painted) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QApplication::processEvents();
  QGuiApplication::sync();
  dialog->removeEventFilter(&watcher);
}

// With TORAKUNI_DIALOG_SHOTS set to a folder, the dialog as painted, into
// <folder>/<name>.png (for comparing the looks before and after a change).
void SaveShot(QWidget* dialog, const char* name) {
  const QByteArray folder = qgetenv("TORAKUNI_DIALOG_SHOTS");
  if (folder.isEmpty()) return;
  dialog->grab().save(QString::fromLocal8Bit(folder) + u'/' + QLatin1String(name) + QStringLiteral(".png"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: torakuni_dialog_open SETTINGS_FILE ROUNDS\n");
    return 2;
  }
  const std::string settingsPath = argv[1];
  const int rounds = std::atoi(argv[2]);
  torakuni::Application app(argc, argv);
  torakuni::InstallFontSubstitutions();
  torakuni::InstallErrorBoxes();
  TFrmMain window(settingsPath);
  // Wired as the program wires it.
  QObject::connect(&window, &TFrmMain::KanaFaceWarmed, &window,
                   [&window] { Tfrm_table::WarmFacesWhenIdle(&window); });
  window.show();
  // The window idles a while after its first frame, as a learner's would
  // before the first click: what it prepares when idle is ready.
  QElapsedTimer idle;
  idle.start();
  const qint64 idleMs = RUNNING_ON_VALGRIND ? kIdleMsUnderCallgrind : kIdleMs;
  while (idle.elapsed() < idleMs) QApplication::processEvents(QEventLoop::AllEvents, 50);

  for (int round = 1; round <= rounds; ++round) {
    std::string suffix = "-";  // appended: GCC 12 warns falsely on "-" + string
    suffix += std::to_string(round);
    std::unique_ptr<Tfrm_config> config;
    Step("config-build" + suffix, [&] {
      config = std::make_unique<Tfrm_config>(nullptr);
      config->setWindowModality(Qt::ApplicationModal);
      frm_config = config.get();
      config->QuizSettings = window.QuizSettings;
    });
    Step("config-show" + suffix, [&] { ShowAndPaint(config.get()); });
    if (round == 1) SaveShot(config.get(), "config");
    QApplication::processEvents();

    std::unique_ptr<Tfrm_table> table;
    Step("selection-build" + suffix, [&] {
      table = std::make_unique<Tfrm_table>(window.Door(), torakuni::kBothAlphabets, nullptr);
      table->setWindowModality(Qt::ApplicationModal);
      frm_table = table.get();
    });
    Step("selection-show" + suffix, [&] { ShowAndPaint(table.get()); });
    if (round == 1) SaveShot(table.get(), "selection");
    QApplication::processEvents();
    Step("selection-close" + suffix, [&] {
      table->hide();
      frm_table = nullptr;
      table.reset();
    });
    config->hide();
    frm_config = nullptr;
    config.reset();
    QApplication::processEvents();
  }
  return 0;
}
