// SPDX-License-Identifier: MIT
// The clip player on Windows (PlaySound), run under Wine. Wine may have a
// sound output or none: either way the player settles, says why it is mute,
// hands a sound over without waiting and ends its thread when destroyed.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "sound/clip_player.h"

namespace torakuni::sound {
namespace {

using namespace std::chrono_literals;

TEST(WindowsClipPlayer, SettlesPlaysAndEnds) {
  auto player = std::make_unique<ClipPlayer>(22050);
  player->Start();
  const bool ready = player->WaitUntilSettled(30s);
  if (!ready) {
    ASSERT_EQ(player->CurrentState(), ClipPlayer::State::Unavailable);
    EXPECT_EQ(player->Problem(), "aucune sortie de son");
    GTEST_SKIP() << "Wine has no sound output here: " << player->Problem();
  }
  EXPECT_EQ(player->Problem(), "");
  EXPECT_FALSE(player->LastHandOver());
  // A tenth of a second of a quiet tone, then a second sound that cuts it short.
  auto clip = std::make_shared<Samples>(2205);
  for (std::size_t i = 0; i < clip->size(); ++i) (*clip)[i] = static_cast<std::int16_t>((i % 50) * 40);
  player->Play(clip);
  for (int wait = 0; wait < 300 && !player->LastHandOver(); ++wait) std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(player->LastHandOver());
  const auto first = *player->LastHandOver();
  player->Play(clip);
  for (int wait = 0; wait < 300 && *player->LastHandOver() == first; ++wait) {
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_GT(*player->LastHandOver(), first);
  player->Play(nullptr);  // silence
  player.reset();         // the thread ends: no hang here
}

}  // namespace
}  // namespace torakuni::sound
