// SPDX-License-Identifier: MIT
// torakuni.exe as Windows sees it before it runs: a windowed program (no
// console window beside it) that still answers --help and --version into a
// pipe, carrying its icon at every size and its French version information.

#include <windows.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QtEndian>
#include <string>
#include <vector>

namespace {

const QString kProgram = QStringLiteral("Z:" TORAKUNI_PROGRAM);

std::wstring Wide(const QString& text) { return text.toStdWString(); }

// The version information's text under `name`, in the French block.
QString VersionText(const std::vector<char>& info, const QString& name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring key = Wide(QStringLiteral("\\StringFileInfo\\040C04B0\\") + name);
  if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0) return {};
  return QString::fromWCharArray(static_cast<const wchar_t*>(value)).trimmed();
}

}  // namespace

class TestWindowsProgram : public QObject {
  Q_OBJECT

 private slots:
  void isAWindowedProgram() {
    QFile file(kProgram);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    const QByteArray head = file.read(4096);
    QVERIFY(head.startsWith("MZ"));
    const auto pe = qFromLittleEndian<quint32>(head.constData() + 0x3c);
    QVERIFY(pe + 24 + 70 <= static_cast<quint32>(head.size()));
    QCOMPARE(head.mid(pe, 4), QByteArray("PE\0\0", 4));
    // The optional header follows the 20 bytes of the file header; its
    // subsystem field is at 68 in both the 32- and the 64-bit layouts.
    const auto subsystem = qFromLittleEndian<quint16>(head.constData() + pe + 24 + 68);
    QCOMPARE(subsystem, quint16{IMAGE_SUBSYSTEM_WINDOWS_GUI});
  }

  // Without a console of its own the program still answers into a pipe.
  void answersVersionAndHelpIntoAPipe_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("start");
    QTest::newRow("version") << QStringLiteral("--version")
                             << QStringLiteral("Torakuni " TORAKUNI_VERSION "\n");
    QTest::newRow("help") << QStringLiteral("--help")
                          << QStringLiteral("Utilisation : torakuni [options de Qt]\nEntraîneur");
  }
  void answersVersionAndHelpIntoAPipe() {
    QFETCH(QString, option);
    QFETCH(QString, start);
    QProcess program;
    // Qt's and the compiler's libraries lie beside the test programs.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"),
                       QCoreApplication::applicationDirPath() + QLatin1Char(';') +
                           environment.value(QStringLiteral("PATH")));
    program.setProcessEnvironment(environment);
    program.start(kProgram, {option});
    QVERIFY2(program.waitForFinished(60'000), qPrintable(program.errorString()));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QString said = QString::fromUtf8(program.readAllStandardOutput());
    QVERIFY2(said.startsWith(start), qPrintable(said));
  }

  void carriesItsFrenchVersionInformation() {
    const std::wstring path = Wide(kProgram);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    QVERIFY(size > 0);
    std::vector<char> info(size);
    QVERIFY(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
    QCOMPARE(VersionText(info, QStringLiteral("ProductName")), QStringLiteral("Torakuni"));
    QCOMPARE(VersionText(info, QStringLiteral("ProductVersion")), QStringLiteral(TORAKUNI_VERSION));
    QCOMPARE(VersionText(info, QStringLiteral("FileDescription")),
             QStringLiteral("Torakuni — entraînement aux kanas"));
    QCOMPARE(VersionText(info, QStringLiteral("OriginalFilename")), QStringLiteral("torakuni.exe"));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    QVERIFY(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    QCOMPARE(fixed->dwSignature, DWORD{0xFEEF04BD});
    const QStringList parts = QStringLiteral(TORAKUNI_VERSION).split(QLatin1Char('.'));
    QCOMPARE(HIWORD(fixed->dwProductVersionMS), parts.value(0).toUInt());
    QCOMPARE(LOWORD(fixed->dwProductVersionMS), parts.value(1).toUInt());
  }

  // The first icon group is the one the file manager shows: every size from
  // 16 to 256 pixels.
  void carriesItsIconAtEverySize() {
    const std::wstring path = Wide(kProgram);
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    QVERIFY(module != nullptr);
    QList<int> sides;
    EnumResourceNamesW(
        module, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */,
        [](HMODULE from, LPCWSTR type, LPWSTR name, LONG_PTR out) -> BOOL {
          HRSRC found = FindResourceW(from, name, type);
          const auto* group = static_cast<const uchar*>(LockResource(LoadResource(from, found)));
          if (group == nullptr) return FALSE;
          // A 6-byte header, then 14-byte entries starting with the width (0 is 256).
          const quint16 count = qFromLittleEndian<quint16>(group + 4);
          auto* list = reinterpret_cast<QList<int>*>(out);
          for (quint16 i = 0; i < count; ++i) {
            const int width = group[6 + 14 * i];
            list->append(width == 0 ? 256 : width);
          }
          return FALSE;  // the first group only
        },
        reinterpret_cast<LONG_PTR>(&sides));
    FreeLibrary(module);
    std::sort(sides.begin(), sides.end());
    QCOMPARE(sides, (QList<int>{16, 22, 24, 32, 48, 64, 128, 256}));
  }
};

QTEST_GUILESS_MAIN(TestWindowsProgram)
#include "test_windows_program.moc"
