// SPDX-License-Identifier: MIT
// The read-only rich-text display on the program's own documents.

#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QGlyphRun>
#include <QRawFont>
#include <QSignalSpy>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextLine>
#include <string>

#include "core/quiz_settings.h"
#include "core/rtf.h"
#include "platform/fonts.h"
#include "platform/richtext.h"
#include "tests/qt_support/painted_text.h"

using torakuni::BuildRtfDocument;
using torakuni::RichTextDisplay;

namespace {

using torakuni::kJapaneseCharsetSelector;
using torakuni::kNoCharsetSelector;
constexpr std::int32_t kPageSize = 40;
constexpr std::int32_t kAnswerSize = 25;

// A page of three kana as the main window builds it: ka, kya, ku.
const std::string kKanaPage = "\\u12363 '\\u12365'\\u12419 '\\u12367";

QTextCharFormat FormatAt(const RichTextDisplay& display, int position) {
  QTextCursor cursor(display.document());
  cursor.setPosition(position + 1);  // the format of the character before
  return cursor.charFormat();
}

// The families of the faces that really draw the first block, in lower case.
QStringList FacesDrawing(RichTextDisplay& display) {
  display.show();
  if (!QTest::qWaitForWindowExposed(&display)) return {};
  const QTextBlock block = display.document()->firstBlock();
  QStringList faces;
  for (int i = 0; i < block.layout()->lineCount(); ++i) {
    for (const QGlyphRun& run : block.layout()->lineAt(i).glyphRuns()) {
      faces << run.rawFont().familyName().toLower();
    }
  }
  faces.removeDuplicates();
  return faces;
}

// Counts the events of one type that reach the object it filters.
class EventCounter : public QObject {
 public:
  EventCounter(QEvent::Type type, int* count) : type_(type), count_(count) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == type_) ++*count_;
    return false;
  }

 private:
  QEvent::Type type_;
  int* count_;
};

}  // namespace

