// SPDX-License-Identifier: MIT
// The player's thread on Windows: the system's own PlaySound, each sound a
// whole WAV file in memory (SND_MEMORY | SND_ASYNC). A new sound stops the
// one playing before PlaySound returns, which is the cut the player wants.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h first.
#include <mmsystem.h>

#include "core/wav.h"
#include "sound/clip_player.h"

namespace torakuni::sound {

// What the thread holds: the bytes of the sound playing, which PlaySound
// reads until it ends or another sound replaces it.
struct ClipPlayer::Connection {
  std::string playing;
};

// The thread sleeps on the player's condition; any change wakes it.
void ClipPlayer::WakeThread() { settled_.notify_all(); }

void ClipPlayer::Run() {
  Connection connection;
  if (waveOutGetNumDevs() == 0) {
    SetState(State::Unavailable, "aucune sortie de son");
  } else {
    SetState(State::Ready);
  }
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      settled_.wait(lock, [this] { return quit_ || hasPending_ || retry_; });
      if (quit_) break;
    }
    Serve(connection);
  }
  PlaySoundW(nullptr, nullptr, 0);  // stops the sound before its bytes go
}

void ClipPlayer::Serve(Connection& c) {
  bool retry = false;
  std::shared_ptr<const Samples> samples;
  {
    std::lock_guard lock(mutex_);
    retry = retry_;
    retry_ = false;
    samples = std::move(pending_);
    hasPending_ = false;
  }
  if (retry && CurrentState() == State::Unavailable && waveOutGetNumDevs() != 0) {
    SetState(State::Ready);
  }
  if (CurrentState() != State::Ready) return;
  if (samples == nullptr || samples->empty()) {
    PlaySoundW(nullptr, nullptr, 0);
    c.playing.clear();
    return;
  }
  std::string next = WavBytes(*samples, rate_);
  const auto flags = static_cast<DWORD>(SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
  if (!PlaySoundW(reinterpret_cast<LPCWSTR>(next.data()), nullptr, flags)) {
    SetState(State::Unavailable, "la sortie de son refuse le son");
    return;
  }
  c.playing.swap(next);  // the earlier sound has stopped: its bytes may go
  std::lock_guard lock(mutex_);
  lastHandOver_ = std::chrono::steady_clock::now();
}

}  // namespace torakuni::sound
