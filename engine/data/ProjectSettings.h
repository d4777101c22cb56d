#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Tags, physics layers and the layer collision matrix, read from assets/project.json.
class ProjectSettings {
public:
    static ProjectSettings& Get();
    // Reads the settings file; false (with a logged error naming the file) if it is unusable.
    bool Load(const std::string& path);
    void SetDefaults();

    bool HasTag(std::string_view tag) const;
    int NameToLayer(std::string_view name) const;  // -1 if unknown
    std::string LayerToName(int layer) const;
    bool LayersCollide(int a, int b) const;
    void SetLayersCollide(int a, int b, bool collide);

    std::vector<std::string> tags;
    std::array<std::string, 32> layers;
    std::array<uint32_t, 32> collisionMask{};  // bit b of collisionMask[a]: a and b collide
};

// Bit masks of layers.
struct LayerMask {
    static int NameToLayer(std::string_view name) { return ProjectSettings::Get().NameToLayer(name); }
    static uint32_t GetMask(std::initializer_list<std::string_view> names);
    static constexpr uint32_t Everything = 0xffffffffu;
};

}  // namespace engine
