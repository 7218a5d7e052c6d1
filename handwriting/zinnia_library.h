// SPDX-License-Identifier: MIT
#pragma once
// The zinnia handwriting recogniser (libzinnia.so.0, Debian's libzinnia0),
// opened with dlopen at the first use: the program neither links against it
// nor pays for loading it at start-up, and runs without it.

#include <zinnia.h>

#include <string>

namespace torakuni::handwriting {

struct ZinniaLibrary {
  decltype(&zinnia_character_new) character_new = nullptr;
  decltype(&zinnia_character_destroy) character_destroy = nullptr;
  decltype(&zinnia_character_set_width) character_set_width = nullptr;
  decltype(&zinnia_character_set_height) character_set_height = nullptr;
  decltype(&zinnia_character_add) character_add = nullptr;
  decltype(&zinnia_recognizer_new) recognizer_new = nullptr;
  decltype(&zinnia_recognizer_destroy) recognizer_destroy = nullptr;
  decltype(&zinnia_recognizer_open) recognizer_open = nullptr;
  decltype(&zinnia_recognizer_strerror) recognizer_strerror = nullptr;
  decltype(&zinnia_recognizer_classify) recognizer_classify = nullptr;
  decltype(&zinnia_result_value) result_value = nullptr;
  decltype(&zinnia_result_score) result_score = nullptr;
  decltype(&zinnia_result_size) result_size = nullptr;
  decltype(&zinnia_result_destroy) result_destroy = nullptr;
};

// The library's functions, loaded once for the whole program; nullptr when
// it cannot be loaded, with the reason (French) in `problem`. Safe from any
// thread.
const ZinniaLibrary* LoadZinniaLibrary(std::string& problem);

}  // namespace torakuni::handwriting
