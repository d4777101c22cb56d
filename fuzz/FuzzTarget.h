#pragma once
// One fuzz target: a file in fuzz/targets/ that defines
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
// and, when it needs one-time set-up, LLVMFuzzerInitialize. The same file builds as a libFuzzer
// program (clang, fuzz/run) and as a replay test (any compiler, ReplayMain.cpp).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/app/Application.h"
#include "engine/app/Log.h"

namespace fuzz {

inline std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// A finding: a property the parser must keep was broken. Aborts so the fuzzer keeps the input.
[[noreturn]] inline void Broken(const char* what) {
    engine::Log::SetConsoleEnabled(true);
    engine::Log::Error(std::string("fuzz: ") + what);
    std::abort();
}
#define FUZZ_CHECK(condition) \
    do {                      \
        if (!(condition)) ::fuzz::Broken(#condition); \
    } while (0)

// Quiet, headless engine state shared by the targets.
inline void QuietHeadless() {
    engine::Application::isHeadless = true;
    engine::Log::SetConsoleEnabled(false);
}

}  // namespace fuzz
