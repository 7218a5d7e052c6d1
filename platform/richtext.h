#pragma once
// A read-only rich-text display loaded from RTF (the program's documents),
// reporting mouse-downs of any button.

#include <QTextEdit>
#include <string_view>

namespace torakuni {

// Nothing in it can be selected, edited, scrolled or focused; the background
// is the button face. It keeps Qt's frame: windows that want a borderless
// display call setFrameShape(QFrame::NoFrame).
class RichTextDisplay : public QTextEdit {
  Q_OBJECT
 public:
  explicit RichTextDisplay(QWidget* parent = nullptr);

  // Replaces the whole content by the RTF document.
  void LoadRtf(std::string_view rtf);
  // Empties the display.
  void ClearLines();
  // The text shown, without formatting.
  QString PlainText() const;

 signals:
  // A press of any mouse button, the second press of a double click included.
  void mouseDown(Qt::MouseButton button);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
};

}  // namespace torakuni
