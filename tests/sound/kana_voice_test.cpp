// SPDX-License-Identifier: MIT
// The kana's voice through a real sound server: a private PulseAudio with a
// null sink, whose monitor is recorded and compared with the clips.

#include "sound/kana_voice.h"

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/voice.h"
#include "sound/clip_player.h"
#include "core/wav.h"
#include "support/sound_server.h"
#include "support/tied_fork.h"

namespace torakuni::sound {
namespace {

using namespace std::chrono_literals;
using testing::FindClip;
using testing::MonitorRecorder;
using testing::SoundIn;
using testing::SoundServer;
using Cell = KanaVoice::Cell;

const std::string kVoiceDir = TORAKUNI_VOICE_DIR;
constexpr Cell kKa{1, 0};
constexpr Cell kKi{1, 1};
constexpr double kRate = KanaVoice::kRate;

Samples ClipOf(Cell cell) {
  std::ifstream file(kVoiceDir + "/" + ClipFileName(cell.first, cell.second), std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return ReadWav(bytes.str()).value().samples;
}

// Waits until the recording holds `seconds` more.
void Record(const MonitorRecorder& recorder, double seconds) {
  const std::size_t until = recorder.Recorded() + static_cast<std::size_t>(seconds * kRate);
  for (int k = 0; k < 400 && recorder.Recorded() < until; ++k) std::this_thread::sleep_for(10ms);
}

class KanaVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server_.Running())
      GTEST_SKIP() << "no sound server could be started: " << server_.Problem();
    voice_.Start({kVoiceDir});
    ASSERT_EQ(voice_.WaitUntilSettled(10s), KanaVoice::Availability::Ready) << voice_.Problem();
  }

  SoundServer server_;
  KanaVoice voice_;
};

TEST_F(KanaVoiceTest, TheSinkHearsTheClipSampleForSample) {
  MonitorRecorder recorder(server_.Folder());
  voice_.Say({kKa});
  Record(recorder, 0.8);
  const Samples heard = recorder.Stop();
  const Samples clip = ClipOf(kKa);
  const auto sound = SoundIn(heard);
  ASSERT_TRUE(sound) << "silence on the sink";
  const auto clipSound = SoundIn(clip);
  // When a stream starts, the server mixes its first milliseconds into what
  // the sink had already rendered, and the monitor, read as it comes, may
  // have been handed that part as silence: the clip's quiet onset (a few
  // milliseconds, at most 80 of 32767 here) can be missing from the
  // recording, which moves where the sound seems to start. So the clip is
  // looked for up to 10 ms earlier, and must then match sample for sample
  // and end where the sound ends.
  constexpr std::size_t kOnset = kRate / 100;
  const std::size_t lead = clipSound->first + kOnset;
  const auto match =
      FindClip(heard, clip, sound->first > lead ? sound->first - lead : 0, sound->first);
  EXPECT_LT(match.residual, 1e-4) << "what the sink played is not the clip";
  EXPECT_EQ(sound->end, match.offset + clipSound->end)
      << "the clip's end is not where it was heard";
}

TEST_F(KanaVoiceTest, APageIsSaidInOrderWithPauses) {
  const std::vector<Cell> page = {kKa, kKi, {2, 0}};
  MonitorRecorder recorder(server_.Folder());
  voice_.Say(page);
  Record(recorder, 1.8);
  const Samples heard = recorder.Stop();
  const auto sound = SoundIn(heard);
  ASSERT_TRUE(sound);
  std::size_t from = sound->first > 400 ? sound->first - 400 : 0;
  for (const Cell& cell : page) {
    const Samples clip = ClipOf(cell);
    const auto match = FindClip(heard, clip, from, from + static_cast<std::size_t>(0.5 * kRate));
    EXPECT_LT(match.residual, 1e-4) << ClipFileName(cell.first, cell.second);
    from = match.offset + clip.size();
  }
  EXPECT_EQ(voice_.Sequence(page)->size(), ClipOf(kKa).size() + ClipOf(kKi).size() +
                                               ClipOf({2, 0}).size() +
                                               2 * static_cast<std::size_t>(0.2 * kRate));
}

TEST_F(KanaVoiceTest, ANewClipCutsTheSpeechShort) {
  const std::vector<Cell> page = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}};  // about 1.6 s
  MonitorRecorder recorder(server_.Folder());
  voice_.Say(page);
  Record(recorder, 0.3);
  voice_.Say({kKi});
  Record(recorder, 1.0);
  const Samples heard = recorder.Stop();
  const auto sound = SoundIn(heard);
  ASSERT_TRUE(sound);
  const Samples ki = ClipOf(kKi);
  const auto match = FindClip(heard, ki, sound->first);
  EXPECT_LT(match.residual, 1e-4) << "ki was not heard whole";
  // Nothing of the page after ki, and ki came well before the page's end.
  EXPECT_LE(sound->end, match.offset + ki.size());
  EXPECT_LT(static_cast<double>(match.offset - sound->first) / kRate, 0.8);
}

