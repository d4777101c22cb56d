#pragma once
#include <sys/types.h>

#include <string>

// A private X server for window tests: starts `Xvfb -displayfd`, points DISPLAY at it and stops it
// (by its process id) when destroyed.
class XvfbDisplay {
public:
    XvfbDisplay() = default;
    ~XvfbDisplay() { Stop(); }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    static bool Available();
    // The one server of a window test program, started before its first test and stopped after its
    // last (see WindowTest); nullptr when Xvfb is missing or did not start (SharedError says why).
    static XvfbDisplay* Shared();
    static const std::string& SharedError();
    // False with a reason when the server did not come up.
    bool Start(std::string& error, const std::string& screen = "1280x1024x24");
    void Stop();
    const std::string& display() const { return name; }

private:
    pid_t pid = -1;
    std::string name;
    std::string previousDisplay;
    bool hadDisplay = false;
};
