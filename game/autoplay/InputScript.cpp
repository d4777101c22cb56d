/*
 * Turns script text into a time-ordered list of pointer actions and refuses the whole script at
 * the first line it cannot accept. Load reads the file and hands its text to Parse; Parse walks it
 * through ForEachScriptLine, where a lambda checks one JSON object and appends one action.
 * PlanRunner uses the same walk for its plan files and the same Parse for the actions inside a
 * plan.
 */
#include "game/autoplay/InputScript.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/app/SafeFile.h"

namespace {

// Fails on a missing key, a non-number or a value that is not finite. `out` counts only when this
// returns true, so callers test the result before using it.
bool Number(const nlohmann::json& j, const char* key, double& out) {
    if (!j.contains(key) || !j[key].is_number()) return false;
    out = j[key].get<double>();
    return std::isfinite(out);
}

}  // namespace

bool ForEachScriptLine(const std::string& text, const std::function<bool(int number, const std::string& line)>& each) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before the skip below, so the number matches the file: a comment, a blank line
        // and then an object give the callback 3.
        ++number;
        // The \r makes blank lines of a file with CRLF endings count as blank; an indented #
        // starts a comment too.
        auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        if (!each(number, line)) return false;
    }
    return true;
}

std::optional<InputScript> InputScript::Parse(const std::string& text, const std::string& fileName, std::string& error) {
    InputScript script;
    bool read = ForEachScriptLine(text, [&](int number, const std::string& line) {
        auto fail = [&](const std::string& why) {
            error = fileName + " line " + std::to_string(number) + ": " + why;
            return false;
        };
        // With exceptions off, malformed JSON comes back as a discarded value, which fail can
        // report with its line number.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
        ScriptAction a;
        if (!Number(j, "t", a.t) || a.t < 0) return fail("needs \"t\", a time in seconds (0 or more)");
        // Each test adds 0 or 1, so a line with both press and drag gives 2 and a line with none
        // gives 0; both are refused.
        int kinds = j.contains("pointer") + j.contains("press") + j.contains("drag");
        if (kinds != 1) return fail("needs exactly one of \"pointer\", \"press\" or \"drag\"");
        static const char* allowed[] = {"t", "pointer", "x", "y", "press", "drag", "to", "over"};
        for (auto& item : j.items())
            if (std::none_of(std::begin(allowed), std::end(allowed), [&](const char* k) { return item.key() == k; }))
                return fail("unknown key \"" + item.key() + "\"");
        if (j.contains("pointer")) {
            a.kind = ScriptAction::POINTER;
            if (!j["pointer"].is_string()) return fail("\"pointer\" is down, move or up");
            a.pointer = j["pointer"].get<std::string>();
            if (a.pointer != "down" && a.pointer != "move" && a.pointer != "up") return fail("\"pointer\" is down, move or up");
            double x, y;
            // Far beyond any screen, and within what a float holds.
            constexpr double MAX_PIXELS = 100000;
            if (!Number(j, "x", x) || !Number(j, "y", y) || std::abs(x) > MAX_PIXELS || std::abs(y) > MAX_PIXELS)
                return fail("a pointer action needs \"x\" and \"y\" in pixels (-100000 to 100000)");
            a.at = {static_cast<float>(x), static_cast<float>(y)};
        } else if (j.contains("press")) {
            a.kind = ScriptAction::PRESS;
            if (!j["press"].is_string() || j["press"].get<std::string>().empty()) return fail("\"press\" names a control");
            a.target = j["press"].get<std::string>();
        } else {
            a.kind = ScriptAction::DRAG;
            if (!j["drag"].is_string() || j["drag"].get<std::string>().empty()) return fail("\"drag\" names an object");
            if (!j.contains("to") || !j["to"].is_string() || j["to"].get<std::string>().empty())
                return fail("a drag needs \"to\", the object to drop on");
            a.target = j["drag"].get<std::string>();
            a.to = j["to"].get<std::string>();
            // Without "over" the action keeps the 0.5 seconds ScriptAction starts with.
            if (j.contains("over")) {
                double over;
                if (!Number(j, "over", over) || over < 0 || over > 60) return fail("\"over\" is a time in seconds (0 to 60)");
                a.over = static_cast<float>(over);
            }
        }
        script.actions.push_back(a);
        return true;
    });
    if (!read) return std::nullopt;
    // Lines may come in any time order. The sort is stable so that equal times keep file order: a
    // down and an up both at 1 still play down first.
    std::stable_sort(script.actions.begin(), script.actions.end(), [](auto& a, auto& b) { return a.t < b.t; });
    return script;
}

std::optional<InputScript> InputScript::Load(const std::string& path, std::string& error) {
    std::string text;
    if (!engine::SafeFile::Read(path, engine::SafeFile::SCRIPT_CAP, text, error)) return std::nullopt;
    return Parse(text, path, error);
}
