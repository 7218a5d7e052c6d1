// SPDX-License-Identifier: MIT
#pragma once
// Plays short sounds through the desktop's sound server, PulseAudio or
// PipeWire through its PulseAudio interface. No Qt. The server is talked to
// from a thread of the player's own: the caller's thread hands a sound over
// and returns at once, never waiting on the server or the device.
//
// A new sound cuts the one playing short (what the server still holds of it
// is dropped), so a burst of requests never queues more than the last sound.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace torakuni::sound {

struct PulseLibrary;

using Samples = std::vector<std::int16_t>;  // mono, 16-bit

class ClipPlayer {
 public:
  enum class State { NotStarted, Connecting, Ready, Unavailable };

  // Sounds are mono, 16-bit, at `rate` samples per second.
  explicit ClipPlayer(std::uint32_t rate);
  ~ClipPlayer();  // silences the stream and ends the thread
  ClipPlayer(const ClipPlayer&) = delete;
  ClipPlayer& operator=(const ClipPlayer&) = delete;

  // Starts the thread, which loads the client library and connects to the
  // server. Returns at once; does nothing when already started.
  void Start();
  // Plays `samples` from their start, cutting short what is playing; an
  // empty sound silences the stream. Returns at once. While the player is
  // still connecting, the latest request waits for the connection; when the
  // server is gone, the request tries to connect again.
  void Play(std::shared_ptr<const Samples> samples);

  State CurrentState() const;
  // Why the player is unavailable, in French (empty otherwise).
  std::string Problem() const;
  // Waits until the player is ready or unavailable, at most `timeout`; true
  // when ready. For tests and benchmarks: the program never waits.
  bool WaitUntilSettled(std::chrono::milliseconds timeout) const;
  // Time at which the latest sound was handed to the server's connection
  // (written to its socket), if any. For the latency benchmark.
  std::optional<std::chrono::steady_clock::time_point> LastHandOver() const;

 private:
  struct Connection;  // lives on the player's thread only

  void Run();
  void Serve(Connection& connection);
  void SetState(State state, std::string problem = {});
  void WakeThread();

  const std::uint32_t rate_;
  const PulseLibrary* pa_ = nullptr;

  mutable std::mutex mutex_;
  mutable std::condition_variable settled_;
  State state_ = State::NotStarted;
  std::string problem_;
  bool quit_ = false;
  bool retry_ = false;
  std::shared_ptr<const Samples> pending_;  // the latest request not yet served
  bool hasPending_ = false;
  int wakeWrite_ = -1;  // the thread's wake-up pipe, while it runs
  std::optional<std::chrono::steady_clock::time_point> lastHandOver_;
  std::thread thread_;
};

}  // namespace torakuni::sound
