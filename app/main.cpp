// Entry point: the application object, the main window, the message loop.

#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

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
  try {
    // Declared after the application object, so it goes before it.
    std::unique_ptr<TFrmMain> window;
    const std::string settingsPath = torakuni::ResolveSettingsPath(
        QCoreApplication::applicationFilePath().toStdString(),
        Environment("XDG_CONFIG_HOME"), Environment("HOME"));
    window = std::make_unique<TFrmMain>(settingsPath);
    window->show();
    WarnAboutKanaFonts(window.get());
    app.exec();
  } catch (const std::exception& error) {
    app.ShowException(QString::fromUtf8(error.what()));
  } catch (...) {
    app.ShowException(QString());
  }
  app.FlushPending();
  return 0;
}
