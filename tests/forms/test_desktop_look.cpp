// SPDX-License-Identifier: MIT
// What a desktop user meets beyond the program's own texts: Qt's menus in
// French whatever the system's language, and a page score that reads on light
// and dark palettes alike.

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QTemporaryDir>
#include <QtTest>

#include "core/contrast.h"
#include "forms/uMain.h"
#include "platform/application.h"
#include "platform/fonts.h"
#include "tests/qt_support/gui.h"
#include "tests/qt_support/main_window.h"

using namespace torakuni;
using namespace torakuni::testing;

namespace {

// The texts of a menu's actions without their accelerator marks and shortcuts.
QStringList ActionTexts(const QMenu& menu) {
  QStringList texts;
  for (const QAction* action : menu.actions()) {
    if (action->isSeparator()) continue;
    // Qt writes the shortcut after a tab, so "&Undo\tCtrl+Z" becomes "Undo". This keeps the
    // comparison free of the platform's key names.
    QString text = action->text().section(QLatin1Char('\t'), 0, 0);
    text.remove(QLatin1Char('&'));
    texts << text;
  }
  return texts;
}

// Opens the standard context menu of a line edit as a right click does and
// returns its action texts; the menu is closed again.
QStringList ContextMenuOf(QLineEdit* edit) {
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
  // QLineEdit opens this menu with popup(), which does not block, so the menu is still open when
  // sendEvent returns.
  QApplication::sendEvent(edit, &event);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (menu == nullptr) return {};
  // The texts are copied before the menu closes, because the line edit's menu deletes itself on
  // closing. Running the events afterwards clears it away before another right click.
  const QStringList texts = ActionTexts(*menu);
  menu->close();
  QCoreApplication::processEvents();
  return texts;
}

const QStringList kFrenchEditMenu = {QStringLiteral("Annuler"),
                                     QStringLiteral("Rétablir"),
                                     QStringLiteral("Couper"),
                                     QStringLiteral("Copier"),
                                     QStringLiteral("Coller"),
                                     QStringLiteral("Supprimer"),
                                     QString::fromUtf8("Tout sélectionner")};
// The same seven entries in the same order, as Qt shows them with no translation loaded.
const QStringList kEnglishEditMenu = {QStringLiteral("Undo"),      QStringLiteral("Redo"),
                                      QStringLiteral("Cut"),       QStringLiteral("Copy"),
                                      QStringLiteral("Paste"),     QStringLiteral("Delete"),
                                      QStringLiteral("Select All")};

Rgb ToRgb(const QColor& c) {
  return Rgb{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
             static_cast<std::uint8_t>(c.blue())};
}

QPalette PaletteWithWindow(const QColor& window) {
  // The text colour follows the window colour, so the palette is consistent as a dark or light
  // theme would be. The active and inactive groups both change, since a test window may not have
  // the focus; the disabled group keeps the application's colours.
  const QColor text = IsDarkBackground(ToRgb(window)) ? Qt::white : Qt::black;
  QPalette palette = QApplication::palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Window, window);
    palette.setColor(group, QPalette::Base, window.darker(120));
    palette.setColor(group, QPalette::Button, window);
    palette.setColor(group, QPalette::WindowText, text);
    palette.setColor(group, QPalette::Text, text);
    palette.setColor(group, QPalette::ButtonText, text);
  }
  return palette;
}

// Whether the label, painted as it is, shows at least one pixel of `colour`
// (the solid middle of its glyph strokes).
bool PaintsInColour(QLabel* label, const QColor& colour) {
  // Without an alpha channel in the image, the test is an exact match of red, green and blue. A
  // blended edge pixel does not count.
  const QImage image = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (QColor(image.pixel(x, y)).rgb() == colour.rgb()) return true;
    }
  }
  return false;
}

}  // namespace

// The palette and Qt's translation belong to the whole application, so a change made by one case
// would reach the next. cleanup() puts the palette back after each case and data row, while the
// translation case restores French itself.
class TestDesktopLook : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    InstallFontSubstitutions();
    // Taken before any case sets a palette, so it is the one cleanup() can return to.
    original_ = QApplication::palette();
  }
  void cleanup() {
    QApplication::setPalette(original_);
    QCoreApplication::processEvents();
  }

  void typingFieldMenuIsFrench();
  void missingCatalogueLeavesQtEnglish();
  void scoreGreenOnLightAndDarkPalettes_data();
  void scoreGreenOnLightAndDarkPalettes();
  void scoreFollowsAPaletteChosenWhileRunning();

 private:
  // Writes a new settings file with five kana and the default free mode, then opens a window on
  // it. The result is null when the file cannot be written, so callers check it first.
  std::unique_ptr<TFrmMain> OpenFreeWindow() {
    Setup setup;
    setup.cells = FirstKanaCells(5);
    return OpenWindow(folder_, setup);
  }
  TempSettings folder_;
  QPalette original_;
};

