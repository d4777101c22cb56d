#pragma once

class GameController;

// The level reached, as kept in the binary save file.
struct PlayerData {
    int level = 0;

    PlayerData() = default;
    explicit PlayerData(int levelReached) : level(levelReached) {}
    explicit PlayerData(const GameController& controller);
};
