// SPDX-License-Identifier: MIT
#pragma once
// The PulseAudio client library (libpulse.so.0, which PipeWire serves too
// through pipewire-pulse), opened with dlopen at the first use: the program
// neither links against it nor pays for loading it at start-up.

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

#include <string>

namespace torakuni::sound {

struct PulseLibrary {
  decltype(&pa_mainloop_new) mainloop_new = nullptr;
  decltype(&pa_mainloop_get_api) mainloop_get_api = nullptr;
  decltype(&pa_mainloop_iterate) mainloop_iterate = nullptr;
  decltype(&pa_mainloop_free) mainloop_free = nullptr;
  decltype(&pa_context_new) context_new = nullptr;
  decltype(&pa_context_connect) context_connect = nullptr;
  decltype(&pa_context_get_state) context_get_state = nullptr;
  decltype(&pa_context_errno) context_errno = nullptr;
  decltype(&pa_context_disconnect) context_disconnect = nullptr;
  decltype(&pa_context_unref) context_unref = nullptr;
  decltype(&pa_stream_new) stream_new = nullptr;
  decltype(&pa_stream_connect_playback) stream_connect_playback = nullptr;
  decltype(&pa_stream_get_state) stream_get_state = nullptr;
  decltype(&pa_stream_flush) stream_flush = nullptr;
  decltype(&pa_stream_write) stream_write = nullptr;
  decltype(&pa_stream_disconnect) stream_disconnect = nullptr;
  decltype(&pa_stream_unref) stream_unref = nullptr;
  decltype(&pa_operation_unref) operation_unref = nullptr;
  decltype(&pa_strerror) strerror = nullptr;
};

// The library's functions, loaded once for the whole program; nullptr when
// it cannot be loaded, with the reason in `problem`. Safe from any thread.
const PulseLibrary* LoadPulseLibrary(std::string& problem);

}  // namespace torakuni::sound
