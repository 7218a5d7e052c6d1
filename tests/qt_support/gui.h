// SPDX-License-Identifier: MIT
#pragma once
// Helpers for window tests: act on modal dialogs that a handler opens, record
// the error boxes it shows, and keep settings files inside a temporary folder.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

#include "platform/dialogs.h"

namespace torakuni::testing {

// Runs `action` on the next modal widget that opens (other than `skip`), from
// the event loop of that modal display. Polls every 10 ms for up to 5 s; if
// nothing opens, the action is not run and `fired` stays false.
class ModalWatcher {
 public:
  explicit ModalWatcher(std::function<void(QWidget*)> action, QWidget* skip = nullptr)
      : action_(std::move(action)), skip_(skip) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    clock_.start();
    timer_.start();
  }
  bool fired() const { return fired_; }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != skip_ && modal->isVisible()) {
      timer_.stop();
      fired_ = true;
      action_(modal);
      return;
    }
    if (clock_.elapsed() > 5000) timer_.stop();
  }

  std::function<void(QWidget*)> action_;
  QWidget* skip_;
  QTimer timer_;
  QElapsedTimer clock_;
  bool fired_ = false;
};

// The title and text of an error box.
struct BoxSeen {
  QString title;
  QString text;
  bool seen = false;
};

// While it lives, the program's error boxes are recorded instead of shown:
// the first one in `seen`, as if the learner had read it and pressed "OK".
class NextBoxRecorder {
 public:
  explicit NextBoxRecorder(BoxSeen& seen)
      : previous_(SetErrorBoxDisplay([&seen](QWidget*, const QString& title, const QString& text) {
          if (!seen.seen) seen = {title, text, true};
        })) {}
  ~NextBoxRecorder() { SetErrorBoxDisplay(std::move(previous_)); }
  NextBoxRecorder(const NextBoxRecorder&) = delete;
  NextBoxRecorder& operator=(const NextBoxRecorder&) = delete;

 private:
  ErrorBoxDisplay previous_;
};

// A temporary folder with the path of a settings file inside it.
struct TempSettings {
  QTemporaryDir dir;
  std::string path() const { return (dir.path() + QStringLiteral("/torakuni.ini")).toStdString(); }
  // Writes the settings file; false when it could not be written.
  bool write(const QByteArray& text) const {
    QFile f(QString::fromStdString(path()));
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
  }
};

// The characters that a display shows for a kana text ("\u12365'\u12419"):
// one character per escape; the apostrophe of a combined kana is the first
// escape's fallback and is not shown.
inline QString ShownKana(const std::string& escapes) {
  QString shown;
  std::size_t at = 0;
  while ((at = escapes.find("\\u", at)) != std::string::npos) {
    at += 2;
    char32_t code = 0;
    while (at < escapes.size() && escapes[at] >= '0' && escapes[at] <= '9')
      code = code * 10 + static_cast<char32_t>(escapes[at++] - '0');
    shown += QString::fromUcs4(&code, 1);
  }
  return shown;
}

}  // namespace torakuni::testing
