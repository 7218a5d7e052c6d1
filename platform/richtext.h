#pragma once
// A read-only rich-text display loaded from RTF (the program's documents),
// reporting mouse-downs of any button.

#include <QTextEdit>
#include <string_view>

namespace torakuni {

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
  void mouseDown(Qt::MouseButton button);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace torakuni