class TestRichText : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { torakuni::InstallFontSubstitutions(); }

  void showsTheTextOfTheProgramsDocuments_data() {
    QTest::addColumn<int>("police");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selector");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("shown");
    QTest::newRow("kana page, Gothic")
        << torakuni::kGothic << QString::fromStdString(kKanaPage) << kJapaneseCharsetSelector << kPageSize
        << QString::fromUtf8("かきゃく");
    QTest::newRow("kana page, Mincho")
        << torakuni::kMincho << QString::fromStdString(kKanaPage) << kJapaneseCharsetSelector << kPageSize
        << QString::fromUtf8("かきゃく");
    QTest::newRow("katakana choice") << torakuni::kGothic << "\\u12461'\\u12515" << kJapaneseCharsetSelector
                                     << 35 << QString::fromUtf8("キャ");
    QTest::newRow("roumaji page keeps single blanks")
        << torakuni::kGothic << "ka ki ku" << kNoCharsetSelector << kPageSize << "ka ki ku";
    QTest::newRow("kana answers show two blanks")
        << torakuni::kGothic << "\\u12363    \\u12365'\\u12419    " << kJapaneseCharsetSelector << kAnswerSize
        << QString::fromUtf8("か  きゃ  ");
    QTest::newRow("roumaji answers show two blanks")
        << torakuni::kGothic << "ka  kya  " << kNoCharsetSelector << kAnswerSize << "ka  kya  ";
    QTest::newRow("empty page") << torakuni::kGothic << "" << kNoCharsetSelector << kPageSize << "";
  }
  void showsTheTextOfTheProgramsDocuments() {
    QFETCH(int, police);
    QFETCH(QString, text);
    QFETCH(int, selector);
    QFETCH(int, size);
    QFETCH(QString, shown);
    RichTextDisplay display;
    display.LoadRtf(BuildRtfDocument(police, text.toStdString(), selector, size));
    QCOMPARE(display.PlainText(), shown);
    QCOMPARE(display.document()->blockCount(), 1);
  }

  void formatFollowsTheDocument_data() {
    QTest::addColumn<int>("police");
    QTest::addColumn<QString>("family");
    QTest::newRow("Gothic") << torakuni::kGothic << "MS Gothic";
    QTest::newRow("Mincho") << torakuni::kMincho << "MS Mincho";
  }
  void formatFollowsTheDocument() {
    QFETCH(int, police);
    QFETCH(QString, family);
    RichTextDisplay display;
    display.setFrameShape(QFrame::NoFrame);  // as the page display
    display.resize(281, 33);
    display.LoadRtf(BuildRtfDocument(police, kKanaPage, kJapaneseCharsetSelector, kPageSize));
    const QTextCharFormat format = FormatAt(display, 0);
    QCOMPARE(format.fontFamilies().toStringList(), QStringList{family});
    QCOMPARE(format.fontPointSize(), kPageSize / 2.0);
    QCOMPARE(display.document()->firstBlock().blockFormat().alignment(), Qt::AlignHCenter);
    // Same pixel size as a plain font of that size, in the face the name
    // resolves to; and that face, not a fallback, draws the kana.
    const QFontInfo resolved(format.font());
    QFont reference(resolved.family());
    reference.setPointSizeF(kPageSize / 2.0);
    QCOMPARE(resolved.pixelSize(), QFontInfo(reference).pixelSize());
    QCOMPARE(FacesDrawing(display), QStringList{resolved.family().toLower()});
    QVERIFY(torakuni::MissingKana(format.font()).isEmpty());
  }

  void otherAlignmentsAndParagraphs() {
    RichTextDisplay display;
    display.LoadRtf(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}\\f0\\qr droite\\par\\pard\\qj "
        "deux\\par\\pard gauche\\par}");
    QCOMPARE(display.PlainText(), QStringLiteral("droite\ndeux\ngauche"));
    const QTextBlock first = display.document()->firstBlock();
    QCOMPARE(first.blockFormat().alignment(), Qt::AlignRight);
    QCOMPARE(first.next().blockFormat().alignment(), Qt::AlignJustify);
    QCOMPARE(first.next().next().blockFormat().alignment(), Qt::AlignLeft);
  }

  void loadingReplacesAndClearLinesEmpties() {
    RichTextDisplay display;
    display.LoadRtf(BuildRtfDocument(torakuni::kGothic, "ka ki", kNoCharsetSelector, kPageSize));
    display.LoadRtf(BuildRtfDocument(torakuni::kGothic, "ku", kNoCharsetSelector, kPageSize));
    QCOMPARE(display.PlainText(), QStringLiteral("ku"));
    display.ClearLines();
    QCOMPARE(display.PlainText(), QString());
    QVERIFY(display.document()->isEmpty());
    display.LoadRtf(BuildRtfDocument(torakuni::kGothic, "ke", kNoCharsetSelector, kPageSize));
    QCOMPARE(display.PlainText(), QStringLiteral("ke"));
  }

  void malformedDocumentsDoNotBreakIt_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("plain text") << QByteArray("ka ki");
    QTest::newRow("lone brace") << QByteArray("{");
    QTest::newRow("closing braces") << QByteArray("}}}{");
    QTest::newRow("cut escape") << QByteArray("{\\rtf1 \\u");
    QTest::newRow("huge code point") << QByteArray("{\\rtf1 \\u99999999999 x\\u-1 y}");
    QTest::newRow("surrogate") << QByteArray("{\\rtf1 \\u55296 ?}");
    QTest::newRow("zero code point") << QByteArray("{\\rtf1 a\\u0 ?b}");
    QTest::newRow("giant size") << QByteArray("{\\rtf1\\fs2147483647 grand}");
    QTest::newRow("negative size") << QByteArray("{\\rtf1\\fs-40 petit}");
    QTest::newRow("unclosed font table") << QByteArray("{\\rtf1{\\fonttbl{\\f0 MS Gothic");
    static constexpr char kBinary[] = "\x00\xff{\\\x01\\'zz\\'4";
    QTest::newRow("binary") << QByteArray(kBinary, sizeof kBinary - 1);
    QTest::newRow("many paragraphs")
        << QByteArray("{\\rtf1 ") + QByteArray("a\\par ").repeated(2000);
  }
  void malformedDocumentsDoNotBreakIt() {
    QFETCH(QByteArray, rtf);
    RichTextDisplay display;
    display.resize(289, 33);
    display.LoadRtf(std::string_view(rtf.constData(), static_cast<std::size_t>(rtf.size())));
    const QString text = display.PlainText();
    QCOMPARE(text, QString::fromStdU32String(
                       torakuni::ParseRtf(
                           std::string_view(rtf.constData(), static_cast<std::size_t>(rtf.size())))
                           .PlainText())
                       .left(text.size()));
    QVERIFY(!display.grab().isNull());
    // Preparing the faces of such a document offscreen is just as safe.
    torakuni::PrepareRtf(std::string_view(rtf.constData(), static_cast<std::size_t>(rtf.size())), 289);
    torakuni::PrepareRtf(std::string_view(rtf.constData(), static_cast<std::size_t>(rtf.size())), 0);
  }

  void mouseDownOnAnyButton_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
  }
  void mouseDownOnAnyButton() {
    QFETCH(Qt::MouseButton, button);
    RichTextDisplay display;
    display.resize(57, 33);
    display.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display));
    display.LoadRtf(BuildRtfDocument(torakuni::kGothic, "\\u12363", kJapaneseCharsetSelector, 35));
    QSignalSpy spy(&display, &RichTextDisplay::mouseDown);
    QTest::mousePress(display.viewport(), button);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).value<Qt::MouseButton>(), button);
    QTest::mouseRelease(display.viewport(), button);
    // The double-click event that replaces a double click's second press is
    // another mouse-down.
    const QPointF centre = QRectF(display.viewport()->rect()).center();
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, centre,
                            display.viewport()->mapToGlobal(centre), button, button,
                            Qt::NoModifier);
    QApplication::sendEvent(display.viewport(), &doubleClick);
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(1).at(0).value<Qt::MouseButton>(), button);
    QTest::mousePress(display.viewport(), button);
    QCOMPARE(spy.size(), 3);
    QCOMPARE(display.PlainText(), QString::fromUtf8("か"));
  }

  // A double click as the window system delivers it (press, release, press,
  // release within the interval, the second press turned into a double-click
  // event) is two mouse-downs.
  void doubleClickThroughTheWindowIsTwoMouseDowns() {
    RichTextDisplay display;
    display.resize(57, 33);
    display.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display));
    QSignalSpy spy(&display, &RichTextDisplay::mouseDown);
    int doubleClicks = 0;
    EventCounter counter(QEvent::MouseButtonDblClick, &doubleClicks);
    display.installEventFilter(&counter);
    QTest::mouseDClick(display.windowHandle(), Qt::LeftButton, {}, QPoint(28, 16));
    QCOMPARE(doubleClicks, 1);  // the window system's path was taken
    QCOMPARE(spy.size(), 2);
  }

  void nothingCanBeSelectedEditedOrScrolled() {
    RichTextDisplay display;
    display.resize(57, 33);
    display.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display));
    display.LoadRtf(BuildRtfDocument(torakuni::kGothic, "\\u12365'\\u12419", kJapaneseCharsetSelector, 35));
    const QImage before = display.grab().toImage();
    // A drag across the text selects nothing.
    QTest::mousePress(display.viewport(), Qt::LeftButton, {}, QPoint(2, 16));
    QMouseEvent drag(QEvent::MouseMove, QPointF(55, 16), display.viewport()->mapToGlobal(QPointF(55, 16)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(display.viewport(), &drag);
    QTest::mouseRelease(display.viewport(), Qt::LeftButton, {}, QPoint(55, 16));
    QCOMPARE(display.grab().toImage(), before);
    // Typing changes nothing, even with the focus given.
    display.setFocusPolicy(Qt::StrongFocus);
    display.setFocus();
    const QImage focused = display.grab().toImage();  // the frame shows the focus
    QTest::keyClicks(&display, QStringLiteral("ka"));
    QTest::keyClick(&display, Qt::Key_Backspace);
    QTest::keyClick(&display, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(display.PlainText(), QString::fromUtf8("きゃ"));
    // The wheel is left to the window around.
    QWheelEvent wheel(QPointF(20, 16), display.mapToGlobal(QPointF(20, 16)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(display.viewport(), &wheel);
    QVERIFY(!wheel.isAccepted());
    QCOMPARE(display.grab().toImage(), focused);
  }

  // A display given the focus by its window (the results dialog's) is a tab
  // stop: it keeps the keys that would scroll a longer text and leaves the
  // others (Enter, Escape, Tab) to the window.
  void focusedDisplayKeepsOnlyTheScrollingKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("taken");
    QTest::newRow("Up") << int(Qt::Key_Up) << 0 << true;
    QTest::newRow("Down") << int(Qt::Key_Down) << 0 << true;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 0 << true;
    QTest::newRow("Space") << int(Qt::Key_Space) << 0 << true;
    QTest::newRow("Home") << int(Qt::Key_Home) << 0 << true;
    QTest::newRow("Ctrl+End") << int(Qt::Key_End) << int(Qt::ControlModifier) << false;
    QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << false;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << false;
    QTest::newRow("letter") << int(Qt::Key_A) << 0 << false;
  }
  void focusedDisplayKeepsOnlyTheScrollingKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, taken);
    RichTextDisplay display;
    display.setFocusPolicy(Qt::StrongFocus);
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    QApplication::sendEvent(&display, &press);
    QCOMPARE(press.isAccepted(), taken);
  }

  // A display that is a tab stop shows when it holds the focus, as the
  // typing field does; a display without the focus looks as before.
  void focusedDisplayShowsItsFocus() {
    QWidget window;
    auto* other = new QPushButton(QStringLiteral("x"), &window);
    auto* display = new RichTextDisplay(&window);
    display->setFocusPolicy(Qt::StrongFocus);
    display->setGeometry(40, 4, 73, 33);
    display->LoadRtf(BuildRtfDocument(torakuni::kGothic, "ka", kNoCharsetSelector, kPageSize));
    window.resize(120, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    const QImage unfocused = display->grab().toImage();
    display->setFocus(Qt::TabFocusReason);
    QVERIFY(display->hasFocus());
    const QImage focused = display->grab().toImage();
    QVERIFY(focused != unfocused);
    // Only the frame changes (its rounded corners reach one pixel further in):
    // the text inside is painted as without the focus.
    const QRect inside = display->contentsRect().adjusted(2, 2, -2, -2);
    const qreal ratio = focused.devicePixelRatio();
    const QRect pixels(inside.topLeft() * ratio, inside.size() * ratio);
    QCOMPARE(focused.copy(pixels), unfocused.copy(pixels));
    other->setFocus();
    QCOMPARE(display->grab().toImage(), unfocused);
  }

  // A text that fits at its own size keeps it; one that does not is shown
  // whole at the largest size that fits, never below the readable floor.
  void wholeTextFitsTheArea_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("framed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selector");
    QTest::addColumn<int>("halfPoints");
    QTest::addColumn<bool>("kept");
    const QString nineYouon = QStringLiteral(
        "\\u12365'\\u12419 '\\u12375'\\u12421 '\\u12385'\\u12423 '\\u12395'\\u12419 "
        "'\\u12402'\\u12421 '\\u12415'\\u12423 '\\u12426'\\u12419 '\\u12366'\\u12421 "
        "'\\u12403'\\u12423");
    QTest::newRow("three kana page kept") << QSize(281, 33) << false << QString::fromStdString(kKanaPage)
                                          << kJapaneseCharsetSelector << kPageSize << true;
    QTest::newRow("nine combined kana page shrinks") << QSize(281, 33) << false << nineYouon
                                                     << kJapaneseCharsetSelector << kPageSize << false;
    QTest::newRow("five roumaji answers kept")
        << QSize(289, 25) << false << "kya  kyu  kyo  sha  shu  " << kNoCharsetSelector
        << kAnswerSize << true;
    QTest::newRow("nine roumaji answers shrink")
        << QSize(289, 25) << false
        << "kya  kyu  kyo  sha  shu  sho  cha  chu  cho  " << kNoCharsetSelector
        << kAnswerSize << false;
    QTest::newRow("choice kept") << QSize(57, 33) << true << "\\u12365'\\u12419"
                                 << kJapaneseCharsetSelector << 35 << true;
    QTest::newRow("long word in a choice shrinks")
        << QSize(57, 33) << true << "kokiaeku" << kNoCharsetSelector << 35 << false;
  }
  void wholeTextFitsTheArea() {
    QFETCH(QSize, size);
    QFETCH(bool, framed);
    QFETCH(QString, text);
    QFETCH(int, selector);
    QFETCH(int, halfPoints);
    QFETCH(bool, kept);
    for (const int police : {torakuni::kGothic, torakuni::kMincho}) {
      // Inside a window, as in the program: a window of its own cannot be as
      // narrow as a choice everywhere (Windows keeps room for its title bar).
      QWidget window;
      RichTextDisplay display(&window);
      if (!framed) display.setFrameShape(QFrame::NoFrame);
      display.resize(size);
      window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
      QCOMPARE(display.size(), size);
      display.LoadRtf(BuildRtfDocument(police, text.toStdString(), selector, halfPoints));
      QVERIFY(display.TextFits());
      const auto painted = torakuni::testing::CheckPaintedText(display);
      QVERIFY2(painted.problem.isEmpty(), qPrintable(painted.problem));
      QVERIFY(painted.glyphs > 0);
      if (kept) {
        QCOMPARE(display.ShownHalfPoints(), halfPoints);
        continue;
      }
      QVERIFY(display.ShownHalfPoints() < halfPoints);
      QVERIFY(display.ShownHalfPoints() >= torakuni::kReadableHalfPoints);
      // The largest that fits: asked for one half-point more, the same
      // display has to shrink it.
      RichTextDisplay larger;
      if (!framed) larger.setFrameShape(QFrame::NoFrame);
      larger.resize(size);
      larger.LoadRtf(
          BuildRtfDocument(police, text.toStdString(), selector, display.ShownHalfPoints() + 1));
      QVERIFY(larger.ShownHalfPoints() <= display.ShownHalfPoints());
    }
  }

  // The size is chosen for the area: a wider area takes the text larger,
  // as large as its own size when it fits.
  void sizeFollowsTheArea() {
    RichTextDisplay display;
    display.setFrameShape(QFrame::NoFrame);
    display.resize(120, 33);
    display.LoadRtf(BuildRtfDocument(torakuni::kGothic, "ka ki ku ke ko", kNoCharsetSelector, kPageSize));
    const std::int32_t narrow = display.ShownHalfPoints();
    QVERIFY(narrow < kPageSize);
    display.resize(400, 33);
    display.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display));
    QCOMPARE(display.ShownHalfPoints(), kPageSize);
    QVERIFY(display.TextFits());
    display.ClearLines();
    QCOMPARE(display.ShownHalfPoints(), 0);
  }

  // A text that does not fit even at the readable floor shows its beginning
  // at the floor size, from the area's top left corner.
  void textBeyondTheFloorShowsItsBeginning() {
    RichTextDisplay display;
    display.setFrameShape(QFrame::NoFrame);
    display.resize(57, 33);
    display.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display));
    display.LoadRtf(BuildRtfDocument(torakuni::kGothic, "ka ki ku ke ko sa shi su se so ta chi",
                                     kNoCharsetSelector, kPageSize));
    QCOMPARE(display.ShownHalfPoints(), torakuni::kReadableHalfPoints);
    QVERIFY(!display.TextFits());
    QCOMPARE(display.DocumentOrigin(), display.contentsRect().topLeft());
    const QTextLine first = display.document()->firstBlock().layout()->lineAt(0);
    QVERIFY(first.y() + first.height() <= display.contentsRect().height());
    QCOMPARE(display.document()->firstBlock().text().left(2), QStringLiteral("ka"));
  }

  // Assistive technology reads a display as static text, or as a button it
  // can press when the display is pressable.
  void accessibleRoleNameValueAndText_data() {
    QTest::addColumn<bool>("pressable");
    QTest::addColumn<QString>("name");
    QTest::newRow("static text") << false << "Affichage";
    QTest::newRow("choice") << true << "Choix 2";
  }
  void accessibleRoleNameValueAndText() {
    QFETCH(bool, pressable);
    QFETCH(QString, name);
    RichTextDisplay display;
    display.resize(57, 33);
    display.setAccessibleName(name);
    display.SetPressable(pressable);
    display.SetCornerMark(QStringLiteral("2"));
    display.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display));
    display.LoadRtf(BuildRtfDocument(torakuni::kGothic, "\\u12365'\\u12419", kJapaneseCharsetSelector, 35));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&display);
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->role(), pressable ? QAccessible::Button : QAccessible::StaticText);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->text(QAccessible::Value), QString::fromUtf8("きゃ"));
    QVERIFY(accessible->state().readOnly);
    QAccessibleTextInterface* text = accessible->textInterface();
    QVERIFY(text != nullptr);
    QCOMPARE(text->characterCount(), 2);
    QCOMPARE(text->text(0, 2), QString::fromUtf8("きゃ"));
    QCOMPARE(text->text(1, 99), QString::fromUtf8("ゃ"));
    QCOMPARE(text->selectionCount(), 0);
    // The characters' boxes are where they are drawn, on the screen.
    const QRect first = text->characterRect(0);
    const QRect second = text->characterRect(1);
    QVERIFY(!first.isEmpty());
    QVERIFY(second.left() >= first.right());
    QVERIFY(QRect(display.mapToGlobal(QPoint(0, 0)), display.size()).contains(first.united(second)));
    QCOMPARE(text->offsetAtPoint(first.center()), 0);
    QCOMPARE(text->offsetAtPoint(second.center()), 1);

    QAccessibleActionInterface* actions = accessible->actionInterface();
    QVERIFY(actions != nullptr);
    QCOMPARE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()), pressable);
    QSignalSpy spy(&display, &RichTextDisplay::mouseDown);
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(spy.size(), pressable ? 1 : 0);
    if (!pressable) return;
    QCOMPARE(spy.at(0).at(0).value<Qt::MouseButton>(), Qt::LeftButton);
    QCOMPARE(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
             QStringList{QStringLiteral("2")});
    // A disabled choice cannot be pressed.
    display.setEnabled(false);
    QVERIFY(!actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(spy.size(), 1);
  }

  // The characters' boxes are known before the display is first painted,
  // also for a text small enough to need no fitting.
  void characterBoxesBeforeAnyPaint() {
    RichTextDisplay display;
    display.resize(57, 33);
    display.LoadRtf(BuildRtfDocument(torakuni::kGothic, "ka", kNoCharsetSelector, torakuni::kReadableHalfPoints));
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(&display)->textInterface();
    QVERIFY(!text->characterRect(0).isEmpty());
    QVERIFY(text->characterRect(1).left() > text->characterRect(0).left());
    QVERIFY(text->characterRect(2).isEmpty());  // past the end
  }

  void takesNoFocusAndShowsTheButtonFace() {
    RichTextDisplay display;
    QCOMPARE(display.focusPolicy(), Qt::NoFocus);
    QCOMPARE(display.palette().color(QPalette::Base), display.palette().color(QPalette::Button));
    QCOMPARE(display.frameShape(), QFrame::StyledPanel);
    QCOMPARE(display.viewport(), static_cast<QWidget*>(&display));
  }
};

QTEST_MAIN(TestRichText)
#include "test_richtext.moc"
