// SPDX-License-Identifier: MIT
#pragma once
// Message boxes and the platform's text-to-integer conversion.

#include <QString>
#include <cstdint>
#include <functional>
#include <stdexcept>

class QWidget;

namespace torakuni {

// Routes the core's error boxes to real task-modal Qt boxes.
void InstallErrorBoxes();

// The platform's error message dialog: caption "Erreur", error icon, one "OK".
void ShowErrorDialog(QWidget* parent, const QString& message);

// An information box: the application's name as caption, one "OK".
void ShowInformationDialog(QWidget* parent, const QString& message);

// What every error box of the program (ShowErrorDialog and the core's boxes)
// goes through. Empty: a real modal box, returning once it is dismissed. Tests
// put a recorder there instead of waiting for a box to open.
using ErrorBoxDisplay =
    std::function<void(QWidget* parent, const QString& caption, const QString& message)>;
// Installs the display of error boxes; returns the previous one.
ErrorBoxDisplay SetErrorBoxDisplay(ErrorBoxDisplay display);

// A warning that takes nothing away from the window it is about: warning
// icon, one "OK", not modal, and shown without taking the keyboard focus, so
// that no line typed for a quiz ends up in it. Closes itself when dismissed.
void ShowWarningNotice(QWidget* parent, const QString& caption, const QString& message);
// What ShowWarningNotice goes through; empty: the real box. Tests put a
// recorder there. Returns the previous one.
ErrorBoxDisplay SetWarningNoticeDisplay(ErrorBoxDisplay display);

// Raised by StrToInt: "'<text>' n'est pas une valeur entière correcte".
class ConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decimal text with an optional sign to an integer; throws ConvertError.
std::int32_t StrToInt(const QString& text);

}  // namespace torakuni
