// SPDX-License-Identifier: MIT
#include "platform/richtext.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextLayout>
#include <QtMath>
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
// The tallest line PrepareRtf draws whole, in pixels.
constexpr int kMaxPreparedLine = 256;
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

// Replaces the document's content by the RTF document.
void FillDocument(QTextDocument& document, std::string_view rtf) {
  const RtfDocument parsed = ParseRtf(rtf);
  auto paragraphs = parsed.paragraphs;
  // The paragraph that the document's last \par opens holds nothing.
  if (paragraphs.size() > 1 && IsEmpty(paragraphs.back())) paragraphs.pop_back();

  document.clear();
  QTextCursor cursor(&document);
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

}  // namespace

RichTextDisplay::RichTextDisplay(QWidget* parent)
    : QFrame(parent), document_(std::make_unique<QTextDocument>()) {
  // The frame of a text field.
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setFocusPolicy(Qt::NoFocus);
  document_->setUndoRedoEnabled(false);
  document_->setDocumentMargin(kDocumentMargin);
  document_->setDefaultFont(font());

  PaintBackground(this, QPalette::Button);
}

RichTextDisplay::~RichTextDisplay() = default;

QTextDocument* RichTextDisplay::document() const { return document_.get(); }

void RichTextDisplay::LoadRtf(std::string_view rtf) {
  FillDocument(*document_, rtf);
  update();
}

void RichTextDisplay::ClearLines() {
  document_->clear();
  update();
}

QString RichTextDisplay::PlainText() const { return document_->toPlainText(); }

bool RichTextDisplay::event(QEvent* event) {
  if (event->type() == QEvent::FontChange) document_->setDefaultFont(font());
  return QFrame::event(event);
}

// A text taller than the display shows its end, where a text field leaves
// its cursor after loading: the height of what is hidden above.
int RichTextDisplay::HiddenTop(int height) const {
  const int documentHeight = qCeil(document_->size().height());
  if (documentHeight <= height) return 0;
  const QTextBlock last = document_->lastBlock();
  const QTextLayout* layout = last.layout();
  if (layout == nullptr || layout->lineCount() == 0) return documentHeight - height;
  const QTextLine line = layout->lineAt(layout->lineCount() - 1);
  const int bottom = qRound(layout->position().y() + line.y() + line.height());
  return std::clamp(bottom - height, 0, documentHeight - height);
}

void RichTextDisplay::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);  // the frame
  const QRect area = contentsRect();
  QPainter painter(this);
  painter.fillRect(area, palette().brush(QPalette::Base));
  if (!document_->isEmpty()) {
    // The text runs in the width inside the frame, as a text field lays it out.
    if (document_->textWidth() != area.width()) document_->setTextWidth(area.width());
    // Document coordinates of the area's top left corner.
    const QPoint origin = area.topLeft() - QPoint(0, HiddenTop(area.height()));
    painter.save();
    painter.translate(origin);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.clip = QRectF((event->rect() & area).translated(-origin));
    painter.setClipRect(context.clip);
    document_->documentLayout()->draw(&painter, context);
    painter.restore();
  }
  if (hasFocus() && frameShape() != QFrame::NoFrame) {
    // A tab stop shows that it holds the focus as a text field does: its
    // frame in the focus colour.
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.rect = rect();
    frame.lineWidth = frameWidth();
    frame.state |= QStyle::State_Sunken | QStyle::State_HasFocus;
    style()->drawPrimitive(QStyle::PE_FrameLineEdit, &frame, &painter, this);
  }
  if (cornerMark_.isEmpty()) return;
  QFont small = font();
  small.setPixelSize(kCornerMarkPixels);
  painter.setFont(small);
  const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
  painter.setPen(palette().color(group, QPalette::PlaceholderText));
  painter.setClipRect(area);
  painter.drawText(area.adjusted(kCornerMarkInset, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                   cornerMark_);
}

void PrepareRtf(std::string_view rtf, int width) {
  QTextDocument document;
  document.setUndoRedoEnabled(false);
  document.setDocumentMargin(kDocumentMargin);
  FillDocument(document, rtf);
  document.setTextWidth(std::max(width, 1));
  document.size();  // lays it out
  qreal tallest = 1;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (int i = 0; i < block.layout()->lineCount(); ++i) {
      tallest = std::max(tallest, block.layout()->lineAt(i).height());
    }
  }
  // Line after line into one line's room, in the format of a window's
  // backing store, so that the glyphs are cached in the form windows draw them.
  QImage image(std::max(width, 1), std::min(qCeil(tallest), kMaxPreparedLine), QImage::Format_RGB32);
  QPainter painter(&image);
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      line.draw(&painter, QPointF(0, -line.y()));
    }
  }
}

// Nothing to scroll: when the display has the focus, the keys that would
// scroll a longer text are taken and do nothing; the others go to the window.
void RichTextDisplay::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Home:
    case Qt::Key_End:
      if (event->modifiers() != Qt::NoModifier) break;
      event->accept();
      return;
    case Qt::Key_Space:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      event->accept();
      return;
    default:
      break;
  }
  QFrame::keyPressEvent(event);
}

void RichTextDisplay::SetCornerMark(const QString& mark) {
  cornerMark_ = mark;
  viewport()->update();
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
