// SPDX-License-Identifier: MIT
#include "platform/keyboard.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcutEvent>

namespace torakuni {

KeyboardRules::KeyboardRules(QWidget* window) : window_(window) {
  // Accelerators, focus changes, arrow keys and hidden controls are seen
  // wherever they arrive in the window; every other event passes untouched.
  QCoreApplication::instance()->installEventFilter(this);
}

bool KeyboardRules::Usable(const QWidget* widget) const {
  return widget != nullptr && widget->isEnabled() && widget->isVisibleTo(window_);
}

bool KeyboardRules::HoldForcedFocus() {
  QWidget* focused = window_->focusWidget();
  if (focused == nullptr || focused == window_ || Usable(focused)) return false;
  Hold(focused);
  return true;
}

void KeyboardRules::Remember(QWidget* control) {
  if (held_ == control) return;
  if (held_ != nullptr) held_->removeEventFilter(this);
  held_ = control;
  held_->installEventFilter(this);
}

void KeyboardRules::Hold(QWidget* control) {
  Remember(control);
  // The window itself takes the keys meanwhile: Enter reaches its default
  // button, Tab starts from the top of the tab order.
  window_->setFocus(Qt::OtherFocusReason);
}

void KeyboardRules::GiveBackIfUsable() {
  if (held_ == nullptr || !Usable(held_)) return;
  QWidget* control = held_;
  held_->removeEventFilter(this);
  held_ = nullptr;
  // Only while the window still holds the focus for it (or nothing has it):
  // a focus given elsewhere in the meantime, by the learner or the program,
  // stays.
  QWidget* focused = window_->focusWidget();
  if (focused == window_ || focused == nullptr) control->setFocus(Qt::OtherFocusReason);
}

QAbstractButton* KeyboardRules::AcceleratorTarget(const QKeySequence& key) const {
  // Depth first, in creation order: the order of the window's form description.
  for (QAbstractButton* button : window_->findChildren<QAbstractButton*>()) {
    if (Usable(button) && QKeySequence::mnemonic(button->text()) == key) return button;
  }
  return nullptr;
}

bool KeyboardRules::RunAccelerator(QAbstractButton* receiver, const QKeySequence& key) {
  if (receiver->window() != window_) return false;
  QAbstractButton* target = AcceleratorTarget(key);
  if (target == nullptr) return true;  // none usable: the key does nothing
  if (qobject_cast<QPushButton*>(target) == nullptr) target->setFocus(Qt::ShortcutFocusReason);
  target->click();
  return true;
}

namespace {

// The usable radio buttons of the set that `radio` belongs to, in creation order.
QList<QRadioButton*> RadioSet(const QRadioButton* radio, const QWidget* window) {
  QList<QRadioButton*> set;
  for (QRadioButton* other :
       radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) {
    if (other->autoExclusive() && other->isEnabled() && other->isVisibleTo(window)) {
      set.append(other);
    }
  }
  return set;
}

}  // namespace

void KeyboardRules::TabIntoRadioSet(QWidget* widget, Qt::FocusReason reason) {
  auto* radio = qobject_cast<QRadioButton*>(widget);
  if (radio == nullptr || !radio->autoExclusive() || radio->window() != window_) return;
  const QList<QRadioButton*> set = RadioSet(radio, window_);
  const bool forward = reason == Qt::TabFocusReason;
  tabbing_ = true;
  if (set.contains(qobject_cast<QRadioButton*>(lastFocused_.data()))) {
    // Tab from inside the set: on to the first control past it.
    for (QWidget* next = forward ? radio->nextInFocusChain() : radio->previousInFocusChain();
         next != radio; next = forward ? next->nextInFocusChain() : next->previousInFocusChain()) {
      const bool inSet = set.contains(qobject_cast<QRadioButton*>(next));
      if (!inSet && next != window_ && (next->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
          Usable(next)) {
        next->setFocus(reason);
        break;
      }
    }
  } else if (!radio->isChecked()) {
    // Into the set: on its ticked radio button, when it has one.
    for (QRadioButton* other : set) {
      if (other->isChecked()) {
        other->setFocus(reason);
        break;
      }
    }
  }
  tabbing_ = false;
}

// Qt takes every auto-exclusive radio button under a focused radio's parent,
// those of a set nested in a child panel included, for one set: when one of
// them takes the focus, all the others lose their Tab stop, so the timed
// exam's level inside the mode group could no longer be reached with Tab.
// Before Tab moves on, the ticked radio of every set but the focused one's
// gets its Tab stop back.
void KeyboardRules::RestoreTabStopsOfOtherSets(const QWidget* focused) {
  const QWidget* ownSet =
      qobject_cast<const QRadioButton*>(focused) != nullptr ? focused->parentWidget() : nullptr;
  for (QRadioButton* radio : window_->findChildren<QRadioButton*>()) {
    const Qt::FocusPolicy policy = radio->focusPolicy();
    if (!radio->autoExclusive() || radio->group() != nullptr || !radio->isChecked() ||
        radio->parentWidget() == ownSet || (policy & Qt::TabFocus) != 0 ||
        (policy & Qt::ClickFocus) == 0) {
      continue;
    }
    radio->setFocusPolicy(static_cast<Qt::FocusPolicy>(policy | Qt::TabFocus));
  }
}

bool KeyboardRules::MoveInRadioSet(QWidget* widget, int key) {
  auto* radio = qobject_cast<QRadioButton*>(widget);
  if (radio == nullptr || !radio->autoExclusive() || radio->window() != window_) return false;
  int step = 0;
  if (key == Qt::Key_Down || key == Qt::Key_Right) step = 1;
  if (key == Qt::Key_Up || key == Qt::Key_Left) step = -1;
  if (step == 0) return false;
  QList<QRadioButton*> set = RadioSet(radio, window_);
  if (!set.contains(radio)) return false;
  const qsizetype count = set.size();
  const qsizetype next = (set.indexOf(radio) + step + count) % count;
  QRadioButton* target = set[next];
  if (target != radio) {
    target->setFocus(Qt::OtherFocusReason);
    target->click();
  }
  return true;
}

bool KeyboardRules::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::FocusOut: {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget == nullptr) break;
      if (!tabbing_) lastFocused_ = widget;
      // Disabling a group clears the focus of the control inside it instead
      // of moving it: the control gets it back with its group.
      if (widget->window() == window_ && widget != window_ && !Usable(widget) &&
          static_cast<QFocusEvent*>(event)->reason() == Qt::OtherFocusReason) {
        Remember(widget);
      }
      break;
    }
    case QEvent::FocusIn: {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (!tabbing_ && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
        TabIntoRadioSet(qobject_cast<QWidget*>(watched), reason);
      }
      break;
    }
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && watched->isWidgetType() &&
          static_cast<QWidget*>(watched)->window() == window_) {
        RestoreTabStopsOfOtherSets(static_cast<QWidget*>(watched));
      }
      if (key->modifiers() == Qt::NoModifier &&
          MoveInRadioSet(qobject_cast<QWidget*>(watched), key->key())) {
        return true;
      }
      break;
    }
    case QEvent::Shortcut:
      if (auto* button = qobject_cast<QAbstractButton*>(watched)) {
        return RunAccelerator(button, static_cast<QShortcutEvent*>(event)->key());
      }
      break;
    case QEvent::HideToParent: {
      // Hiding the focused control of a window that is not active moves
      // nothing at once; Qt would pick another control on activation.
      auto* widget = qobject_cast<QWidget*>(watched);
      QWidget* focused = window_->focusWidget();
      if (widget != nullptr && focused != nullptr && focused != window_ &&
          (widget == focused || widget->isAncestorOf(focused)) && !Usable(focused)) {
        Hold(focused);
      }
      break;
    }
    case QEvent::EnabledChange:
    case QEvent::ShowToParent:
    case QEvent::Show:
      if (watched == held_) GiveBackIfUsable();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

std::optional<GridStep> ArrowStep(int key) {
  switch (key) {
    case Qt::Key_Up:
      return GridStep{-1, 0};
    case Qt::Key_Down:
      return GridStep{1, 0};
    case Qt::Key_Left:
      return GridStep{0, -1};
    case Qt::Key_Right:
      return GridStep{0, 1};
    default:
      return std::nullopt;
  }
}

}  // namespace torakuni
