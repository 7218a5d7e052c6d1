// SPDX-License-Identifier: MIT
// Latency from a press to the kana's first sample, on a private PulseAudio
// server with a null sink (the tests' own, tests/support/sound_server.h).
//
// Each round waits for silence, notes the time, asks for "ka" and watches the
// sink's monitor from a recording stream of 2.5 ms fragments in this process.
// Figures per way of playing, in ms:
//   hand-over  the request until the sound is written to the server's
//              connection (the player's own clock; warm player only);
//   heard      the request until the first sound sample comes back from the
//              sink's monitor: the arrival at the server plus its mixing and
//              the monitor's trip, so an upper bound of the arrival.
// Ways, interleaved round by round:
//   player     Torakuni's player, loaded and connected (after the first frame);
//   cold       a player started at the press (clips read, server connected);
//   paplay     one `paplay` process per press, the way without a library.
// A freshly started null sink gives its very first sound about 1.5 s late,
// whoever plays it (measured: after one paplay, the player's first is 3.5 ms),
// so one paplay warms the sink before the rounds.

#include <pulse/simple.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "sound/kana_voice.h"
#include "tests/support/sound_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using torakuni::sound::KanaVoice;

constexpr KanaVoice::Cell kKa{1, 0};

// Watches the monitor: the time of the first sound after Arm().
class Watcher {
 public:
  Watcher() {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, KanaVoice::kRate, 1};
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.fragsize = kFragment * 2;
    stream_ = pa_simple_new(nullptr, "sound_latency", PA_STREAM_RECORD, "probe.monitor", "monitor",
                            &spec, nullptr, &attributes, nullptr);
    if (stream_ != nullptr) thread_ = std::thread([this] { Run(); });
  }
  ~Watcher() {
    quit_ = true;
    if (thread_.joinable()) thread_.join();
    if (stream_ != nullptr) pa_simple_free(stream_);
  }
  bool Ok() const { return stream_ != nullptr; }
  // Waits for `quiet` of silence, then watches for the next sound.
  void Arm(std::chrono::milliseconds quiet) {
    const auto since = Clock::now();
    while (Clock::now() - lastSound_.load() < quiet || Clock::now() - since < quiet) std::this_thread::sleep_for(5ms);
    onset_ = Clock::time_point{};
    armed_ = true;
  }
  // The onset, or nothing after `timeout`.
  std::optional<Clock::time_point> Wait(std::chrono::milliseconds timeout) {
    const auto until = Clock::now() + timeout;
    while (armed_ && Clock::now() < until) std::this_thread::sleep_for(1ms);
    if (armed_) {
      armed_ = false;
      return std::nullopt;
    }
    return onset_.load();
  }

 private:
  static constexpr std::size_t kFragment = 40;  // samples: 2.5 ms

  void Run() {
    std::int16_t buffer[kFragment];
    while (!quit_) {
      if (pa_simple_read(stream_, buffer, sizeof buffer, nullptr) < 0) return;
      const auto now = Clock::now();
      for (std::size_t k = 0; k < kFragment; ++k) {
        if (std::abs(static_cast<int>(buffer[k])) <= 64) continue;
        lastSound_ = now;
        if (armed_) {
          // The sample came in this fragment: k samples after its start.
          const auto late = std::chrono::microseconds((kFragment - k) * 1000000 / KanaVoice::kRate);
          onset_ = now - late;
          armed_ = false;
        }
        break;
      }
    }
  }

  pa_simple* stream_ = nullptr;
  std::thread thread_;
  std::atomic<bool> quit_{false};
  std::atomic<bool> armed_{false};
  std::atomic<Clock::time_point> onset_{};
  std::atomic<Clock::time_point> lastSound_{};
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures {
  const char* name;
  std::vector<double> heard;
  std::vector<double> handOver;
  int missed = 0;
};

void Print(const std::vector<double>& values, const char* what, const char* name) {
  if (values.empty()) return;
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  std::printf("%-8s %-10s n=%3zu  median %7.2f  p90 %7.2f  worst %7.2f ms\n", name, what, sorted.size(),
              sorted[sorted.size() / 2], sorted[sorted.size() * 9 / 10], sorted.back());
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 30;
  const std::string clips = argc > 2 ? argv[2] : TORAKUNI_VOICE_DIR;
  torakuni::testing::SoundServer server;
  if (!server.Running()) {
    std::printf("sound_latency: no sound server: %s\n", server.Problem().c_str());
    return 1;
  }
  Watcher watcher;
  if (!watcher.Ok()) {
    std::printf("sound_latency: the monitor cannot be recorded\n");
    return 1;
  }
  KanaVoice warm;
  warm.Start({clips});
  if (warm.WaitUntilSettled(10s) != KanaVoice::Availability::Ready) {
    std::printf("sound_latency: the player is not ready: %s\n", warm.Problem().c_str());
    return 1;
  }
  {
    const pid_t pid = torakuni::testing::Spawn({"paplay", "-d", "probe", clips + "/a.wav"});
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
  }
  Figures player{"player", {}, {}, 0}, cold{"cold", {}, {}, 0}, paplay{"paplay", {}, {}, 0};
  const std::string clip = clips + "/ka.wav";
  for (int round = 0; round < rounds; ++round) {
    {  // the warm player
      watcher.Arm(300ms);
      const auto press = Clock::now();
      warm.Say({kKa});
      const auto onset = watcher.Wait(2s);
      const auto handOver = warm.Player().LastHandOver();
      if (onset) player.heard.push_back(Ms(*onset - press)); else ++player.missed;
      if (handOver && *handOver >= press) player.handOver.push_back(Ms(*handOver - press));
    }
    {  // a player started at the press
      watcher.Arm(300ms);
      const auto press = Clock::now();
      KanaVoice voice;
      voice.Start({clips});
      while (voice.Available() == KanaVoice::Availability::Unknown) std::this_thread::sleep_for(100us);
      voice.Say({kKa});
      const auto onset = watcher.Wait(3s);
      if (onset) cold.heard.push_back(Ms(*onset - press)); else ++cold.missed;
      watcher.Arm(100ms);  // let it end before the player goes
    }
    {  // one paplay process per press
      watcher.Arm(300ms);
      const auto press = Clock::now();
      const pid_t pid = torakuni::testing::Spawn({"paplay", "-d", "probe", clip});
      const auto onset = watcher.Wait(3s);
      int status = 0;
      if (pid > 0) waitpid(pid, &status, 0);
      if (onset) paplay.heard.push_back(Ms(*onset - press)); else ++paplay.missed;
    }
  }
  std::printf("press to sound, %d interleaved rounds (wall time; the machine is shared)\n", rounds);
  for (const Figures* f : {&player, &cold, &paplay}) {
    Print(f->handOver, "hand-over", f->name);
    Print(f->heard, "heard", f->name);
    if (f->missed > 0) std::printf("%-8s missed %d rounds\n", f->name, f->missed);
  }
  return 0;
}
