#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

namespace engine {

class BindContext;

// An RGBA picture (8 bits per channel, rows from the top). The pixels live in memory so that layout,
// tests and the headless backend work without a GPU; the renderer uploads them when first drawn
// and again after Apply().
class Texture {
public:
    Texture(int width, int height);
    Texture(int width, int height, std::vector<uint8_t> rgba);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Loads a PNG by name from assets/textures/NAME.png (or a path relative to assets/ ending in
    // .png); cached. nullptr with a logged error if missing or unreadable.
    static std::shared_ptr<Texture> Load(const std::string& name);
    // Reads any PNG file (no cache); nullptr and error text on failure.
    static std::shared_ptr<Texture> LoadFile(const std::string& path, std::string* error = nullptr);
    static std::shared_ptr<Texture> Solid(const glm::vec4& color, int size = 4);
    static void PurgeCache();

    int width() const { return w; }
    int height() const { return h; }
    const std::string& name() const { return textureName; }
    void SetName(std::string n) { textureName = std::move(n); }

    glm::vec4 GetPixel(int x, int y) const;  // 0..1 per channel; clamped to the edges
    void SetPixel(int x, int y, const glm::vec4& color);
    const std::vector<uint8_t>& pixels() const {
        Decode();
        return data;
    }
    std::vector<uint8_t>& MutablePixels() {
        Decode();
        return data;
    }
    // Marks the pixels changed so the GPU copy is refreshed before the next draw.
    void Apply() { ++version; }
    uint64_t Version() const { return version; }

    bool SavePng(const std::string& path) const;

    // GPU copy, managed by the renderer.
    uint32_t gpuHandle = 0;
    uint64_t gpuVersion = 0;

private:
    // A picture read lazily: its size from the file's header now, its pixels on first use (a run
    // without a window may never need them).
    struct Deferred {};
    Texture(Deferred, int width, int height, std::string file);
    void Decode() const;

    int w, h;
    mutable std::vector<uint8_t> data;
    std::string deferredFile;
    mutable std::atomic<bool> decoded = true;
    mutable std::mutex decodeMutex;
    std::string textureName;
    uint64_t version = 1;
};

// Scene fields: a texture name string ("icons/sound_on" or "sound_on"), or null.
bool ReadValue(const nlohmann::json& j, std::shared_ptr<Texture>& out, BindContext& ctx);

// GPU handles of destroyed textures wait here until the renderer deletes them with its context current.
std::vector<uint32_t>& PendingTextureDeletes();

}  // namespace engine
