// SPDX-License-Identifier: MIT
#pragma once
// Whether a Windows test program runs under Wine rather than Windows, for the
// few cases where Wine is measured to behave otherwise (each says how).

#include "tests/support/windows_api.h"

namespace torakuni::testing {

inline bool UnderWine() {
#ifdef _WIN32
  // Wine's ntdll has a function of its own that Windows's lacks.
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

}  // namespace torakuni::testing
