// SPDX-License-Identifier: MIT
#include "platform/display_start.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/command_line.h"

namespace torakuni {

namespace {

// Stores Qt's messages while the application object is being made. The guard's constructor
// installs HoldOrEnd, which keeps ordinary messages and ends the process at a fatal one; Release
// restores the former handler and replays the kept messages in order through PassOn. Qt's handler
// is a plain function, so this state is file-wide and serves one guard at a time.
struct HeldMessage {
  QtMsgType type;
  const char* category;  // Qt's categories are names with static storage
  QString text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage> held;

void PassOn(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (previousHandler != nullptr) {
    previousHandler(type, context, text);
  } else {
    std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, text).toLocal8Bit().constData());
  }
}

void HoldOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    held.push_back({type, context.category, text});
    return;
  }
  // Qt found no display it could use: it would abort right after this.
  const std::string line = NoDisplayMessage(qgetenv("DISPLAY").toStdString());
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  // Skips destructors and exit handlers, which would otherwise run with the application half made.
  std::_Exit(EXIT_FAILURE);
}

}  // namespace

DisplayStartGuard::DisplayStartGuard() { previousHandler = qInstallMessageHandler(HoldOrEnd); }

void DisplayStartGuard::Release() {
  if (released_) return;
  released_ = true;
  // Restored before the replay, so a message raised meanwhile is not added to the vector being
  // walked.
  qInstallMessageHandler(previousHandler);
  for (const HeldMessage& message : held) {
    const QMessageLogContext context(nullptr, 0, nullptr, message.category);
    PassOn(message.type, context, message.text);
  }
  held.clear();
}

}  // namespace torakuni
