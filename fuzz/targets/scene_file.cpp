// Scene files, built with the game's own components: any text either builds or is refused with a
// message naming the file, and a refused file leaves nothing behind.
#include "SceneFuzzing.h"
#include "engine/data/SceneLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Scene& scene = fuzz::FreshScene();
    std::string error;
    if (!engine::SceneLoader::BuildFromText(fuzz::Text(data, size), scene, "fuzz.json", error)) {
        FUZZ_CHECK(error.rfind("fuzz.json", 0) == 0);
        FUZZ_CHECK(scene.Objects().empty());
    }
    fuzz::ResetEngine();
    return 0;
}
