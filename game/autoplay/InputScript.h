#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

// A timed input script, one JSON object per line:
//   {"t":1.5,"pointer":"down","x":270,"y":600}        down / move / up, window pixels
//   {"t":2,"press":"startButton"}                      click the centre of a named control
//   {"t":1,"drag":"Strap2/Clip","to":"Buckle2","over":0.5}
// Blank lines and lines starting with # are skipped.
struct ScriptAction {
    double t = 0;
    enum Kind { POINTER, PRESS, DRAG } kind = POINTER;
    std::string pointer;  // down, move, up
    glm::vec2 at{0};
    std::string target;  // press: control; drag: object to pick up
    std::string to;      // drag: object to drop on
    float over = 0.5f;   // drag: seconds
};

// Calls `each(number, line)` for each line of `text` that is neither blank nor a # comment, in
// order (numbered from 1), until a call returns false; returns whether every call returned true.
bool ForEachScriptLine(const std::string& text, const std::function<bool(int number, const std::string& line)>& each);

struct InputScript {
    std::vector<ScriptAction> actions;  // in time order

    // Parses a script; on a bad line returns nothing and sets `error` to "FILE line N: why".
    static std::optional<InputScript> Parse(const std::string& text, const std::string& fileName, std::string& error);
    static std::optional<InputScript> Load(const std::string& path, std::string& error);
};
