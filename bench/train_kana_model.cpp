// SPDX-License-Identifier: MIT
// Trains the kana model of the writing window (data/handwriting/kana.model)
// with zinnia's trainer: for each kana the model knows (ModelKana), its
// plain template and drawings of it by the simulated hands of
// bench/handwriting_sim.h, from a seed of their own (the writing benchmark
// draws with other seeds).
//   train_kana_model OUTPUT [DRAWINGS_PER_KANA]
#include <zinnia.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "bench/handwriting_sim.h"

namespace {

constexpr double kSide = 300;
constexpr unsigned kTrainingSeed = 20261218;

// A drawing as the recogniser hands it to zinnia (FittedDrawing).
void Add(zinnia_trainer_t* trainer, const std::string& kana, const torakuni::InkDrawing& drawn) {
  const torakuni::InkDrawing drawing = torakuni::FittedDrawing(drawn, kSide);
  zinnia_character_t* character = zinnia_character_new();
  zinnia_character_set_value(character, kana.c_str());
  zinnia_character_set_width(character, static_cast<std::size_t>(kSide));
  zinnia_character_set_height(character, static_cast<std::size_t>(kSide));
  for (std::size_t s = 0; s < drawing.size(); ++s)
    for (const torakuni::InkPoint& p : drawing[s])
      zinnia_character_add(character, s, static_cast<int>(p.x), static_cast<int>(p.y));
  zinnia_trainer_add(trainer, character);
  zinnia_character_destroy(character);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: train_kana_model OUTPUT [DRAWINGS_PER_KANA]\n");
    return 2;
  }
  const int drawings = argc > 2 ? std::atoi(argv[2]) : 40;
  std::mt19937 random(kTrainingSeed);
  zinnia_trainer_t* trainer = zinnia_trainer_new();
  const torakuni::bench::Hand hand;
  for (const std::string& kana : torakuni::bench::ModelKana()) {
    const torakuni::InkDrawing shape = *torakuni::KanaTemplate(kana);
    Add(trainer, kana, torakuni::bench::Draw(shape, torakuni::bench::kPlainHand, kSide, random));
    for (int i = 0; i < drawings; ++i) Add(trainer, kana, torakuni::bench::Draw(shape, hand, kSide, random));
  }
  if (!zinnia_trainer_train(trainer, argv[1])) {
    std::fprintf(stderr, "train_kana_model: %s\n", zinnia_trainer_strerror(trainer));
    return 1;
  }
  zinnia_trainer_destroy(trainer);
  return 0;
}
