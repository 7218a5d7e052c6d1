// SPDX-License-Identifier: MIT
// A settings file that exists but cannot be read: the window still opens (with
// nothing selected, as from an empty file), and just after it shows, one box
// names the file and says why; never a second time.

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>
#include <string>

#include "forms/uMain.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "tests/qt_support/gui.h"

using torakuni::testing::TempSettings;

namespace {

constexpr uid_t kOtherUser = 65534;

// Builds the window as a user who may not read the file: root reads any file,
// so root builds it with the file system rights of the second user.
std::unique_ptr<TFrmMain> WindowThatCannotRead(const TempSettings& settings) {
  const std::string folder = settings.dir.path().toStdString();
  ::chmod(folder.c_str(), 0755);
  if (::geteuid() != 0) {
    ::chmod(settings.path().c_str(), 0);
    return std::make_unique<TFrmMain>(settings.path());
  }
  ::chmod(settings.path().c_str(), 0600);
  ::setfsuid(kOtherUser);
  auto window = std::make_unique<TFrmMain>(settings.path());
  ::setfsuid(0);
  return window;
}

}  // namespace

class SettingsProblemsTest : public QObject {
  Q_OBJECT

  // The error boxes shown, as "caption|message".
  QStringList boxes_;

 private slots:
  void init() {
    boxes_.clear();
    torakuni::SetErrorBoxDisplay([this](QWidget*, const QString& caption, const QString& message) {
      boxes_ << caption + QLatin1Char('|') + message;
    });
  }
  void cleanup() { torakuni::SetErrorBoxDisplay({}); }

  void unreadableFileIsSaidOnceAfterTheWindowShows() {
    TempSettings settings;
    QVERIFY(settings.write("[Param]\r\nAlphabet=75\r\nTable0000=a\r\n"));
    const auto window = WindowThatCannotRead(settings);
    const QString expected = QStringLiteral("Impossible de lire le fichier ") +
                             QString::fromStdString(settings.path()) +
                             QStringLiteral(" : permission refusée !");
    QCOMPARE(QString::fromStdString(window->SettingsProblem()), expected);
    QCOMPARE(window->QuizSettings.NbKanas, 0);

    QVERIFY(boxes_.isEmpty());  // nothing before the window shows
    window->show();
    QTRY_COMPARE_WITH_TIMEOUT(boxes_.size(), 1, 5000);
    QCOMPARE(boxes_[0], QStringLiteral("Torakuni|") + expected);

    // Shown again (unminimised, say): nothing more.
    window->hide();
    window->show();
    QTest::qWait(200);
    QCOMPARE(boxes_.size(), 1);
  }

  void readableFileSaysNothing() {
    TempSettings settings;
    QVERIFY(settings.write("[Param]\r\nAlphabet=75\r\nTable0000=a\r\n"));
    TFrmMain window(settings.path());
    QVERIFY(window.SettingsProblem().empty());
    window.show();
    QTest::qWait(200);
    QVERIFY(boxes_.isEmpty());
    QCOMPARE(window.QuizSettings.NbKanas, 1);
  }
};

int main(int argc, char** argv) {
  torakuni::Application app(argc, argv);
  app.SetQuietExceptions(true);
  torakuni::InstallFontSubstitutions();
  torakuni::InstallErrorBoxes();
  SettingsProblemsTest test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}

#include "test_settings_problems.moc"
