// SPDX-License-Identifier: MIT
#include "platform/dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <limits>

#include "core/file_routines.h"

namespace torakuni {

namespace {

// Shows the program's message boxes and turns typed text into an integer. Error boxes, whether
// they come from ShowErrorDialog or from the handler that InstallErrorBoxes sets, end in
// ShowErrorBoxNow, which hands them to an installed display or else blocks in a modal box. Warning
// notices have a display of their own and return while the notice is still open. Information boxes
// go straight to a real box.
const QString kOk = QStringLiteral("OK");

// Made at the first call, so a display can be installed whatever the order in which globals are
// built.
ErrorBoxDisplay& InstalledDisplay() {
  static ErrorBoxDisplay display;
  return display;
}

ErrorBoxDisplay& InstalledNoticeDisplay() {
  static ErrorBoxDisplay display;
  return display;
}

// Puts a notice below its window (above when there is no room below), so
// that it hides nothing of it; centred on the window when neither fits.
void PlaceBeside(QWidget* notice, QWidget* parent) {
  if (parent == nullptr) return;
  constexpr int kGap = 8;
  // Not shown yet, the notice has no settled size, and both placements below are computed from it.
  notice->adjustSize();
  const QRect frame = parent->window()->frameGeometry();
  const QScreen* screen = parent->window()->screen();
  const QRect room = screen != nullptr ? screen->availableGeometry() : QRect();
  const QSize size = notice->frameGeometry().size();
  // std::clamp needs an upper bound no lower than the lower one: the max ensures it for a notice
  // wider than the screen, which then starts at the left edge.
  const int left = std::clamp(frame.center().x() - size.width() / 2, room.left(),
                              std::max(room.left(), room.right() - size.width()));
  // With a screen ending at 1079 and a notice 150 high, a frame ending at 900 leaves room below
  // (1058); one ending at 950 does not (1108).
  if (frame.bottom() + kGap + size.height() <= room.bottom()) {
    notice->move(left, frame.bottom() + kGap);
  } else if (frame.top() - kGap - size.height() >= room.top()) {
    notice->move(left, frame.top() - kGap - size.height());
  }
}

// An error box with one "OK" button, modal to the whole application.
void ShowErrorBoxNow(QWidget* parent, const QString& caption, const QString& message) {
  if (const ErrorBoxDisplay& display = InstalledDisplay()) {
    display(parent, caption, message);
    return;
  }
  QMessageBox box(QMessageBox::Critical, caption, message, QMessageBox::Ok, parent);
  box.setWindowModality(Qt::ApplicationModal);
  box.button(QMessageBox::Ok)->setText(kOk);
  box.exec();
}

}  // namespace

void InstallErrorBoxes() {
  SetErrorBoxHandler([](const std::string& caption, const std::string& message) {
    ShowErrorBoxNow(QApplication::activeWindow(), QString::fromStdString(caption),
                    QString::fromStdString(message));
  });
}

void ShowErrorDialog(QWidget* parent, const QString& message) {
  ShowErrorBoxNow(parent, QStringLiteral("Erreur"), message);
}

void ShowInformationDialog(QWidget* parent, const QString& message) {
  QMessageBox box(QMessageBox::Information, QApplication::applicationName(), message,
                  QMessageBox::Ok, parent);
  box.setWindowModality(Qt::ApplicationModal);
  box.button(QMessageBox::Ok)->setText(kOk);
  box.exec();
}

void ShowWarningNotice(QWidget* parent, const QString& caption, const QString& message) {
  if (const ErrorBoxDisplay& display = InstalledNoticeDisplay()) {
    display(parent, caption, message);
    return;
  }
  // On the heap because it outlives this call; WA_DeleteOnClose frees it once dismissed.
  auto* box = new QMessageBox(QMessageBox::Warning, caption, message, QMessageBox::Ok, parent);
  box->setObjectName(QStringLiteral("WarningNotice"));
  box->setWindowModality(Qt::NonModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setAttribute(Qt::WA_ShowWithoutActivating);
  box->button(QMessageBox::Ok)->setText(kOk);
  PlaceBeside(box, parent);
  box->show();
}

ErrorBoxDisplay SetWarningNoticeDisplay(ErrorBoxDisplay display) {
  // A moved-from std::function has no specified content, so the slot is assigned again at once.
  ErrorBoxDisplay previous = std::move(InstalledNoticeDisplay());
  InstalledNoticeDisplay() = std::move(display);
  return previous;
}

ErrorBoxDisplay SetErrorBoxDisplay(ErrorBoxDisplay display) {
  ErrorBoxDisplay previous = std::move(InstalledDisplay());
  InstalledDisplay() = std::move(display);
  return previous;
}

// Only ASCII digits may follow the sign: a space, an empty text or a lone sign throws.
std::int32_t StrToInt(const QString& text) {
  const auto fail = [&text]() -> ConvertError {
    const QString message =
        QLatin1Char('\'') + text + QStringLiteral("' n'est pas une valeur entière correcte");
    return ConvertError(message.toStdString());
  };

  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  if (i == text.size()) throw fail();

  // Accumulated as a negative number, which reaches the int32 minimum too.
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') throw fail();
    value = value * 10 - (c - u'0');
    // Tested after each digit, so the 64-bit value cannot overflow however long the text is.
    if (value < kMin) throw fail();
  }
  if (!negative) {
    value = -value;
    // "2147483648" passes the test above as -2147483648 and is refused here; with a minus sign it
    // is returned.
    if (value > kMax) throw fail();
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace torakuni
