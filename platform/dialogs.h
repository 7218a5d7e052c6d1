#pragma once
// Message boxes and the platform's text-to-integer conversion.

#include <QString>
#include <cstdint>
#include <stdexcept>

class QWidget;

namespace torakuni {

// Routes the core's error boxes to real task-modal Qt boxes.
void InstallErrorBoxes();

// The platform's error message dialog: caption "Erreur", error icon, one "OK".
void ShowErrorDialog(QWidget* parent, const QString& message);

// An information box: the application's name as caption, one "OK".
void ShowInformationDialog(QWidget* parent, const QString& message);

// Raised by StrToInt: "'<text>' n'est pas une valeur entière correcte".
class ConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decimal text with an optional sign to an integer; throws ConvertError.
std::int32_t StrToInt(const QString& text);

}  // namespace torakuni
