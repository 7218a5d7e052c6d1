// SPDX-License-Identifier: MIT
#pragma once
// The keyboard rules every window of the program follows:
// - the focus stays where the learner put it: when a handler disables or
//   hides the focused control, the focus does not jump to the next button;
//   the window holds it meanwhile (so Enter goes to the default button), and
//   the control gets it back as soon as it is usable again;
// - an accelerator (Alt + the underlined letter) clicks the first usable
//   button that carries it, in the order in which the window creates its
//   controls, at once and without moving the focus (a check box or a radio
//   button takes the focus and is clicked). Two buttons sharing a letter no
//   longer just pass the focus between them;
// - the arrow keys on a radio button go to the previous or next usable radio
//   button of its set (same parent), round the set, and tick it; Tab and
//   Shift+Tab enter a set on its ticked radio button and leave the set in one
//   step.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QKeySequence;

namespace torakuni {

// A step on a grid for an arrow key: rows down for Down (-1 for Up), columns
// right for Right (-1 for Left); nothing for any other key.
struct GridStep {
  int rows = 0;
  int cols = 0;
};
std::optional<GridStep> ArrowStep(int key);

class KeyboardRules : public QObject {
  Q_OBJECT
 public:
  explicit KeyboardRules(QWidget* window);

  // Called when Qt is about to hand the focus on because the focused control
  // became unusable: the window holds the focus instead, and true is returned.
  // False for every other move (Tab, a click, the program's own choice).
  bool HoldForcedFocus();

  // The control that the window holds the focus for, or nullptr.
  QWidget* FocusHeldFor() const { return held_; }

  // The first usable button of the window carrying the accelerator `key`, in
  // the window's control order; nullptr when none is usable.
  QAbstractButton* AcceleratorTarget(const QKeySequence& key) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Usable(const QWidget* widget) const;
  void Remember(QWidget* control);  // the control to give the focus back to
  void Hold(QWidget* control);      // remembers it, and the window takes the focus
  void GiveBackIfUsable();
  bool RunAccelerator(QAbstractButton* receiver, const QKeySequence& key);
  bool MoveInRadioSet(QWidget* radio, int key);
  void TabIntoRadioSet(QWidget* widget, Qt::FocusReason reason);
  void RestoreTabStopsOfOtherSets(const QWidget* focused);

  QWidget* window_;
  QPointer<QWidget> held_;
  QPointer<QWidget> lastFocused_;  // the widget that lost the focus last
  bool tabbing_ = false;           // TabIntoRadioSet is moving the focus
};

// A window class (QWidget or QDialog) with the rules above.
template <class Base>
class KeyboardWindow : public Base {
 public:
  using Base::Base;

  const KeyboardRules& Keyboard() const { return rules_; }

 protected:
  // Qt calls this on the window when a focused control is disabled or hidden
  // (and for Tab); only the first case is held.
  bool focusNextPrevChild(bool next) override {
    if (rules_.HoldForcedFocus()) return true;
    return Base::focusNextPrevChild(next);
  }

 private:
  KeyboardRules rules_{this};
};

}  // namespace torakuni
