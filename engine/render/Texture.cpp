/*
 * Loads, caches, edits and saves RGBA pictures held in memory, and queues their GPU handles for
 * deletion. Load shares one object per name through the cache; in a headless run it reads just the
 * size and leaves the pixels to Decode, which the pixel accessors call first. Scene data reaches
 * the same path through ReadValue. A destroyed texture can't free its GPU copy itself, since that
 * needs a current GL context, so it leaves the handle in the pending list.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <map>
#include <mutex>

#include <stb_image.h>
#include <stb_image_write.h>
#include <nlohmann/json.hpp>

#include "engine/app/Application.h"
#include "engine/app/EngineState.h"
#include "engine/app/Log.h"
#include "engine/data/Assets.h"
#include "engine/data/ComponentRegistry.h"

namespace engine {

namespace {
std::map<std::string, std::shared_ptr<Texture>>& Cache() {
    static std::map<std::string, std::shared_ptr<Texture>> cache;
    return cache;
}
std::mutex _deleteMutex;

// Clamps, then rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives exactly 255.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
const int _reset = EngineState::AddReset([] { Texture::PurgeCache(); });
}  // namespace

std::vector<uint32_t>& PendingTextureDeletes() {
    static std::vector<uint32_t> pending;
    return pending;
}

// Sizes below 1 become 1, so the edge clamping in GetPixel has a valid pixel. The buffer size uses
// the members w and h, which are declared before data and so are already clamped.
Texture::Texture(int width, int height) : w(std::max(1, width)), h(std::max(1, height)), data(size_t(w) * h * 4, 0) {}

Texture::Texture(int width, int height, std::vector<uint8_t> rgba)
    : w(std::max(1, width)), h(std::max(1, height)), data(std::move(rgba)) {
    // Makes the buffer fit the size: missing bytes become zero (transparent black) and extra ones
    // are dropped.
    data.resize(size_t(w) * h * 4, 0);
}

Texture::~Texture() {
    if (gpuHandle) {
        std::lock_guard lock(_deleteMutex);
        PendingTextureDeletes().push_back(gpuHandle);
    }
}

std::shared_ptr<Texture> Texture::LoadFile(const std::string& path, std::string* error) {
    int width = 0, height = 0, channels = 0;
    // The final 4 makes stb_image return four channels whatever the file holds, so the copy below
    // can count on 4 bytes per pixel; `channels` still reports the file's own number.
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!pixels) {
        if (error) *error = std::string("cannot read PNG '") + path + "': " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
        return nullptr;
    }
    std::vector<uint8_t> rgba(pixels, pixels + size_t(width) * height * 4);
    stbi_image_free(pixels);
    return std::make_shared<Texture>(width, height, std::move(rgba));
}

std::shared_ptr<Texture> Texture::Load(const std::string& name) {
    auto& cache = Cache();
    // The key is the name as given, so "a" and "textures/a.png" load the same file as two separate
    // objects.
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    bool isPath = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
    std::string relative = isPath ? name : "textures/" + name + ".png";
    std::string error;
    std::shared_ptr<Texture> texture;
    std::string path = Assets::Path(relative);
    int width = 0, height = 0, channels = 0;
    // stbi_info reads only the header. If it fails, the full load below runs and supplies the
    // error text.
    if (Application::isHeadless && stbi_info(path.c_str(), &width, &height, &channels))
        texture.reset(new Texture(Deferred{}, width, height, path));  // nothing drawn: sizes suffice until pixels are asked for
    else
        texture = LoadFile(path, &error);
    if (!texture) {
        Log::Error("Texture '" + name + "': " + error);
        // Failures are not cached, so a later call tries the file again.
        return nullptr;
    }
    texture->SetName(name);
    cache[name] = texture;
    return texture;
}

Texture::Texture(Deferred, int width, int height, std::string file)
    : w(std::max(1, width)), h(std::max(1, height)), deferredFile(std::move(file)), decoded(false) {}

void Texture::Decode() const {
    // Double-checked locking: the acquire load pairs with the release store at the end, so a
    // thread that sees true also sees the finished pixels. The second check, under the lock, stops
    // a waiting thread from decoding again.
    if (decoded.load(std::memory_order_acquire)) return;
    std::lock_guard lock(decodeMutex);
    if (decoded.load(std::memory_order_relaxed)) return;
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load(deferredFile.c_str(), &width, &height, &channels, 4);
    // The size was already given out when the header was read, so a file that has changed size
    // since then is refused.
    if (pixels && width == w && height == h) {
        data.assign(pixels, pixels + size_t(w) * h * 4);
    } else {
        Log::Error("Texture '" + textureName + "': cannot read PNG '" + deferredFile + "': " +
                   (stbi_failure_reason() ? stbi_failure_reason() : "its size changed"));
        // A failed read leaves transparent black and still counts as decoded, so the error is
        // logged once and indexing stays in range.
        data.assign(size_t(w) * h * 4, 0);
    }
    if (pixels) stbi_image_free(pixels);
    decoded.store(true, std::memory_order_release);
}

std::shared_ptr<Texture> Texture::Solid(const glm::vec4& color, int size) {
    auto t = std::make_shared<Texture>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) t->SetPixel(x, y, color);
    return t;
}

// Drops only the cache's references: a texture held elsewhere lives on, and the next Load of its
// name makes a new object.
void Texture::PurgeCache() { Cache().clear(); }

glm::vec4 Texture::GetPixel(int x, int y) const {
    Decode();
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    // Rows follow one another, 4 bytes per pixel: in a picture 4 wide, (1, 2) starts at byte (2 *
    // 4 + 1) * 4 = 36.
    const uint8_t* p = &data[(size_t(y) * w + x) * 4];
    return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

void Texture::SetPixel(int x, int y, const glm::vec4& c) {
    // Decoding has to come before the write, or a later decode would overwrite the new pixel.
    Decode();
    // Unlike GetPixel, coordinates outside the picture are ignored rather than clamped.
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* p = &data[(size_t(y) * w + x) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

bool Texture::SavePng(const std::string& path) const {
    Decode();
    return stbi_write_png(path.c_str(), w, h, 4, data.data(), w * 4) != 0;
}

bool ReadValue(const nlohmann::json& j, std::shared_ptr<Texture>& out, BindContext& ctx) {
    // Null is a valid value that clears the texture; a name that fails to load is an error and
    // also leaves `out` null.
    if (j.is_null()) {
        out = nullptr;
        return true;
    }
    if (!j.is_string()) {
        ctx.error = "expected a texture name";
        return false;
    }
    out = Texture::Load(j.get<std::string>());
    if (!out) {
        ctx.error = "no texture named '" + j.get<std::string>() + "'";
        return false;
    }
    return true;
}

}  // namespace engine
