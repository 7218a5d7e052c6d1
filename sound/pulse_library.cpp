// SPDX-License-Identifier: MIT
#include "sound/pulse_library.h"

#include <mutex>

#include "core/file_system.h"

namespace torakuni::sound {
namespace {

// Opens the PulseAudio client library at run time and fills a table of its functions, once per
// process. LoadPulseLibrary opens it and has ResolveAll look up the functions by name through
// Resolve, which stores each pointer and reports the name it could not find. The table is handed
// out only when complete; otherwise callers get nullptr and a reason in French.
template <typename Function>
bool Resolve(void* handle, const char* name, Function& function, std::string& missing) {
  function = reinterpret_cast<Function>(files::LibraryFunction(handle, name));
  if (function == nullptr) missing = name;
  return function != nullptr;
}

// The && chain stops at the first function not found, so `missing` names that one and the later
// pointers stay null.
bool ResolveAll(void* handle, PulseLibrary& pa, std::string& missing) {
  return Resolve(handle, "pa_mainloop_new", pa.mainloop_new, missing) &&
         Resolve(handle, "pa_mainloop_get_api", pa.mainloop_get_api, missing) &&
         Resolve(handle, "pa_mainloop_iterate", pa.mainloop_iterate, missing) &&
         Resolve(handle, "pa_mainloop_free", pa.mainloop_free, missing) &&
         Resolve(handle, "pa_context_new", pa.context_new, missing) &&
         Resolve(handle, "pa_context_connect", pa.context_connect, missing) &&
         Resolve(handle, "pa_context_get_state", pa.context_get_state, missing) &&
         Resolve(handle, "pa_context_errno", pa.context_errno, missing) &&
         Resolve(handle, "pa_context_disconnect", pa.context_disconnect, missing) &&
         Resolve(handle, "pa_context_unref", pa.context_unref, missing) &&
         Resolve(handle, "pa_stream_new", pa.stream_new, missing) &&
         Resolve(handle, "pa_stream_connect_playback", pa.stream_connect_playback, missing) &&
         Resolve(handle, "pa_stream_get_state", pa.stream_get_state, missing) &&
         Resolve(handle, "pa_stream_flush", pa.stream_flush, missing) &&
         Resolve(handle, "pa_stream_write", pa.stream_write, missing) &&
         Resolve(handle, "pa_stream_disconnect", pa.stream_disconnect, missing) &&
         Resolve(handle, "pa_stream_unref", pa.stream_unref, missing) &&
         Resolve(handle, "pa_operation_unref", pa.operation_unref, missing) &&
         Resolve(handle, "pa_strerror", pa.strerror, missing);
}

}  // namespace

// The first caller does the loading while others arriving meanwhile wait in call_once; after that,
// each call just copies the stored outcome. The pointer returned is to a static table, which
// callers share and do not free.
const PulseLibrary* LoadPulseLibrary(std::string& problem) {
  static std::once_flag once;
  static PulseLibrary library;
  static const PulseLibrary* loaded = nullptr;
  static std::string loadProblem;
  std::call_once(once, [] {
    // Kept loaded until the program ends: its threads may still be winding down.
    std::string error;
    void* handle = files::OpenLibrary("libpulse.so.0", error);
    if (handle == nullptr) {
      loadProblem =
          "la bibliothèque du serveur de son (libpulse.so.0, paquet libpulse0) est absente";
      if (!error.empty()) loadProblem += " : " + error;
      // A plain return still counts as done for call_once, so a failure is kept and the library is
      // not tried again in this run.
      return;
    }
    std::string missing;
    if (!ResolveAll(handle, library, missing)) {
      loadProblem = "la bibliothèque du serveur de son (libpulse.so.0) n'a pas " + missing;
      return;
    }
    // Set last, so a table left half filled by a failed lookup is never returned.
    loaded = &library;
  });
  // On success this is empty and clears whatever the caller's string held.
  problem = loadProblem;
  return loaded;
}

}  // namespace torakuni::sound
