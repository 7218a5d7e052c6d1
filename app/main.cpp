// SPDX-License-Identifier: MIT
// Entry point: the application object, the main window, the message loop.

#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/file_routines.h"
#include "core/settings.h"
#include "forms/uMain.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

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
  torakuni::Application app(argc, argv);
  torakuni::InstallFontSubstitutions();
  torakuni::InstallErrorBoxes();
  return torakuni::RunGuarded(app, [&app] {
    // The system's own bytes for the executable's path, whatever the locale
    // or the folder names; empty when it cannot tell (the per-user file then).
    const std::string settingsPath = torakuni::ResolveSettingsPath(
        torakuni::RunningExecutablePath(), Environment("XDG_CONFIG_HOME"), Environment("HOME"));
    // Created after the application object and gone before it.
    const auto window = std::make_unique<TFrmMain>(settingsPath);
    window->show();
    WarnAboutKanaFonts(window.get());
    app.exec();
  });
}
