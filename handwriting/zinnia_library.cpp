// SPDX-License-Identifier: MIT
#include "handwriting/zinnia_library.h"

#include <zinnia.h>

#include <cmath>
#include <cstdlib>

#include "core/file_routines.h"
#include "core/file_system.h"

namespace torakuni::handwriting {
namespace {

#ifdef _WIN32
// Zinnia's Windows build takes a file's name in the ANSI code page, where a
// folder such as "C:\Users\Élodie" is not found: the model is read here, and
// zinnia reads it where it lies in memory. On POSIX systems zinnia maps the
// file itself (a model of all Japanese characters, 26 MB, opens in a tenth
// of the time it takes to read).
#define TORAKUNI_ZINNIA_OPEN(F) F(recognizer_open_from_ptr)
// Larger than any model of the kana (Torakuni's own is under 1 MB, the one of
// all Japanese characters 26 MB): a bigger file is read no further, and
// zinnia finds it cut short.
constexpr std::size_t kLargestModel = 64u << 20;
// Its head alone (a size check, a version, a count), which zinnia reads
// before any check.
constexpr std::size_t kSmallestModel = 12;
#else
#define TORAKUNI_ZINNIA_OPEN(F) F(recognizer_open)
#endif

// The functions the recogniser calls, by their name after "zinnia_".
#define TORAKUNI_ZINNIA_FUNCTIONS(F)                                                          \
  F(character_new) F(character_destroy) F(character_set_width) F(character_set_height)        \
  F(character_add) F(recognizer_new) F(recognizer_destroy) TORAKUNI_ZINNIA_OPEN(F)            \
  F(recognizer_classify) F(result_value) F(result_score) F(result_size) F(result_destroy)

struct Library {
#define TORAKUNI_ZINNIA_POINTER(name) decltype(&zinnia_##name) name = nullptr;
  TORAKUNI_ZINNIA_FUNCTIONS(TORAKUNI_ZINNIA_POINTER)
#undef TORAKUNI_ZINNIA_POINTER
  std::string problem;  // empty once every function is found
};

#ifdef _WIN32
// Built for Windows from Debian's source (scripts/windows) and shipped beside
// the program.
#define TORAKUNI_ZINNIA_FILE "libzinnia-0.dll"
#define TORAKUNI_ZINNIA_HOW "placez libzinnia-0.dll à côté de torakuni.exe"
#else
#define TORAKUNI_ZINNIA_FILE "libzinnia.so.0"
#define TORAKUNI_ZINNIA_HOW "installez le paquet libzinnia0"
#endif

Library OpenLibrary() {
  Library z;
  // The tests name another file to see the program without the library.
  const char* file = std::getenv("TORAKUNI_ZINNIA_LIBRARY");
  std::string why;
  void* handle = files::OpenLibrary(file != nullptr ? file : TORAKUNI_ZINNIA_FILE, why);
  if (handle == nullptr) {
    z.problem = "la reconnaissance de l'écriture (" TORAKUNI_ZINNIA_FILE ") est absente : " TORAKUNI_ZINNIA_HOW;
    return z;
  }
#define TORAKUNI_ZINNIA_RESOLVE(name)                                                         \
  z.name = reinterpret_cast<decltype(z.name)>(files::LibraryFunction(handle, "zinnia_" #name)); \
  if (z.name == nullptr && z.problem.empty())                                                 \
    z.problem = "la bibliothèque de reconnaissance de l'écriture (" TORAKUNI_ZINNIA_FILE ") n'a pas zinnia_" #name;
  TORAKUNI_ZINNIA_FUNCTIONS(TORAKUNI_ZINNIA_RESOLVE)
#undef TORAKUNI_ZINNIA_RESOLVE
  return z;
}

// Loaded once for the whole program, by the first caller of any thread.
const Library& Zinnia() {
  static const Library library = OpenLibrary();
  return library;
}

}  // namespace

bool ZinniaAvailable(std::string& problem) {
  problem = Zinnia().problem;
  return problem.empty();
}

std::unique_ptr<ZinniaModel> ZinniaModel::Open(const std::string& path, std::string& problem) {
  if (!ZinniaAvailable(problem)) return nullptr;
  const Library& z = Zinnia();
  std::unique_ptr<ZinniaModel> model(new ZinniaModel);
#ifdef _WIN32
  // Kept in memory as long as the recogniser.
  if (ReadFileStart(path, kLargestModel, model->bytes_) == 0 && model->bytes_.size() >= kSmallestModel)
    model->recognizer_ = z.recognizer_new();
  const auto open = [&](zinnia_recognizer_t* recognizer) {
    return z.recognizer_open_from_ptr(recognizer, model->bytes_.data(), model->bytes_.size());
  };
#else
  model->recognizer_ = z.recognizer_new();
  const auto open = [&](zinnia_recognizer_t* recognizer) {
    return z.recognizer_open(recognizer, path.c_str());
  };
#endif
  if (model->recognizer_ == nullptr || open(static_cast<zinnia_recognizer_t*>(model->recognizer_)) == 0) {
    problem = "le modèle des kanas est introuvable ou illisible : " + path;
    return nullptr;
  }
  return model;
}

ZinniaModel::~ZinniaModel() {
  if (recognizer_ != nullptr) Zinnia().recognizer_destroy(static_cast<zinnia_recognizer_t*>(recognizer_));
}

std::vector<WritingCandidate> ZinniaModel::Classify(const InkDrawing& drawing, double side,
                                                    std::size_t count) const {
  std::vector<WritingCandidate> candidates;
  if (drawing.empty()) return candidates;
  const Library& z = Zinnia();
  zinnia_character_t* character = z.character_new();
  z.character_set_width(character, static_cast<std::size_t>(side));
  z.character_set_height(character, static_cast<std::size_t>(side));
  std::size_t index = 0;
  for (const InkStroke& stroke : drawing) {
    if (stroke.empty()) continue;
    for (const InkPoint& p : stroke)
      z.character_add(character, index, static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
    ++index;
  }
  if (zinnia_result_t* result =
          z.recognizer_classify(static_cast<zinnia_recognizer_t*>(recognizer_), character, count)) {
    const std::size_t size = z.result_size(result);
    for (std::size_t i = 0; i < size; ++i)
      candidates.push_back({z.result_value(result, i), static_cast<double>(z.result_score(result, i))});
    z.result_destroy(result);
  }
  z.character_destroy(character);
  return candidates;
}

}  // namespace torakuni::handwriting
