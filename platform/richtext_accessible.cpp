// SPDX-License-Identifier: MIT
#include "platform/richtext_accessible.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

#include "platform/richtext.h"

namespace torakuni {

namespace {

// Answers accessibility queries about one RichTextDisplay by asking the display at each call, so
// no copy of its text or pressable flag can go stale here. InstallRichTextAccessibility registers
// RichTextFactory with Qt, which then builds one of these objects for a display when asked. Text
// offsets index the string from PlainText, and the geometry methods convert between them and
// screen positions through the document's layout and DocumentOrigin. A press action goes to the
// display's Press, which emits the same signal as a mouse press.
class AccessibleRichText : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit AccessibleRichText(RichTextDisplay* display)
      : QAccessibleWidget(display, QAccessible::StaticText) {}

  RichTextDisplay* Display() const { return static_cast<RichTextDisplay*>(widget()); }

  QAccessible::Role role() const override {
    // Asked afresh each time, so SetPressable takes effect at the next query whatever role the
    // constructor passed on.
    return Display()->IsPressable() ? QAccessible::Button : QAccessible::StaticText;
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    return state;
  }

  // The name is the accessible name the window gave the display (its
  // caption or role); a display without one is named by what it shows.
  QString text(QAccessible::Text kind) const override {
    switch (kind) {
      case QAccessible::Name: {
        const QString name = QAccessibleWidget::text(kind);
        return name.isEmpty() ? Display()->PlainText() : name;
      }
      case QAccessible::Value:
        return Display()->PlainText();
      default:
        return QAccessibleWidget::text(kind);
    }
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast matters: with two base classes the text interface lies at its own address, and the
    // caller turns the void pointer straight back into that type.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  // Pressing a pressable display is a left mouse-down on it.
  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (Display()->IsPressable() && Display()->isEnabled()) names.prepend(pressAction());
    return names;
  }
  void doAction(const QString& action) override {
    // The enabled state is not tested here because Press does it: on a disabled display the action
    // is taken and nothing is emitted.
    if (action == pressAction() && Display()->IsPressable()) {
      Display()->Press();
      return;
    }
    QAccessibleWidget::doAction(action);
  }
  // The key that answers with the display is its corner mark.
  QStringList keyBindingsForAction(const QString& action) const override {
    if (action == pressAction() && Display()->IsPressable() && !Display()->CornerMark().isEmpty()) {
      return {Display()->CornerMark()};
    }
    return QAccessibleWidget::keyBindingsForAction(action);
  }

  // Text interface: the text shown, nothing selected, no cursor.
  void selection(int, int* startOffset, int* endOffset) const override {
    *startOffset = 0;
    *endOffset = 0;
  }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int startOffset, int endOffset) const override {
    const QString shown = Display()->PlainText();
    const auto start = std::clamp<qsizetype>(startOffset, 0, shown.size());
    // Clamped from start, so the length is never negative: for a text of 5 characters, (3, 99)
    // gives the last two and (4, 2) gives an empty string.
    const auto end = std::clamp<qsizetype>(endOffset, start, shown.size());
    return shown.mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(Display()->PlainText().size()); }

  // The character's box on the screen.
  QRect characterRect(int offset) const override {
    const QTextDocument* document = Display()->document();
    document->documentLayout()->documentSize();  // laid out, even before a first paint
    const QTextBlock block = document->findBlock(offset);
    const QTextLayout* layout = block.isValid() ? block.layout() : nullptr;
    if (layout == nullptr || offset < 0 || offset >= characterCount()) return {};
    // Layout positions count from the start of the block. With paragraphs "ab" and "cd", offset 4
    // lies in the block at position 3, so it becomes 1, the "d".
    const int inBlock = offset - block.position();
    const QTextLine line = layout->lineForTextPosition(inBlock);
    if (!line.isValid()) return {};
    const qreal left = line.cursorToX(inBlock);
    const qreal right = line.cursorToX(inBlock + 1);
    // In right-to-left text the next cursor position lies to the left, hence the minimum and the
    // absolute width.
    const QRectF box(QPointF(std::min(left, right), line.y()),
                     QSizeF(std::abs(right - left), line.height()));
    const QPoint origin = Display()->DocumentOrigin();
    // From block to document by the layout's position, then to the widget by the origin; rounding
    // outwards keeps the whole character inside the box.
    const QRect inWidget = box.translated(layout->position()).toAlignedRect().translated(origin);
    return QRect(Display()->mapToGlobal(inWidget.topLeft()), inWidget.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint inside = Display()->mapFromGlobal(point) - Display()->DocumentOrigin();
    // The reverse of characterRect's path; an exact hit gives -1 where the point is on no text.
    return Display()->document()->documentLayout()->hitTest(inside, Qt::ExactHit);
  }
  // Everything is always in view.
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* startOffset, int* endOffset) const override {
    *startOffset = 0;
    *endOffset = characterCount();
    // No attributes, reported as one run over the whole text.
    return {};
  }
};

QAccessibleInterface* RichTextFactory(const QString& key, QObject* object) {
  if (object == nullptr || !object->isWidgetType() ||
      key != QLatin1String(RichTextDisplay::staticMetaObject.className())) {
    // Null leaves the object to Qt's other factories; the class name test is what makes the cast
    // below valid.
    return nullptr;
  }
  return new AccessibleRichText(static_cast<RichTextDisplay*>(object));
}

}  // namespace

void InstallRichTextAccessibility() {
  // Each display's constructor comes through here; the static's initialiser runs once, so the
  // factory is not registered again.
  static const bool installed = [] {
    QAccessible::installFactory(&RichTextFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace torakuni