// The system's language is not French here (the tests run with LC_ALL=C.UTF-8).
void TestDesktopLook::typingFieldMenuIsFrench() {
  auto w = OpenFreeWindow();
  QVERIFY(w);
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  // Starting the quiz is what enables the typing field.
  w->BtnLancer->click();
  QVERIFY(w->EdSaisie->isEnabled());
  w->EdSaisie->setText(QStringLiteral("ka ki"));
  QCOMPARE(ContextMenuOf(w->EdSaisie), kFrenchEditMenu);
}

void TestDesktopLook::missingCatalogueLeavesQtEnglish() {
  auto* app = Application::Instance();
  QVERIFY(app);
  const QTemporaryDir empty;
  // A folder without a catalogue makes the load fail, and the French loaded earlier must no longer
  // apply: the menu below is in English.
  QVERIFY(!app->LoadQtFrench(empty.path()));
  auto w = OpenFreeWindow();
  QVERIFY(w);
  w->show();
  w->BtnLancer->click();
  QCOMPARE(ContextMenuOf(w->EdSaisie), kEnglishEditMenu);
  // Back to French for the other cases.
  QVERIFY(app->LoadQtFrench(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
  // The menu is built anew at each right click, so the same window shows French again without
  // being reopened.
  QCOMPARE(ContextMenuOf(w->EdSaisie), kFrenchEditMenu);
}

void TestDesktopLook::scoreGreenOnLightAndDarkPalettes_data() {
  QTest::addColumn<QColor>("window");
  QTest::addColumn<QColor>("green");
  // Light windows share one fixed green. Dark ones get a lighter green, and near black needs 160
  // where dark grey needs 183, because a darker ground gives the same green more contrast.
  QTest::newRow("light grey") << QColor(239, 239, 239) << QColor(0, 128, 0);
  QTest::newRow("white") << QColor(255, 255, 255) << QColor(0, 128, 0);
  QTest::newRow("dark grey") << QColor(53, 53, 53) << QColor(0, 183, 0);
  QTest::newRow("near black") << QColor(32, 35, 38) << QColor(0, 160, 0);
}

void TestDesktopLook::scoreGreenOnLightAndDarkPalettes() {
  QFETCH(QColor, window);
  QFETCH(QColor, green);
  // Set before the window opens, so this covers the colour chosen at construction; the next case
  // covers a change while it is open.
  QApplication::setPalette(PaletteWithWindow(window));
  auto w = OpenFreeWindow();
  QVERIFY(w);
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  QCOMPARE(w->palette().color(QPalette::Window), window);
  const QColor shown = w->LblScore->palette().color(QPalette::WindowText);
  QCOMPARE(shown, green);
  // Light rows expect the fixed green, so the contrast is asked of the dark rows.
  if (IsDarkBackground(ToRgb(window))) {
    QVERIFY(ContrastRatio(ToRgb(shown), ToRgb(window)) >= kReadableContrast);
  }
  // The label paints in that colour.
  w->LblScore->setText(QStringLiteral("8"));
  QVERIFY(PaintsInColour(w->LblScore, green));
}

void TestDesktopLook::scoreFollowsAPaletteChosenWhileRunning() {
  auto w = OpenFreeWindow();
  QVERIFY(w);
  w->show();
  // The window is already shown, so the score has to react to the change. Going dark and then
  // light checks that the lighter green, 183, is dropped again for 128.
  QApplication::setPalette(PaletteWithWindow(QColor(53, 53, 53)));
  QCoreApplication::processEvents();
  QCOMPARE(w->LblScore->palette().color(QPalette::WindowText), QColor(0, 183, 0));
  QApplication::setPalette(PaletteWithWindow(QColor(239, 239, 239)));
  QCoreApplication::processEvents();
  QCOMPARE(w->LblScore->palette().color(QPalette::WindowText), QColor(0, 128, 0));
}

int main(int argc, char** argv) {
  // The application comes first, since widgets, palettes and translations depend on it.
  Application app(argc, argv);
  app.SetQuietExceptions(true);
  TestDesktopLook test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}

#include "test_desktop_look.moc"
