/*
 * Writes and reads the level reached as a small binary record. SavePlayer builds all the bytes in
 * memory and passes them to SafeFile in one call; LoadPlayer returns a level only if size, magic
 * and version all match. PutU32 and GetU32 mirror each other by shifting, so the layout does not
 * depend on the machine's byte order.
 */
#include "game/core/SaveSystem.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/app/SafeFile.h"
#include "game/core/GameController.h"

namespace {

constexpr std::array<char, 4> MAGIC{'H', 'S', 'P', 'D'};
constexpr uint32_t VERSION = 1;
// Magic, version and level at 4 bytes each. It has to change together with what SavePlayer writes,
// since LoadPlayer refuses any other size.
constexpr size_t FILE_SIZE = 12;

void PutU32(std::vector<char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
uint32_t GetU32(const std::vector<char>& in, size_t at) {
    uint32_t v = 0;
    // Without the step through unsigned char, a byte such as 0xFF would be sign-extended where
    // char is signed and would overwrite the higher bytes.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}

}  // namespace

PlayerData::PlayerData(const GameController& controller) : level(controller.GetCurrentLevel()) {}

std::string SaveSystem::FilePath() { return engine::Application::persistentDataPath() + FILE_NAME; }

bool SaveSystem::SavePlayer(const GameController& controller) { return SavePlayer(PlayerData(controller)); }

bool SaveSystem::SavePlayer(const PlayerData& data) {
    std::vector<char> bytes(MAGIC.begin(), MAGIC.end());
    PutU32(bytes, VERSION);
    PutU32(bytes, static_cast<uint32_t>(data.level));

    const std::string path = FilePath();
    std::string error;
    if (!engine::SafeFile::Write(path, std::string_view(bytes.data(), bytes.size()), error)) {
        engine::Log::Error("[SaveSystem] Cannot save: " + error);
        return false;
    }
    return true;
}

std::optional<PlayerData> SaveSystem::LoadPlayer() {
    const std::string path = FilePath();
    // With an error code passed in, a failed check counts as no file instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        engine::Log::Error("No save file!");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes;
    char buffer[64];
    // Read at most a little more than a save file, so a large foreign file is refused cheaply.
    while (in && bytes.size() <= FILE_SIZE) {
        in.read(buffer, sizeof buffer);
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    }
    // The size is compared first, so neither std::equal nor GetU32 reads past the end of a short
    // file.
    if (bytes.size() != FILE_SIZE || !std::equal(MAGIC.begin(), MAGIC.end(), bytes.begin()) ||
        GetU32(bytes, 4) != VERSION) {
        engine::Log::Warning("[SaveSystem] " + path + " is not a save file of this game; ignored.");
        return std::nullopt;
    }
    return PlayerData(static_cast<int>(GetU32(bytes, 8)));
}
