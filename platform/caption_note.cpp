// SPDX-License-Identifier: MIT
#include "platform/caption_note.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QPalette>
#include <algorithm>

namespace torakuni {

namespace {

// Where the group's caption starts, and the room left after it.
constexpr int kCaptionLeft = 8;
constexpr int kGap = 8;

}  // namespace

CaptionNote::CaptionNote(QGroupBox* group, const QString& objectName)
    : QLabel(group), group_(group) {
  setObjectName(objectName);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Over the frame's top line, which it interrupts as the caption does.
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  setForegroundRole(QPalette::Link);
  hide();
}

void CaptionNote::Say(const QString& text) {
  if (text.isEmpty()) {
    hide();
    return;
  }
  const QFontMetrics metrics(group_->font());
  const int left = kCaptionLeft + metrics.horizontalAdvance(group_->title()) + kGap;
  const int room = std::max(0, group_->width() - kCaptionLeft - left);
  setText(fontMetrics().elidedText(text, Qt::ElideRight, room));
  setToolTip(text == this->text() ? QString() : text);
  setGeometry(left, 0, std::min(fontMetrics().horizontalAdvance(this->text()) + 2, room),
              metrics.height());
  show();
}

}  // namespace torakuni
