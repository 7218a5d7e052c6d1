// SPDX-License-Identifier: MIT
#include "platform/richtext.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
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
#include "platform/richtext_accessible.h"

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

// A run's size as displayed, in half-points.
std::int32_t ClampedHalfPoints(const RtfRun& run) {
  return std::clamp(run.halfPoints, kMinHalfPoints, kMaxHalfPoints);
}

// The run's format, its size scaled by `scale`.
QTextCharFormat ToQt(const RtfRun& run, qreal scale) {
  QTextCharFormat format;
  if (!run.fontName.empty()) {
    format.setFontFamilies({QString::fromStdString(run.fontName)});
  }
  if (run.halfPoints > 0) format.setFontPointSize(ClampedHalfPoints(run) * scale / 2.0);
  return format;
}

bool IsEmpty(const RtfParagraph& paragraph) {
  for (const RtfRun& run : paragraph.runs) {
    if (!run.text.empty()) return false;
  }
  return true;
}

// The document as the display reads it: the paragraph that its last \par
// opens holds nothing and is dropped.
RtfDocument ReadDocument(std::string_view rtf) {
  RtfDocument parsed = ParseRtf(rtf);
  if (parsed.paragraphs.size() > 1 && IsEmpty(parsed.paragraphs.back())) {
    parsed.paragraphs.pop_back();
  }
  return parsed;
}

// The largest size of the document's text, in half-points; 0 when it holds
// no text.
std::int32_t LargestHalfPoints(const RtfDocument& parsed) {
  std::int32_t largest = 0;
  for (const RtfParagraph& paragraph : parsed.paragraphs) {
    for (const RtfRun& run : paragraph.runs) {
      if (!run.text.empty() && run.halfPoints > 0) {
        largest = std::max(largest, ClampedHalfPoints(run));
      }
    }
  }
  return largest;
}

// Replaces the document's content by the RTF document, its sizes scaled so
// that the largest one is `largest` half-points (the document's own sizes
// when `largest` is its own largest size).
void FillDocument(QTextDocument& document, const RtfDocument& parsed, std::int32_t largest) {
  const std::int32_t own = LargestHalfPoints(parsed);
  const qreal scale = own > 0 && largest > 0 ? qreal(largest) / own : 1.0;
  document.clear();
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  bool first = true;
  for (const RtfParagraph& paragraph : parsed.paragraphs) {
    QTextBlockFormat block;
    block.setAlignment(ToQt(paragraph.alignment));
    if (first) {
      cursor.setBlockFormat(block);
      first = false;
    } else {
      cursor.insertBlock(block);
    }
    for (const RtfRun& run : paragraph.runs) {
      const QTextCharFormat format = ToQt(run, scale);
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

// True when every line of the laid-out document lies inside an area of that
// size, below the top margin and within the side ones (the bottom margin may
// fall outside, as it does for a page at its own size).
bool LinesFit(const QTextDocument& document, QSize area) {
  return qCeil(document.size().height() - document.documentMargin()) <= area.height() &&
         qCeil(document.idealWidth()) <= area.width();
}

bool Fits(QTextDocument& document, QSize area) {
  document.setTextWidth(area.width());
  return LinesFit(document, area);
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
  InstallRichTextAccessibility();
}

RichTextDisplay::~RichTextDisplay() = default;

QTextDocument* RichTextDisplay::document() const { return document_.get(); }

void RichTextDisplay::LoadRtf(std::string_view rtf) {
  const QString before = QAccessible::isActive() ? PlainText() : QString();
  loaded_ = ReadDocument(rtf);
  FitToArea();
  update();
  TellTextChanged(before);
  emit contentReplaced();
}

void RichTextDisplay::ClearLines() {
  const QString before = QAccessible::isActive() ? PlainText() : QString();
  loaded_ = {};
  shownHalfPoints_ = 0;
  document_->clear();
  update();
  TellTextChanged(before);
  emit contentReplaced();
}

void RichTextDisplay::FitToArea() {
  const QSize area = contentsRect().size();
  fittedWidth_ = area.width();
  fittedHeight_ = area.height();
  const std::int32_t own = LargestHalfPoints(loaded_);
  shownHalfPoints_ = own;
  FillDocument(*document_, loaded_, own);
  if (own <= kReadableHalfPoints || Fits(*document_, area)) {
    document_->setTextWidth(area.width());
    return;
  }
  // The largest size in half-points, from the readable floor up, at which
  // the whole text fits.
  std::int32_t best = kReadableHalfPoints;
  std::int32_t low = kReadableHalfPoints + 1;
  std::int32_t high = own - 1;
  while (low <= high) {
    const std::int32_t middle = low + (high - low) / 2;
    FillDocument(*document_, loaded_, middle);
    if (Fits(*document_, area)) {
      best = middle;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  FillDocument(*document_, loaded_, best);
  document_->setTextWidth(area.width());
  shownHalfPoints_ = best;
}

bool RichTextDisplay::TextFits() const { return LinesFit(*document_, contentsRect().size()); }

QPoint RichTextDisplay::DocumentOrigin() const { return contentsRect().topLeft(); }

void RichTextDisplay::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  if (!document_->isEmpty() &&
      (contentsRect().width() != fittedWidth_ || contentsRect().height() != fittedHeight_)) {
    FitToArea();
  }
}

void RichTextDisplay::Press() {
  if (isEnabled()) emit mouseDown(Qt::LeftButton);
}

void RichTextDisplay::TellTextChanged(const QString& before) {
  if (!QAccessible::isActive()) return;
  const QString after = PlainText();
  if (after == before) return;
  QAccessibleTextUpdateEvent text(this, 0, before, after);
  QAccessible::updateAccessibility(&text);
  QAccessibleValueChangeEvent value(this, after);
  QAccessible::updateAccessibility(&value);
}

QString RichTextDisplay::PlainText() const { return document_->toPlainText(); }

bool RichTextDisplay::event(QEvent* event) {
  if (event->type() == QEvent::FontChange) document_->setDefaultFont(font());
  return QFrame::event(event);
}

void RichTextDisplay::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);  // the frame
  const QRect area = contentsRect();
  QPainter painter(this);
  painter.fillRect(area, palette().brush(QPalette::Base));
  if (!document_->isEmpty()) {
    // An area resized while hidden: the size is chosen again.
    if (area.width() != fittedWidth_ || area.height() != fittedHeight_) FitToArea();
    // The text runs in the width inside the frame, as a text field lays it
    // out, from the area's top left corner.
    const QPoint origin = DocumentOrigin();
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
  const RtfDocument parsed = ReadDocument(rtf);
  FillDocument(document, parsed, LargestHalfPoints(parsed));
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

// The second press of a double click reaches a widget as a double-click
// event instead of a press: it is a mouse-down all the same, so two quick
// clicks in the same place answer two questions.
void RichTextDisplay::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  emit mouseDown(event->button());
}

// Nothing to select or drag.
void RichTextDisplay::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void RichTextDisplay::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
// Nothing to scroll: the wheel belongs to the window around.
void RichTextDisplay::wheelEvent(QWheelEvent* event) { event->ignore(); }
// No copy menu on a right click, which is a mouse-down like any other.
void RichTextDisplay::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

}  // namespace torakuni
