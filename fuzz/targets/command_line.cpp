// The executable's switches: the input is the argument list, split at zero bytes. Any list is
// accepted or refused with a message, and an accepted one holds only values the game can use.
#include <cmath>
#include <vector>

#include "CommandLine.h"
#include "FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args;
    std::string text = fuzz::Text(data, size);
    size_t start = 0;
    while (start <= text.size() && args.size() < 64) {
        size_t end = text.find('\0', start);
        if (end == std::string::npos) end = text.size();
        args.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    CommandLine cl;
    if (auto error = cl.Parse(args)) {
        FUZZ_CHECK(!error->empty());
        return 0;
    }
    if (cl.adsFill) FUZZ_CHECK(*cl.adsFill >= 0 && *cl.adsFill <= 1);
    if (cl.seconds) FUZZ_CHECK(std::isfinite(*cl.seconds) && *cl.seconds > 0);
    if (cl.screenshotAt) FUZZ_CHECK(std::isfinite(*cl.screenshotAt) && *cl.screenshotAt >= 0);
    if (cl.level) FUZZ_CHECK(*cl.level >= 1);
    return 0;
}
