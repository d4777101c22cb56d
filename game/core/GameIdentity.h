#pragma once

// The game's name as players see it (the window title) and the name of its folders: the saved
// data folder and the installed files' share/ folder. main hands both to the engine at start-up.
struct GameIdentity {
    static constexpr const char* NAME = "Haulstrap";
    static constexpr const char* FOLDER = "haulstrap";
};