TEST_F(KanaVoiceTest, ABurstOfRequestsQueuesNothing) {
  MonitorRecorder recorder(server_.Folder());
  for (int k = 0; k < 40; ++k) voice_.Say({{k % 5, 0}});  // a, ka, sa, ta, na, a, ...
  voice_.Say({kKa});
  Record(recorder, 1.5);
  const Samples heard = recorder.Stop();
  const auto sound = SoundIn(heard);
  ASSERT_TRUE(sound);
  const Samples ka = ClipOf(kKa);
  // From a little before the first loud sample: the clip starts softly.
  const auto match = FindClip(heard, ka, sound->first > 1600 ? sound->first - 1600 : 0);
  EXPECT_LT(match.residual, 1e-4) << "the last request, ka, was not heard whole";
  EXPECT_LE(sound->end, match.offset + ka.size());
  EXPECT_LT(static_cast<double>(sound->end - sound->first) / kRate, 0.6)
      << "the burst queued sound before the last request";
}

// The desktop's audio goes away and comes back (a suspend and resume, a
// restart of its sound server): the next kana asked for is heard again.
TEST_F(KanaVoiceTest, AfterTheSoundServerRestartsTheNextKanaIsHeard) {
  server_.Stop();
  for (int k = 0; k < 500 && voice_.Available() != KanaVoice::Availability::Unavailable; ++k)
    std::this_thread::sleep_for(20ms);
  ASSERT_EQ(voice_.Available(), KanaVoice::Availability::Unavailable)
      << "the loss of the server went unnoticed";
  ASSERT_TRUE(server_.Start()) << server_.Problem();
  MonitorRecorder recorder(server_.Folder());
  voice_.Say({kKa});
  Record(recorder, 1.5);
  const Samples heard = recorder.Stop();
  const auto sound = SoundIn(heard);
  ASSERT_TRUE(sound) << "the voice stayed silent after the server came back";
  const Samples ka = ClipOf(kKa);
  const auto match = FindClip(heard, ka, sound->first > 1600 ? sound->first - 1600 : 0);
  EXPECT_LT(match.residual, 1e-4) << "ka was not heard whole";
}

TEST(KanaVoiceWithoutServerTest, SaysWhyAndStaysQuiet) {
  char pattern[] = "/tmp/torakuni-nopulse-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  setenv("PULSE_SERVER", (std::string("unix:") + pattern + "/none").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", pattern, 1);
  KanaVoice voice;
  voice.Start({kVoiceDir});
  EXPECT_EQ(voice.WaitUntilSettled(10s), KanaVoice::Availability::Unavailable);
  EXPECT_NE(voice.Problem().find("serveur de son"), std::string::npos) << voice.Problem();
  voice.Say({kKa});  // nothing, and no crash
  std::filesystem::remove_all(pattern);
}

// Ending the player never waits for ever, whenever it comes: just after the
// start, while the thread connects, or once it sits idle without a server. A
// wake-up given while the thread is busy must not be lost. (In a child of the
// test, so that a hang is seen and stopped.)
TEST(KanaVoiceWithoutServerTest, EndingThePlayerNeverWaitsForEver) {
  char pattern[] = "/tmp/torakuni-nopulse-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const pid_t child = torakuni::testing::ForkTied();
  if (child == 0) {
    setenv("PULSE_SERVER", (std::string("unix:") + pattern + "/none").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", pattern, 1);
    const auto silence = std::make_shared<const Samples>(160, std::int16_t{0});
    for (int round = 0; round < 300; ++round) {
      ClipPlayer player(kRate);
      player.Start();
      if (round % 3 == 1) player.Play(silence);  // a request while it connects
      if (round % 3 == 2) player.WaitUntilSettled(10s);  // idle, no server
    }
    ::_exit(0);
  }
  int status = -1;
  bool ended = false;
  for (int k = 0; k < 600 && !ended; ++k) {  // 60 s
    ended = ::waitpid(child, &status, WNOHANG) == child;
    if (!ended) std::this_thread::sleep_for(100ms);
  }
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  std::filesystem::remove_all(pattern);
  ASSERT_TRUE(ended) << "a player's end waited for its thread for ever";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(KanaVoiceWithoutClipsTest, SaysWhich) {
  char pattern[] = "/tmp/torakuni-noclips-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::ofstream(std::string(pattern) + "/a.wav") << "not a clip";
  KanaVoice voice;
  voice.Start({std::string(pattern) + "/missing", pattern});
  EXPECT_EQ(voice.WaitUntilSettled(10s), KanaVoice::Availability::Unavailable);
  EXPECT_NE(voice.Problem().find("a.wav"), std::string::npos) << voice.Problem();
  voice.Say({kKa});
  std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace torakuni::sound
