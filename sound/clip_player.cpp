// SPDX-License-Identifier: MIT
// The player's side shared by every system: requests, state, waiting. The
// thread that talks to the system's sound service is in
// clip_player_pulse.cpp (PulseAudio) or clip_player_win32.cpp (Windows).
#include "sound/clip_player.h"

namespace torakuni::sound {

ClipPlayer::ClipPlayer(std::uint32_t rate) : rate_(rate) {}

ClipPlayer::~ClipPlayer() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
    WakeThread();
  }
  if (thread_.joinable()) thread_.join();
}

void ClipPlayer::Start() {
  std::lock_guard lock(mutex_);
  if (state_ != State::NotStarted) return;
  state_ = State::Connecting;
  thread_ = std::thread([this] { Run(); });
}

void ClipPlayer::Play(std::shared_ptr<const Samples> samples) {
  std::lock_guard lock(mutex_);
  pending_ = std::move(samples);
  hasPending_ = true;
  if (state_ == State::Unavailable) retry_ = true;
  // One byte on the thread's pipe: never waits on the server.
  WakeThread();
}

ClipPlayer::State ClipPlayer::CurrentState() const {
  std::lock_guard lock(mutex_);
  return state_;
}

std::string ClipPlayer::Problem() const {
  std::lock_guard lock(mutex_);
  return problem_;
}

bool ClipPlayer::WaitUntilSettled(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  settled_.wait_for(lock, timeout,
                    [this] { return state_ == State::Ready || state_ == State::Unavailable; });
  return state_ == State::Ready;
}

std::optional<std::chrono::steady_clock::time_point> ClipPlayer::LastHandOver() const {
  std::lock_guard lock(mutex_);
  return lastHandOver_;
}

void ClipPlayer::SetState(State state, std::string problem) {
  {
    std::lock_guard lock(mutex_);
    state_ = state;
    problem_ = std::move(problem);
  }
  settled_.notify_all();
}

}  // namespace torakuni::sound
