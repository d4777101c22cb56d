// Every component type that a shipped scene or template names is registered in the game program:
// an unregistered type makes its scene refuse to load when a player reaches it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/data/ComponentRegistry.h"
#include "support/EngineTest.h"

namespace fs = std::filesystem;

namespace {

const fs::path _root = HAUL_SOURCE_DIR;

// Component type name -> first shipped file that uses it.
void CollectTypes(const nlohmann::json& j, const std::string& file, std::map<std::string, std::string>& out) {
    if (j.is_object()) {
        if (auto it = j.find("components"); it != j.end() && it->is_array())
            for (const auto& c : *it)
                if (c.is_object() && c.contains("type") && c["type"].is_string()) out.emplace(c["type"], file);
        // A button's binding names the component type whose operation it calls.
        if (auto it = j.find("component"); it != j.end() && it->is_string()) out.emplace(*it, file);
        for (const auto& [key, value] : j.items()) CollectTypes(value, file, out);
    } else if (j.is_array()) {
        for (const auto& value : j) CollectTypes(value, file, out);
    }
}

// The first source file below engine/, sdk/ or game/ whose text matches.
std::string FindSource(const std::regex& pattern, const char* extension) {
    for (const char* dir : {"engine", "sdk", "game"})
        for (const auto& entry : fs::recursive_directory_iterator(_root / dir))
            if (entry.path().extension() == extension && std::regex_search(ReadWholeFile(entry.path()), pattern))
                return fs::relative(entry.path(), _root).string();
    return "";
}

// What to do about an unregistered type, naming the file to change.
std::string Advice(const std::string& type) {
    std::string defined = FindSource(std::regex("(^|\\n)[ \\t]*HAUL_COMPONENT\\(" + type + "\\)"), ".cpp");
    if (!defined.empty())
        return defined + " registers it, but no module lists that file: move it below engine/, sdk/ or game/ "
               "and re-run cmake (the lists are written by cmake/ComponentList.cmake)";
    std::string header = FindSource(std::regex("\\b(class|struct)[ \\t]+" + type + "\\b[^;]*\\{"), ".h");
    if (!header.empty()) {
        std::string cpp = header.substr(0, header.size() - 2) + ".cpp";
        return "add a line starting with HAUL_COMPONENT(" + type + ") { t.Field(\"name\", &" + type +
               "::name); ... } to " + cpp + " (the type is declared in " + header + ")";
    }
    return "no class " + type + " exists below engine/, sdk/ or game/: the scene names a type that is misspelt or gone";
}

}  // namespace

TEST(ShippedComponents, EveryTypeAShippedSceneOrTemplateNamesIsRegistered) {
    std::vector<fs::path> files;
    for (const char* dir : {"assets/scenes", "assets/templates"})
        for (const auto& entry : fs::directory_iterator(_root / dir))
            if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::map<std::string, std::string> used;
    for (const fs::path& path : files) {
        std::string file = fs::relative(path, _root).string();
        auto j = nlohmann::json::parse(ReadWholeFile(path), nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << file << " is not valid JSON";
        CollectTypes(j, file, used);
    }
    ASSERT_GT(used.size(), 10u) << "the shipped scenes name hardly any component types: is the asset tree there?";
    for (const auto& [type, file] : used)
        if (!engine::ComponentRegistry::Get().Find(type))
            ADD_FAILURE() << file << " uses component type '" << type << "', which is not registered: " << Advice(type);
}
