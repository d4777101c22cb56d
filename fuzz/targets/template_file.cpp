// Template files: any text either reads as a template whose instance builds (or is refused with a
// message) or is refused as a template, and nothing of a refused instance is left behind.
#include "SceneFuzzing.h"
#include "engine/data/Template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Scene& scene = fuzz::FreshScene();
    std::string error;
    auto t = engine::Template::FromText("fuzz", fuzz::Text(data, size), &error);
    if (!t) {
        FUZZ_CHECK(error.rfind("template 'fuzz'", 0) == 0);
    } else if (!t->Instantiate({0, 0, 0}, {1, 0, 0, 0}, &scene)) {
        FUZZ_CHECK(scene.Objects().empty());
    }
    fuzz::ResetEngine();
    return 0;
}
