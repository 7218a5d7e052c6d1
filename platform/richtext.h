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
  // A small mark drawn in the top-left corner over whatever is shown (the
  // key that answers with this display); empty for none.
  void SetCornerMark(const QString& mark);
  const QString& CornerMark() const { return cornerMark_; }

 signals:
  // A press of any mouse button; the second press of a double click is not a
  // new press and does not emit it.
  void mouseDown(Qt::MouseButton button);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QString cornerMark_;
};

}  // namespace torakuni
