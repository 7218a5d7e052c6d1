// SPDX-License-Identifier: MIT
#pragma once
// A read-only rich-text display loaded from RTF (the program's documents),
// reporting mouse-downs of any button.

#include <QFrame>
#include <QString>
#include <memory>
#include <string_view>

class QTextDocument;

namespace torakuni {

// A framed area that paints one document: nothing in it can be selected,
// edited or scrolled, and it takes no focus unless its window gives it a
// focus policy (then it is a tab stop that shows its focus and keeps the keys
// that would scroll a longer text). The background is the button face. It
// has Qt's sunken frame of a text field: windows that want a borderless
// display call setFrameShape(QFrame::NoFrame).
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
  // A press of any mouse button; the second press of a double click is not a
  // new press and does not emit it.
  void mouseDown(Qt::MouseButton button);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  int HiddenTop(int height) const;

  // The document is laid out only when something is shown: an empty display
  // loads no font.
  std::unique_ptr<QTextDocument> document_;
  QString cornerMark_;
};

// Lays out and draws the RTF document offscreen in the given width and
// forgets it: the faces, sizes and glyphs it uses are then loaded, and a
// display showing them later does not wait for them.
void PrepareRtf(std::string_view rtf, int width);

}  // namespace torakuni
