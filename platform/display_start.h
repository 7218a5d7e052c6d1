// SPDX-License-Identifier: MIT
#pragma once
// Guards the making of the application object: when Qt cannot open a display
// (no DISPLAY, an X server that does not answer, no usable platform plugin), the
// program says so in one French line on standard error and ends with status 1,
// instead of Qt's own messages and an abort. Qt's messages given meanwhile are
// held back and passed on as usual once the display is open.

namespace torakuni {

class DisplayStartGuard {
 public:
  DisplayStartGuard();
  // Passes the held messages on and gives Qt's message handling back, once.
  void Release();
  ~DisplayStartGuard() { Release(); }
  DisplayStartGuard(const DisplayStartGuard&) = delete;
  DisplayStartGuard& operator=(const DisplayStartGuard&) = delete;

 private:
  bool released_ = false;
};

}  // namespace torakuni
