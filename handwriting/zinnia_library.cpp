// SPDX-License-Identifier: MIT
#include "handwriting/zinnia_library.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

namespace torakuni::handwriting {
namespace {

template <typename Function>
bool Resolve(void* handle, const char* name, Function& function, std::string& missing) {
  function = reinterpret_cast<Function>(::dlsym(handle, name));
  if (function == nullptr) missing = name;
  return function != nullptr;
}

bool ResolveAll(void* handle, ZinniaLibrary& z, std::string& missing) {
  return Resolve(handle, "zinnia_character_new", z.character_new, missing) &&
         Resolve(handle, "zinnia_character_destroy", z.character_destroy, missing) &&
         Resolve(handle, "zinnia_character_set_width", z.character_set_width, missing) &&
         Resolve(handle, "zinnia_character_set_height", z.character_set_height, missing) &&
         Resolve(handle, "zinnia_character_add", z.character_add, missing) &&
         Resolve(handle, "zinnia_recognizer_new", z.recognizer_new, missing) &&
         Resolve(handle, "zinnia_recognizer_destroy", z.recognizer_destroy, missing) &&
         Resolve(handle, "zinnia_recognizer_open", z.recognizer_open, missing) &&
         Resolve(handle, "zinnia_recognizer_strerror", z.recognizer_strerror, missing) &&
         Resolve(handle, "zinnia_recognizer_classify", z.recognizer_classify, missing) &&
         Resolve(handle, "zinnia_result_value", z.result_value, missing) &&
         Resolve(handle, "zinnia_result_score", z.result_score, missing) &&
         Resolve(handle, "zinnia_result_size", z.result_size, missing) &&
         Resolve(handle, "zinnia_result_destroy", z.result_destroy, missing);
}

}  // namespace

const ZinniaLibrary* LoadZinniaLibrary(std::string& problem) {
  static std::once_flag once;
  static ZinniaLibrary library;
  static const ZinniaLibrary* loaded = nullptr;
  static std::string loadProblem;
  std::call_once(once, [] {
    // The tests name another file to see the program without the library.
    const char* name = std::getenv("TORAKUNI_ZINNIA_LIBRARY");
    void* handle = ::dlopen(name != nullptr ? name : "libzinnia.so.0", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      loadProblem = "la reconnaissance de l'écriture (libzinnia.so.0) est absente : "
                    "installez le paquet libzinnia0";
      return;
    }
    std::string missing;
    if (!ResolveAll(handle, library, missing)) {
      loadProblem = "la bibliothèque de reconnaissance de l'écriture (libzinnia.so.0) n'a pas " + missing;
      return;
    }
    loaded = &library;
  });
  problem = loadProblem;
  return loaded;
}

}  // namespace torakuni::handwriting
