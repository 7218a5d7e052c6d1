// SPDX-License-Identifier: MIT
#include "platform/group_frame.h"

#include <QApplication>
#include <QGroupBox>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionGroupBox>
#include <algorithm>

namespace torakuni {

namespace {

// Where the caption starts, from the group's left edge.
constexpr int kCaptionLeft = 8;

// Draws group boxes without a check box as an etched rectangle whose top line the caption
// interrupts. DrawGroupFramesThroughCaption sets one shared proxy style on the group boxes it
// finds at that moment, so it must run after they are created. Qt then calls drawComplexControl at
// each repaint, and anything else goes on to the wrapped style.
class GroupFrameStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override {
    const auto* group = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || group == nullptr ||
        (group->subControls & SC_GroupBoxCheckBox) != 0) {
      QProxyStyle::drawComplexControl(control, option, painter, widget);
      return;
    }
    painter->save();
    const QFontMetrics& metrics = group->fontMetrics;
    const QPalette& palette = group->palette;
    // An etched frame: a dark line with a light one just inside and below it.
    const QRect frame = group->rect.adjusted(0, metrics.height() / 2 - 1, -1, -1);
    // The light line goes first so that the dark one wins where they cross. In a 100 by 50 group
    // at the origin with a 16-pixel font, light runs from (1, 8) to (99, 49) and dark from (0, 7)
    // to (98, 48).
    painter->setPen(palette.color(QPalette::Light));
    painter->drawRect(frame.adjusted(1, 1, 0, 0));
    painter->setPen(palette.color(QPalette::Mid));
    painter->drawRect(frame.adjusted(0, 0, -1, -1));

    if (!group->text.isEmpty()) {
      QRect caption =
          metrics.boundingRect(QRect(kCaptionLeft, 0, group->rect.width(), metrics.height()),
                               Qt::TextShowMnemonic | Qt::AlignLeft | Qt::AlignTop, group->text);
      caption.setTop(0);
      caption.setHeight(metrics.height());
      caption.setRight(std::min(caption.right(), group->rect.right() - kCaptionLeft));
      // Erases the frame line behind the caption, so it must follow both rectangles.
      painter->fillRect(caption, palette.brush(QPalette::Window));
      int flags = Qt::TextShowMnemonic | Qt::AlignLeft | Qt::AlignTop;
      if (!proxy()->styleHint(SH_UnderlineShortcut, option, widget)) flags |= Qt::TextHideMnemonic;
      proxy()->drawItemText(painter, caption, flags, palette, (group->state & State_Enabled) != 0,
                            group->text, QPalette::WindowText);
    }
    painter->restore();
  }
};

QStyle* SharedStyle() {
  // One style for all group boxes, living as long as the application.
  static QPointer<GroupFrameStyle> style;
  // A widget does not own the style set on it, hence the application as parent; the QPointer turns
  // null once the style is deleted.
  if (style == nullptr) {
    style = new GroupFrameStyle();
    style->setParent(QApplication::instance());
  }
  return style;
}

}  // namespace

void DrawGroupFramesThroughCaption(QWidget* window) {
  for (QGroupBox* group : window->findChildren<QGroupBox*>()) group->setStyle(SharedStyle());
}

}  // namespace torakuni
