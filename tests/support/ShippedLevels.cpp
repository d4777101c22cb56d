/*
 * Counts the leading run of level scenes in the build list, falling back to 1 when the list is
 * missing or malformed.
 */
#include "ShippedLevels.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace haul_test {

int ShippedLevelCount() {
    std::ifstream in(std::string(HAUL_SOURCE_DIR) + "/assets/scenes/build.json");
    nlohmann::json build = nlohmann::json::parse(in, nullptr, false);
    if (!build.is_object() || !build.contains("scenes") || !build["scenes"].is_array()) return 1;
    std::set<std::string> files;
    int count = 0;
    // Entry 0 is skipped. For example, main, level01, level02, level01 gives 2: the repeated file
    // ends the count.
    for (size_t scene = 1; scene < build["scenes"].size(); ++scene) {
        if (!build["scenes"][scene].is_string()) break;
        const std::string file = build["scenes"][scene].get<std::string>();
        if (file.rfind("level", 0) != 0 || !files.insert(file).second) break;
        ++count;
    }
    return std::max(count, 1);
}

}  // namespace haul_test
