// SPDX-License-Identifier: MIT
#include "forms/chart_part.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <optional>

#include "core/contrast.h"
#include "platform/keyboard.h"

namespace torakuni {

namespace {

// Gives the charts their shared behaviour: a current item moved by keys and mouse, tooltips, an
// accessible description and palette colours. A derived chart stores its figures and then calls
// Reset, which drops the old layout through Relayout, picks the current item and tells it. Key and
// mouse presses ask the chart's own Step or ItemAt for an index and pass it to SetCurrent. A
// chart's painting starts with PaintBase and goes on to its items only when that returns true.
Rgb ToRgb(const QColor& colour) {
  return Rgb{static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
             static_cast<std::uint8_t>(colour.blue())};
}
QColor ToColor(Rgb rgb) { return QColor(rgb.r, rgb.g, rgb.b); }

constexpr double kEmptyMargin = 8;

}  // namespace

ChartText PlacedText(const QString& text, const QFont& font, const QRectF& area, int flags) {
  const QRectF box = QFontMetricsF(font).boundingRect(area, flags, text);
  return ChartText{text, box, font, flags};
}

int StepAlong(int index, int key, int count) {
  // std::clamp needs an upper bound not below the lower one, so an empty line has to leave before
  // count - 1 becomes -1.
  if (count <= 0) return index;
  if (key == Qt::Key_Home) return 0;
  if (key == Qt::Key_End) return count - 1;
  const std::optional<GridStep> step = ArrowStep(key);
  if (!step) return index;
  return std::clamp(index + step->rows + step->cols, 0, count - 1);
}

QColor Blend(const QColor& base, const QColor& tint, double share) {
  // The 0.5 turns the cast's truncation into rounding, which works because channels are not
  // negative: 255 towards 0 by 0.09 gives 232.55, stored as 232.
  const auto mix = [share](int a, int b) { return static_cast<int>(a + (b - a) * share + 0.5); };
  return QColor(mix(base.red(), tint.red()), mix(base.green(), tint.green()),
                mix(base.blue(), tint.blue()));
}

ChartPart::ChartPart(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(title_);
  setMouseTracking(false);
}

void ChartPart::SetEmptyText(const QString& text) {
  emptyText_ = text;
  update();
}

std::vector<ChartText> ChartPart::Texts() const {
  if (Count() > 0) return ItemTexts();
  if (emptyText_.isEmpty()) return {};
  return {PlacedText(emptyText_, font(),
                     QRectF(rect()).adjusted(kEmptyMargin, kEmptyMargin, -kEmptyMargin,
                                             -kEmptyMargin),
                     Qt::AlignCenter | Qt::TextWordWrap)};
}

// Tells the item even when its index stays the same, because the figures behind it may differ;
// SetCurrent would return early. Relayout comes first so that nothing reads a layout made from the
// old figures.
void ChartPart::Reset() {
  Relayout();
  current_ = Count() > 0 ? DefaultItem() : -1;
  Tell();
  update();
}

void ChartPart::SetCurrent(int index) {
  // Turns away ItemAt's -1 as well as a repeat of the current index, which would be announced
  // twice.
  if (index < 0 || index >= Count() || index == current_) return;
  current_ = index;
  Tell();
  update();
}

void ChartPart::Tell() {
  const QString item = current_ >= 0 ? ItemText(current_) : emptyText_;
  // The name stays the part's; the description is the current item, and a
  // change of it is sent to assistive technologies as an event.
  setAccessibleDescription(item);
  // A part without the focus updates its description silently; focusInEvent calls Tell again, so
  // the item is announced on arrival.
  if (hasFocus()) {
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
  }
}

bool ChartPart::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int index = ItemAt(help->pos());
    if (index >= 0) {
      QToolTip::showText(help->globalPos(), ItemText(index), this);
    } else {
      QToolTip::hideText();
      // Ignoring the event tells Qt that no tooltip was shown at this point.
      event->ignore();
    }
    return true;
  }
  return QWidget::event(event);
}

void ChartPart::resizeEvent(QResizeEvent* event) {
  Relayout();
  QWidget::resizeEvent(event);
}

void ChartPart::changeEvent(QEvent* event) {
  // A layout holds fonts and measured boxes but no colours, so a palette change leaves it valid.
  if (event->type() == QEvent::FontChange) Relayout();
  QWidget::changeEvent(event);
}

void ChartPart::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
      if (current_ >= 0) SetCurrent(Step(current_, event->key()));
      // Accepted even when the item does not move, so that an arrow pressed at either end does not
      // pass on to the parent widget.
      event->accept();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void ChartPart::mousePressEvent(QMouseEvent* event) {
  // Focus is taken before SetCurrent, whose Tell sends its event only when the part has it.
  setFocus(Qt::MouseFocusReason);
  const int index = ItemAt(event->position());
  if (index >= 0) SetCurrent(index);
}

void ChartPart::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  Tell();
  update();
}

void ChartPart::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

bool ChartPart::PaintBase(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  if (Count() > 0) return true;
  PaintTexts(painter, Texts());
  if (hasFocus()) PaintFocus(painter, QRectF(rect()).adjusted(1, 1, -1, -1));
  return false;
}

void ChartPart::PaintTexts(QPainter& painter, const std::vector<ChartText>& texts) const {
  painter.save();
  painter.setPen(Ink());
  for (const ChartText& text : texts) {
    painter.setFont(text.font);
    painter.drawText(text.box, text.flags, text.text);
  }
  painter.restore();
}

void ChartPart::PaintFocus(QPainter& painter, const QRectF& item) {
  painter.save();
  QPen pen(Accent(kGraphicContrast), 2);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // Grown by 1.5, the 2 pixel pen's inner edge runs half a pixel outside the item and does not
  // cover it.
  painter.drawRect(item.adjusted(-1.5, -1.5, 1.5, 1.5));
  painter.restore();
}

QColor ChartPart::Ink() const {
  const QColor base = palette().color(QPalette::Base);
  return ToColor(
      ContrastingOn(ToRgb(palette().color(QPalette::Text)), ToRgb(base), kReadableContrast));
}

QColor ChartPart::Faint(double share) const {
  return Blend(palette().color(QPalette::Base), palette().color(QPalette::Text), share);
}

QColor ChartPart::Accent(double ratio) const {
  return ToColor(ContrastingOn(ToRgb(palette().color(QPalette::Highlight)),
                               ToRgb(palette().color(QPalette::Base)), ratio));
}

// A font set in pixels reports -1 as its own point size; QFontInfo gives the size of the font
// really used.
double ChartPart::PointSize() const { return QFontInfo(font()).pointSizeF(); }

QFont ChartPart::Scaled(double share, bool bold) const {
  QFont scaled = font();
  scaled.setPointSizeF(std::max(6.0, PointSize() * share));
  scaled.setBold(bold);
  return scaled;
}

}  // namespace torakuni
