// SPDX-License-Identifier: MIT
// A settings file that exists but cannot be read: the window still opens (with
// nothing selected, as from an empty file), and just after it shows, one box
// names the file and says why; never a second time.

#include <QFile>
#include <QtTest>
#include <string>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include "forms/uMain.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "tests/forms/gui_test_support.h"

using torakuni::testing::BoxSeen;
using torakuni::testing::DismissNextBox;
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

 private slots:
  void unreadableFileIsSaidOnceAfterTheWindowShows() {
    TempSettings settings;
    QVERIFY(settings.write("[Param]\r\nAlphabet=75\r\nTable0000=a\r\n"));
    const auto window = WindowThatCannotRead(settings);
    const QString expected = QStringLiteral("Impossible de lire le fichier ") +
                             QString::fromStdString(settings.path()) +
                             QStringLiteral(" : permission refusée !");
    QCOMPARE(QString::fromStdString(window->SettingsProblem()), expected);
    QCOMPARE(window->QuizSettings.NbKanas, 0);

    BoxSeen seen;
    const auto watcher = DismissNextBox(seen, window.get());
    window->show();
    QTRY_VERIFY_WITH_TIMEOUT(seen.seen, 5000);
    QCOMPARE(seen.title, QStringLiteral("Torakuni"));
    QCOMPARE(seen.text, expected);

    // Shown again (unminimised, say): nothing more.
    window->hide();
    BoxSeen again;
    const auto second = DismissNextBox(again, window.get());
    window->show();
    QTest::qWait(300);
    QVERIFY(!again.seen);
  }

  void readableFileSaysNothing() {
    TempSettings settings;
    QVERIFY(settings.write("[Param]\r\nAlphabet=75\r\nTable0000=a\r\n"));
    TFrmMain window(settings.path());
    QVERIFY(window.SettingsProblem().empty());
    BoxSeen seen;
    const auto watcher = DismissNextBox(seen, &window);
    window.show();
    QTest::qWait(300);
    QVERIFY(!seen.seen);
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
