#pragma once
// Reading JSON the game did not just build itself (files, replies, its own saved files): arrays and
// objects nested deeper than a limit are never built, so nothing later (writing a value back out,
// copying it) can recurse deeply enough to overflow the stack. Header-only: every module that
// reads JSON links nlohmann-json itself.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// Deeper than any file or reply the game reads or writes.
constexpr int JSON_MAX_NESTING = 64;

// Parses `text` into `out`. False with `error` when it is not JSON ("not valid JSON") or when arrays
// and objects in it nest deeper than `maxNesting` ("nested deeper than 64 levels"; the outermost
// array or object is level 1).
//
// `deepMembers`, when given and the text is an object: a member of it that nests too deep is left
// out instead (its name added to the list) and the rest is kept.
template <class Json = nlohmann::json>
bool ParseJson(std::string_view text, Json& out, std::string& error, int maxNesting = JSON_MAX_NESTING,
               std::vector<std::string>* deepMembers = nullptr) {
    bool tooDeep = false;
    std::string member;          // the outermost object's member being read
    std::set<std::string> deep;  // its members that nest too deep
    auto callback = [&](int depth, typename Json::parse_event_t event, Json& parsed) {
        using Event = typename Json::parse_event_t;
        if (event == Event::key && depth == 1) member = parsed.template get<std::string>();
        if ((event == Event::object_start || event == Event::array_start) && depth + 1 > maxNesting) {
            tooDeep = true;
            if (depth >= 1) deep.insert(member);
            return false;  // not built; neither is anything inside it
        }
        return true;
    };
    out = Json::parse(text.begin(), text.end(), callback, false);
    if (out.is_discarded()) {
        error = tooDeep ? "nested deeper than " + std::to_string(maxNesting) + " levels" : "not valid JSON";
        return false;
    }
    if (tooDeep) {
        if (deepMembers && out.is_object() && !deep.empty()) {
            for (const std::string& name : deep) {
                out.erase(name);
                deepMembers->push_back(name);
            }
            return true;
        }
        out = Json();
        error = "nested deeper than " + std::to_string(maxNesting) + " levels";
        return false;
    }
    return true;
}

}  // namespace engine
