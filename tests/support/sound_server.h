// SPDX-License-Identifier: MIT
#pragma once
// A real PulseAudio server for the sound tests: a private one (its own
// runtime folder, anonymous access, no other module) whose only sink is a
// null sink "probe" of mono 16-bit at 16 kHz, the clips' own format, so that
// what reaches it comes back from its monitor sample for sample. The process
// is pointed at it through PULSE_SERVER. A recorder (parec on the monitor)
// keeps what the sink plays. No Qt.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace torakuni::testing {

// Starts `argv` with its output sent to `output` (or /dev/null); -1 on failure.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::string& output = "/dev/null") {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

inline int RunQuietly(const std::vector<std::string>& argv) {
  const pid_t pid = Spawn(argv);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline void StopProcess(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  pid = -1;
}

class SoundServer {
 public:
  static constexpr std::uint32_t kRate = 16000;

  SoundServer() {
    char pattern[] = "/tmp/torakuni-pulse-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      problem_ = "no temporary folder";
      return;
    }
    folder_ = pattern;
    chmod(folder_.c_str(), 0700);
    socket_ = folder_ + "/native";
    if (RunQuietly({"sh", "-c", "command -v pulseaudio && command -v parec"}) != 0) {
      problem_ = "pulseaudio or parec is not installed (Debian packages pulseaudio, pulseaudio-utils)";
      return;
    }
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    setenv("PULSE_RUNTIME_PATH", folder_.c_str(), 1);
    setenv("HOME", folder_.c_str(), 1);  // its state files, never the real home's
    Start();
  }
  ~SoundServer() {
    StopProcess(pid_);
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  bool Running() const { return pid_ > 0; }
  // Why no server runs, to skip with.
  const std::string& Problem() const { return problem_; }
  const std::string& Folder() const { return folder_; }

  // Ends the server, as a desktop's audio going away does: its clients lose
  // their connection.
  void Stop() { StopProcess(pid_); }
  // Starts a server at the same socket (the first one at construction); false
  // when it did not come up, with the reason in Problem().
  bool Start() {
    pid_ = Spawn({"pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "-n",
                  "--use-pid-file=no", "--disable-shm=yes", "--log-target=stderr",
                  "-L", "module-null-sink sink_name=probe rate=16000 channels=1 format=s16le",
                  "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket_},
                 folder_ + "/server.log");
    if (pid_ < 0) {
      problem_ = "pulseaudio could not be started";
      return false;
    }
    // Named once, before any client runs: a player's thread reads it when it connects.
    if (!named_) setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
    named_ = true;
    for (int k = 0; k < 200; ++k) {  // up to 10 s on a loaded machine
      if (RunQuietly({"pactl", "info"}) == 0) {
        WarmTheSink();
        problem_.clear();
        return true;
      }
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    problem_ = "pulseaudio did not start (as user " + std::to_string(getuid()) + "; see its log)";
    StopProcess(pid_);
    return false;
  }

 private:
  // A fresh null sink gives its very first sound about 1.5 s late, whoever
  // plays it; later ones come at once. 50 ms of silence, played to its end,
  // takes that first turn.
  void WarmTheSink() const {
    const std::string silence = folder_ + "/silence.raw";
    std::ofstream(silence, std::ios::binary) << std::string(1600, '\0');
    RunQuietly({"pacat", "--raw", "--device=probe", "--rate=16000", "--channels=1", "--format=s16le", silence});
  }

  std::string folder_;
  std::string socket_;
  std::string problem_;
  pid_t pid_ = -1;
  bool named_ = false;
};

// Records the probe sink's monitor, mono 16-bit at 16 kHz, from construction
// to Stop(); the recording starts once parec is connected.
class MonitorRecorder {
 public:
  explicit MonitorRecorder(const std::string& folder) : path_(folder + "/monitor.raw") {
    pid_ = Spawn({"parec", "--raw", "--device=probe.monitor", "--rate=16000", "--channels=1",
                  "--format=s16le", "--latency-msec=5"},
                 path_);
    // Until bytes of silence flow: parec is connected and the sink runs.
    for (int k = 0; k < 200 && pid_ > 0; ++k) {
      std::error_code error;
      if (std::filesystem::file_size(path_, error) > 640 && !error) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  ~MonitorRecorder() { StopProcess(pid_); }

  // Ends the recording and gives its samples.
  std::vector<std::int16_t> Stop() {
    StopProcess(pid_);
    std::ifstream file(path_, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t k = 0; k < samples.size(); ++k)
      samples[k] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                             (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
    return samples;
  }
  // The number of samples recorded so far.
  std::size_t Recorded() const {
    std::error_code error;
    const auto size = std::filesystem::file_size(path_, error);
    return error ? 0 : static_cast<std::size_t>(size / 2);
  }

 private:
  std::string path_;
  pid_t pid_ = -1;
};

// Where a recording holds sound: the first and one past the last sample whose
// magnitude exceeds `threshold`; nothing when it is silent.
struct Heard {
  std::size_t first = 0;
  std::size_t end = 0;
};
inline std::optional<Heard> SoundIn(const std::vector<std::int16_t>& samples, int threshold = 64) {
  std::optional<Heard> heard;
  for (std::size_t k = 0; k < samples.size(); ++k) {
    if (std::abs(static_cast<int>(samples[k])) <= threshold) continue;
    if (!heard) heard = Heard{k, k + 1};
    heard->end = k + 1;
  }
  return heard;
}

// The offset at which `clip` lies in `recording` best (by the smallest sum of
// squared differences over the clip), and the part of the clip's energy that
// the difference leaves there (0: identical).
struct Match {
  std::size_t offset = 0;
  double residual = 1.0;
};
inline Match FindClip(const std::vector<std::int16_t>& recording, const std::vector<std::int16_t>& clip,
                      std::size_t from = 0, std::size_t to = SIZE_MAX) {
  Match best;
  double energy = 0;
  for (std::int16_t s : clip) energy += static_cast<double>(s) * s;
  if (clip.empty() || recording.size() < clip.size() || energy == 0) return best;
  to = std::min(to, recording.size() - clip.size());
  for (std::size_t offset = from; offset <= to; ++offset) {
    double difference = 0;
    for (std::size_t k = 0; k < clip.size() && difference < best.residual * energy; ++k) {
      const double d = static_cast<double>(recording[offset + k]) - clip[k];
      difference += d * d;
    }
    if (difference / energy < best.residual) best = {offset, difference / energy};
  }
  return best;
}

}  // namespace torakuni::testing
