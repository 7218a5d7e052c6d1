// SPDX-License-Identifier: MIT
// The player's thread on Linux: a PulseAudio (or PipeWire) stream.
#include <fcntl.h>
#include <unistd.h>

#include "sound/clip_player.h"
#include "sound/pulse_library.h"

namespace torakuni::sound {
namespace {

constexpr std::uint32_t kBytesPerSample = 2;
// The server holds up to this much of a sound ahead of playing it: a page of
// kana said one after the other fits whole, so that it is written at once.
constexpr std::uint32_t kHeldSeconds = 8;
// Playing starts as soon as this much is there (10 ms).
constexpr std::uint32_t kStartDivisor = 100;

}  // namespace

// The connection to the server, owned by the player's thread.
struct ClipPlayer::Connection {
  pa_mainloop* mainloop = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
  bool written = false;  // the stream may still hold an earlier sound
};

// A byte on the thread's own wake-up pipe (`mutex_` held). It stays there
// until the thread's loop reads it, whatever the loop is doing now: the
// client library's own wake-up is dropped unless its loop is already polling.
void ClipPlayer::WakeThread() {
  if (wakeWrite_ >= 0) (void)!::write(wakeWrite_, "w", 1);  // a full pipe wakes it as well
}

void ClipPlayer::Run() {
  std::string problem;
  const PulseLibrary* pa = LoadPulseLibrary(problem);
  if (pa == nullptr) {
    SetState(State::Unavailable, problem);
    return;  // Play() only records requests from now on
  }
  Connection connection;
  connection.mainloop = pa->mainloop_new();
  int wake[2] = {-1, -1};
  if (connection.mainloop == nullptr || ::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    if (connection.mainloop != nullptr) pa->mainloop_free(connection.mainloop);
    SetState(State::Unavailable, "le lecteur de son n'a pas pu démarrer");
    return;
  }
  pa_mainloop_api* api = pa->mainloop_get_api(connection.mainloop);
  // Reading the pipe empty is all a wake-up needs: the loop then serves.
  pa_io_event* woken = api->io_new(
      api, wake[0], PA_IO_EVENT_INPUT,
      [](pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void*) {
        char bytes[64];
        while (::read(fd, bytes, sizeof bytes) > 0) {
        }
      },
      nullptr);
  bool quit = false;
  {
    std::lock_guard lock(mutex_);
    pa_ = pa;
    wakeWrite_ = wake[1];
    quit = quit_;  // ended before the pipe was there: nothing woke it
  }
  while (!quit) {
    Serve(connection);
    pa->mainloop_iterate(connection.mainloop, 1, nullptr);  // until something happens
    std::lock_guard lock(mutex_);
    quit = quit_;
  }
  if (connection.stream != nullptr) {
    pa->stream_disconnect(connection.stream);
    pa->stream_unref(connection.stream);
  }
  if (connection.context != nullptr) {
    pa->context_disconnect(connection.context);
    pa->context_unref(connection.context);
  }
  {
    std::lock_guard lock(mutex_);
    wakeWrite_ = -1;
  }
  api->io_free(woken);
  pa->mainloop_free(connection.mainloop);
  ::close(wake[0]);
  ::close(wake[1]);
}

// One pass of the player's thread after each wake-up: follows the
// connection's state and plays the latest request once the stream is ready.
void ClipPlayer::Serve(Connection& c) {
  const PulseLibrary& pa = *pa_;
  auto dropConnection = [&](const std::string& why) {
    if (c.stream != nullptr) pa.stream_unref(c.stream);
    if (c.context != nullptr) {
      pa.context_disconnect(c.context);
      pa.context_unref(c.context);
    }
    c.stream = nullptr;
    c.context = nullptr;
    c.written = false;
    SetState(State::Unavailable, why);
  };

  bool retry = false;
  {
    std::lock_guard lock(mutex_);
    retry = retry_;
    retry_ = false;
  }
  if (c.context == nullptr && (retry || CurrentState() == State::Connecting)) {
    SetState(State::Connecting);
    c.context = pa.context_new(pa.mainloop_get_api(c.mainloop), "Torakuni");
    // No autospawn: the program never starts a sound server of its own.
    if (c.context == nullptr ||
        pa.context_connect(c.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      dropConnection("aucun serveur de son ne répond");
      return;
    }
  }
  if (c.context == nullptr) return;

  const pa_context_state_t contextState = pa.context_get_state(c.context);
  if (contextState == PA_CONTEXT_FAILED || contextState == PA_CONTEXT_TERMINATED) {
    dropConnection(std::string("aucun serveur de son ne répond (") +
                   pa.strerror(pa.context_errno(c.context)) + ")");
    return;
  }
  if (contextState != PA_CONTEXT_READY) return;

  if (c.stream == nullptr) {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, rate_, 1};
    c.stream = pa.stream_new(c.context, "kana", &spec, nullptr);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = rate_ * kBytesPerSample * kHeldSeconds;
    attributes.prebuf = rate_ * kBytesPerSample / kStartDivisor;
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    if (c.stream == nullptr ||
        pa.stream_connect_playback(c.stream, nullptr, &attributes, PA_STREAM_NOFLAGS, nullptr,
                                   nullptr) < 0) {
      dropConnection("le serveur de son refuse le flux");
      return;
    }
  }
  const pa_stream_state_t streamState = pa.stream_get_state(c.stream);
  if (streamState == PA_STREAM_FAILED || streamState == PA_STREAM_TERMINATED) {
    dropConnection("le serveur de son a fermé le flux");
    return;
  }
  if (streamState != PA_STREAM_READY) return;
  if (CurrentState() != State::Ready) SetState(State::Ready);

  std::shared_ptr<const Samples> samples;
  {
    std::lock_guard lock(mutex_);
    if (!hasPending_) return;
    samples = std::move(pending_);
    hasPending_ = false;
  }
  if (c.written) {
    // Drops what the server still holds of the earlier sound.
    if (pa_operation* flush = pa.stream_flush(c.stream, nullptr, nullptr))
      pa.operation_unref(flush);
    c.written = false;
  }
  if (samples == nullptr || samples->empty()) return;
  pa.stream_write(c.stream, samples->data(), samples->size() * kBytesPerSample, nullptr, 0,
                  PA_SEEK_RELATIVE);
  c.written = true;
  std::lock_guard lock(mutex_);
  lastHandOver_ = std::chrono::steady_clock::now();
}

}  // namespace torakuni::sound
