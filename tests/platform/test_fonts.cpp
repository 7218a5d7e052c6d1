// SPDX-License-Identifier: MIT
// Substitutes for the Windows font names, and the check that the Japanese
// faces show every kana of the table.

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTest>

#include "platform/fonts.h"

namespace {

// The first of the name's substitutes that is installed: the face Qt must use.
QString FirstInstalledSubstitute(const QString& name) {
  // Substitutes are listed in order of preference, so the first installed one is the answer.
  for (const QString& face : QFont::substitutes(name)) {
    if (QFontDatabase::hasFamily(face)) return face;
  }
  // An empty name means that no substitute is installed. Callers take it as the sign to skip.
  return {};
}

const QString kGothic = QStringLiteral("MS Gothic");
const QString kMincho = QStringLiteral("MS Mincho");
// A face with Latin letters and no kana, from fonts-dejavu-core.
const QString kLatinOnly = QStringLiteral("DejaVu Sans Mono");

}  // namespace

// The substitutions hold for the whole program and are installed once, before the first test. What
// is installed differs between machines, so tests that depend on certain faces skip when these are
// absent.
class TestFonts : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test calls this slot once before all others. Without it the Windows names would have no
  // substitutes from the program to resolve to.
  void initTestCase() { torakuni::InstallFontSubstitutions(); }

  void japaneseNamesResolveToInstalledFacesWithKana_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("Gothic") << kGothic;
    QTest::newRow("Mincho") << kMincho;
  }
  void japaneseNamesResolveToInstalledFacesWithKana() {
    QFETCH(QString, name);
    // Worked out from the substitute list instead of being fixed here, so the test holds whichever
    // of the faces is installed.
    const QString expected = FirstInstalledSubstitute(name);
    if (expected.isEmpty()) QSKIP("no Japanese face installed (scripts/setup installs them)");
    const QFont font(name);
    // QFontInfo reports the face really used, while QFont::family would only repeat the name asked
    // for. Case is ignored because a font database may spell the family differently.
    QCOMPARE(QFontInfo(font).family().toLower(), expected.toLower());
    QCOMPARE(torakuni::MissingKana(font), QString());
    const QFontMetrics metrics(font);
    for (const char32_t kana :
         {U'か', U'ゃ', U'ゅ', U'ょ', U'ん', U'カ', U'ャ', U'ュ', U'ョ', U'ン'}) {
      // Asks the font itself about a sample of kana, so the test does not rest on MissingKana
      // alone.
      QVERIFY(metrics.inFontUcs4(kana));
    }
  }

  void gothicAndMinchoAreDifferentFacesWhenBothAreInstalled() {
    if (!QFontDatabase::hasFamily(QStringLiteral("IPAGothic")) ||
        !QFontDatabase::hasFamily(QStringLiteral("IPAMincho"))) {
      QSKIP("the IPA faces are not installed");
    }
    // With both faces present each name must reach its own, so a shared fallback for the two would
    // fail here.
    QCOMPARE(QFontInfo(QFont(kGothic)).family(), QStringLiteral("IPAGothic"));
    QCOMPARE(QFontInfo(QFont(kMincho)).family(), QStringLiteral("IPAMincho"));
  }

  void windowsUiNamesResolveToTheSystemSansFace_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("MS Sans Serif") << "MS Sans Serif";
    QTest::newRow("Microsoft Sans Serif") << "Microsoft Sans Serif";
  }
  void windowsUiNamesResolveToTheSystemSansFace() {
    QFETCH(QString, name);
    const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Both sides are resolved to real faces first, because the system font may itself be given by
    // an alias.
    QCOMPARE(QFontInfo(QFont(name)).family(), QFontInfo(system).family());
  }

  // Built on the installed family, a window font is drawn exactly as one
  // built on the design's absent name.
  void installedFamilyIsTheFaceTheNameIsDrawnIn_data() {
    QTest::addColumn<QString>("name");
    // True when InstalledFamily must return another name than the one given. False covers two
    // cases that both return the name unchanged: it is installed already, or nothing replaces it.
    QTest::addColumn<bool>("absent");
    QTest::newRow("MS Sans Serif") << "MS Sans Serif" << true;
    QTest::newRow("Microsoft Sans Serif") << "Microsoft Sans Serif" << true;
    QTest::newRow("Courier New") << "Courier New" << true;
    QTest::newRow("installed name") << kLatinOnly << false;
    QTest::newRow("no substitute") << "Aucune Police Torakuni" << false;
  }
  void installedFamilyIsTheFaceTheNameIsDrawnIn() {
    QFETCH(QString, name);
    QFETCH(bool, absent);
    if (name == kLatinOnly && !QFontDatabase::hasFamily(kLatinOnly)) QSKIP("no DejaVu Sans Mono");
    const QString family = torakuni::InstalledFamily(name);
    QCOMPARE(family != name, absent);
    // With the name unchanged both fonts would be the same, so there is nothing further to
    // compare.
    if (!absent) return;
    QVERIFY2(QFontDatabase::families().contains(family, Qt::CaseInsensitive), qPrintable(family));
    for (const bool bold : {false, true}) {
      QFont designed(name, 8);
      designed.setBold(bold);
      designed.setStretch(QFont::SemiCondensed);
      // Copied after bold and stretch are set, so the two fonts differ in family alone and any
      // difference in drawing comes from the name.
      QFont installed = designed;
      installed.setFamily(family);
      const QFontInfo a(designed);
      const QFontInfo b(installed);
      QCOMPARE(b.family(), a.family());
      QCOMPARE(b.styleName(), a.styleName());
      // Equal names do not prove equal drawing, so the width of a real label is compared too, in
      // both weights.
      QCOMPARE(QFontMetrics(installed).horizontalAdvance(QStringLiteral("Vérifier")),
               QFontMetrics(designed).horizontalAdvance(QStringLiteral("Vérifier")));
    }
  }

  // The window's font is the default only while the window is built; what it
  // leaves unset comes from the default, which then comes back as it was.
  void defaultFontIsTheWindowsOnlyWhileItIsBuilt() {
    // Taken before the guard exists, as the reference for what must be inherited during its life
    // and restored after it.
    const QFont before = QGuiApplication::font();
    QFont window(torakuni::InstalledFamily(QStringLiteral("MS Sans Serif")), 8);
    window.setStretch(QFont::SemiCondensed);
    {
      // The guard needs a name: an unnamed temporary would be destroyed at the end of this line
      // and the default font would be back before the checks.
      const torakuni::DefaultFontWhileBuilding building(window);
      const QFont during = QGuiApplication::font();
      QCOMPARE(during.family(), window.family());
      QCOMPARE(during.pointSize(), 8);
      QCOMPARE(during.stretch(), int(QFont::SemiCondensed));
      // The window font sets family, size and stretch but neither weight nor italic, so these two
      // must still be those of the earlier default.
      QCOMPARE(during.weight(), before.weight());
      QCOMPARE(during.italic(), before.italic());
      // What a control lays out before it takes its own font.
      QCOMPARE(QFontInfo(QFont()).pixelSize(), QFontInfo(window).pixelSize());
    }
    QCOMPARE(QGuiApplication::font(), before);
    // Font equality does not cover which attributes were set explicitly, and that mask decides
    // what a widget inherits, so it is compared separately.
    QCOMPARE(QGuiApplication::font().resolveMask(), before.resolveMask());
  }

  void courierNewIsFixedPitch() {
    const QFontInfo info{QFont(QStringLiteral("Courier New"))};
    // Only the fixed pitch is required, not a certain face. The family is printed on failure to
    // show which one was chosen.
    QVERIFY2(info.fixedPitch(), qPrintable(info.family()));
  }

  void kanaCheckFindsAFaceWithoutKana() {
    if (!QFontDatabase::hasFamily(kLatinOnly)) QSKIP("DejaVu Sans Mono is not installed");
    const QFont latin(kLatinOnly);
    const QString missing = torakuni::MissingKana(latin);
    // The result holds the missing characters themselves, so each kana of the sample is looked up
    // in it.
    for (const QChar kana : QString::fromUtf8("かゃんカャン")) QVERIFY(missing.contains(kana));

    // The Latin face stands in the first place, Gothic, and the second keeps its usual name. The
    // text must therefore name « MS Gothic » and leave « MS Mincho » out.
    const QString problem = torakuni::KanaFontProblem(latin, QFont(kMincho));
    // What to install, for this system.
#ifdef Q_OS_WIN
    QVERIFY(problem.contains(QString::fromUtf8("« Polices supplémentaires japonaises »")));
    QVERIFY(!problem.contains(QStringLiteral("Debian")));
#else
    // Both packages are suggested even though only one face is at fault.
    QVERIFY(problem.contains(QStringLiteral("fonts-ipafont-gothic")));
    QVERIFY(problem.contains(QStringLiteral("fonts-ipafont-mincho")));
#endif
    QVERIFY(problem.contains(QString::fromUtf8("« MS Gothic »")));
    QVERIFY(!problem.contains(QString::fromUtf8("« MS Mincho »")));
  }

  void kanaCheckIsQuietWhenTheFacesAreFine() {
    if (FirstInstalledSubstitute(kGothic).isEmpty() ||
        FirstInstalledSubstitute(kMincho).isEmpty()) {
      QSKIP("no Japanese face installed");
    }
    // Called without fonts, the check must find nothing to report, which it says with an empty
    // string.
    QCOMPARE(torakuni::KanaFontProblem(), QString());
  }
};

QTEST_MAIN(TestFonts)
#include "test_fonts.moc"
