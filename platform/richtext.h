// SPDX-License-Identifier: MIT
#pragma once
// A read-only rich-text display loaded from RTF (the program's documents),
// reporting mouse-downs of any button.

#include <QFrame>
#include <QString>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/rtf.h"

class QTextDocument;

namespace torakuni {

// A framed area that paints one document: nothing in it can be selected,
// edited or scrolled, and it takes no focus unless its window gives it a
// focus policy (then it is a tab stop that shows its focus and keeps the keys
// that would scroll a longer text). The background is the button face. It
// has Qt's sunken frame of a text field: windows that want a borderless
// display call setFrameShape(QFrame::NoFrame).
//
// The whole text is always shown inside the area: a document that does not
// fit at the sizes it asks for is laid out at the largest smaller size that
// fits (all its sizes scaled alike), down to kReadableHalfPoints; only a text
// that does not fit even then is cut, and it shows its beginning. The size is
// chosen when a document is loaded and when the area changes size, not at
// every paint.
//
// Assistive technology sees a display as static text, or as a button when it
// is pressable (a press through the accessibility interface is a left
// mouse-down); its name is the widget's accessible name, its value and text
// what it shows.
class RichTextDisplay : public QFrame {
  Q_OBJECT
 public:
  explicit RichTextDisplay(QWidget* parent = nullptr);
  ~RichTextDisplay() override;

  // Replaces the whole content by the RTF document.
  void LoadRtf(std::string_view rtf);
  // Empties the display.
  void ClearLines();
  // The text shown, without formatting.
  QString PlainText() const;
  // The largest size of the text as laid out, in half-points (the size the
  // document asks for, or the smaller one at which it fits); 0 when empty.
  std::int32_t ShownHalfPoints() const { return shownHalfPoints_; }
  // True when the whole text shows inside the area.
  bool TextFits() const;
  // Where the document's top left corner is drawn, in widget coordinates.
  QPoint DocumentOrigin() const;

  // A pressable display is a button for assistive technology, which can
  // press it (a left mouse-down).
  void SetPressable(bool pressable) { pressable_ = pressable; }
  bool IsPressable() const { return pressable_; }
  // What a press does: a left mouse-down, when the display is enabled.
  void Press();
  // A small mark drawn in the top-left corner over whatever is shown (the
  // key that answers with this display); empty for none.
  void SetCornerMark(const QString& mark);
  const QString& CornerMark() const { return cornerMark_; }

  // The document shown.
  QTextDocument* document() const;
  // The widget that takes the mouse and shows the cursor shape: the display
  // itself.
  QWidget* viewport() { return this; }

 signals:
  // A press of any mouse button, the second press of a double click
  // included.
  void mouseDown(Qt::MouseButton button);
  // The content was replaced (a document loaded, or the display emptied).
  void contentReplaced();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // Lays the loaded document out at the largest size that fits the area.
  void FitToArea();
  // Tells assistive technology that the text changed from `before`.
  void TellTextChanged(const QString& before);

  // The document is laid out only when something is shown: an empty display
  // loads no font.
  std::unique_ptr<QTextDocument> document_;
  QString cornerMark_;
  RtfDocument loaded_;                // the document as loaded, at its own sizes
  std::int32_t shownHalfPoints_ = 0;  // see ShownHalfPoints
  int fittedWidth_ = -1;              // the area the size was chosen for
  int fittedHeight_ = -1;
  bool pressable_ = false;
};

// The smallest size a document is shrunk to so that it fits its display:
// 8 points, the size of the windows' own captions.
inline constexpr std::int32_t kReadableHalfPoints = 16;

// Lays out and draws the RTF document offscreen in the given width and
// forgets it: the faces, sizes and glyphs it uses are then loaded, and a
// display showing them later does not wait for them.
void PrepareRtf(std::string_view rtf, int width);

}  // namespace torakuni
