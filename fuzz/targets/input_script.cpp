// --script files: any text either parses into actions in time order or is refused naming a line.
#include "FuzzTarget.h"
#include "game/autoplay/InputScript.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto script = InputScript::Parse(fuzz::Text(data, size), "fuzz.txt", error);
    if (!script) {
        FUZZ_CHECK(error.rfind("fuzz.txt line ", 0) == 0);
        return 0;
    }
    double last = 0;
    for (auto& a : script->actions) {
        FUZZ_CHECK(std::isfinite(a.t) && a.t >= last);
        FUZZ_CHECK(std::isfinite(a.at.x) && std::isfinite(a.at.y) && std::isfinite(a.over));
        last = a.t;
    }
    return 0;
}
