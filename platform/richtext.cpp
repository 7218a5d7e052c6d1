#include "platform/richtext.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>
#include <algorithm>
#include <cstdint>

#include "core/rtf.h"
#include "platform/fixed_window.h"

namespace torakuni {

namespace {

// Room between the frame and the text, in pixels.
constexpr qreal kDocumentMargin = 2;
// Font sizes a document may ask for, in half-points: an absurd \fs in a
// damaged document must not make Qt rasterise giant glyphs.
constexpr std::int32_t kMinHalfPoints = 2;
constexpr std::int32_t kMaxHalfPoints = 2 * 1638;
// The corner mark: small, just off the left edge.
constexpr int kCornerMarkPixels = 9;
constexpr int kCornerMarkInset = 2;

Qt::Alignment ToQt(RtfAlignment alignment) {
  switch (alignment) {
    case RtfAlignment::Centre:
      return Qt::AlignHCenter;
    case RtfAlignment::Right:
      return Qt::AlignRight;
    case RtfAlignment::Justified:
      return Qt::AlignJustify;
    case RtfAlignment::Left:
      break;
  }
  return Qt::AlignLeft;
}

QTextCharFormat ToQt(const RtfRun& run) {
  QTextCharFormat format;
  if (!run.fontName.empty()) {
    format.setFontFamilies({QString::fromStdString(run.fontName)});
  }
  if (run.halfPoints > 0) {
    format.setFontPointSize(std::clamp(run.halfPoints, kMinHalfPoints, kMaxHalfPoints) / 2.0);
  }
  return format;
}

bool IsEmpty(const RtfParagraph& paragraph) {
  for (const RtfRun& run : paragraph.runs) {
    if (!run.text.empty()) return false;
  }
  return true;
}

}  // namespace

RichTextDisplay::RichTextDisplay(QWidget* parent) : QTextEdit(parent) {
  setReadOnly(true);
  setTextInteractionFlags(Qt::NoTextInteraction);
  setFocusPolicy(Qt::NoFocus);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setUndoRedoEnabled(false);
  document()->setDocumentMargin(kDocumentMargin);

  PaintBackground(this, QPalette::Button);
}

void RichTextDisplay::LoadRtf(std::string_view rtf) {
  const RtfDocument parsed = ParseRtf(rtf);
  auto paragraphs = parsed.paragraphs;
  // The paragraph that the document's last \par opens holds nothing.
  if (paragraphs.size() > 1 && IsEmpty(paragraphs.back())) paragraphs.pop_back();

  document()->clear();
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  bool first = true;
  for (const RtfParagraph& paragraph : paragraphs) {
    QTextBlockFormat block;
    block.setAlignment(ToQt(paragraph.alignment));
    if (first) {
      cursor.setBlockFormat(block);
      first = false;
    } else {
      cursor.insertBlock(block);
    }
    for (const RtfRun& run : paragraph.runs) {
      const QTextCharFormat format = ToQt(run);
      if (run.text.empty()) {
        // Still gives the line the run's font and size.
        cursor.setBlockCharFormat(format);
        cursor.setCharFormat(format);
        continue;
      }
      cursor.insertText(QString::fromUcs4(run.text.data(), static_cast<qsizetype>(run.text.size())),
                        format);
    }
  }
  cursor.endEditBlock();
}

void RichTextDisplay::ClearLines() { document()->clear(); }

QString RichTextDisplay::PlainText() const { return document()->toPlainText(); }

void RichTextDisplay::SetCornerMark(const QString& mark) {
  cornerMark_ = mark;
  viewport()->update();
}

void RichTextDisplay::paintEvent(QPaintEvent* event) {
  QTextEdit::paintEvent(event);
  if (cornerMark_.isEmpty()) return;
  QPainter painter(viewport());
  QFont small = font();
  small.setPixelSize(kCornerMarkPixels);
  painter.setFont(small);
  const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
  painter.setPen(palette().color(group, QPalette::PlaceholderText));
  painter.drawText(viewport()->rect().adjusted(kCornerMarkInset, 0, 0, 0),
                   Qt::AlignLeft | Qt::AlignTop, cornerMark_);
}

void RichTextDisplay::mousePressEvent(QMouseEvent* event) {
  event->accept();
  emit mouseDown(event->button());
}

// The second press of a double click arrives as a double-click event: it is
// not a new mouse-down, so a learner's habitual double click answers once
// instead of also answering the next question under the pointer.
void RichTextDisplay::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

// Nothing to select or drag.
void RichTextDisplay::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void RichTextDisplay::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
// Nothing to scroll: the wheel belongs to the window around.
void RichTextDisplay::wheelEvent(QWheelEvent* event) { event->ignore(); }
// No copy menu on a right click, which is a mouse-down like any other.
void RichTextDisplay::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

}  // namespace torakuni
