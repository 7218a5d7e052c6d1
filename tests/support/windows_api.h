// SPDX-License-Identifier: MIT
#pragma once
// The Windows API for the test support and the tests that call it: windows.h
// without its min and max macros (which break std::min) nor its rarely used
// parts. Nothing on other systems.

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif
