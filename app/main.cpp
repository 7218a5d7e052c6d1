// SPDX-License-Identifier: MIT
// Entry point: the application object, the main window, the message loop.

#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/command_line.h"
#include "core/file_routines.h"
#include "core/file_system.h"
#include "core/settings.h"
#include "forms/table.h"
#include "forms/uMain.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/display_start.h"
#include "platform/fonts.h"

namespace {

// Loading both Japanese faces takes tens of milliseconds: the check waits
// until the window has long been shown.
constexpr int kFontCheckDelayMs = 2000;

// Warns once the window is up when the Japanese faces cannot show the kana.
void WarnAboutKanaFonts(QWidget* window) {
  QTimer::singleShot(kFontCheckDelayMs, window, [window] {
    const QString problem = torakuni::KanaFontProblem();
    if (!problem.isEmpty()) {
      QMessageBox::warning(window, QCoreApplication::applicationName(), problem);
    }
  });
}

}  // namespace

int main(int argc, char** argv) {
  // --help and --version answer without a display.
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  if (const auto reply = torakuni::CommandLineReply(arguments, TORAKUNI_VERSION)) {
    return torakuni::files::PrintToStandardOutput(*reply) ? EXIT_SUCCESS : EXIT_FAILURE;
  }
  // Without a display: one French line and status 1.
  torakuni::DisplayStartGuard displayGuard;
  torakuni::Application app(argc, argv);
  displayGuard.Release();
  torakuni::InstallFontSubstitutions();
  torakuni::InstallErrorBoxes();
  return torakuni::RunGuarded(app, [&app] {
    // The system's own bytes for the executable's path, whatever the locale
    // or the folder names; empty when it cannot tell (the per-user file then).
    const std::string settingsPath = torakuni::ResolveSettingsPath(
        torakuni::files::ExecutablePath(), torakuni::files::UserConfigFolder(), {});
    // Created after the application object and gone before it.
    const auto window = std::make_unique<TFrmMain>(settingsPath);
    // Once the quiz's face is ready, the selection dialog's, while idle.
    QObject::connect(window.get(), &TFrmMain::KanaFaceWarmed, window.get(),
                     [w = window.get()] { Tfrm_table::WarmFacesWhenIdle(w); });
    window->show();
    WarnAboutKanaFonts(window.get());
    app.exec();
  });
}
