// A scene file that would fill the physics world with more bodies than any level needs is refused
// while it is read, before a single step has to sort them out.
#include "PhysicsFixture.h"
#include "engine/data/SceneLoader.h"

namespace {

// `count` objects piled on one spot, each with the given components, as a JSON array.
std::string Objects(size_t count, const std::string& components) {
    std::string text = "[";
    for (size_t i = 0; i < count; ++i)
        text +=
            std::string(i ? "," : "") + R"({"name": "B", "position": [0, 1, 0], "components": [)" + components + "]}";
    return text + "]";
}
std::string Pile(size_t count, const std::string& components) {
    return R"({"objects": )" + Objects(count, components) + "}";
}

const std::string BODY = R"({"type": "BoxCollider"}, {"type": "Rigidbody"})";
const std::string COLLIDER = R"({"type": "SphereCollider"})";

TEST_F(PhysicsTest, AFileWithMoreBodiesThanTheLimitIsRefusedNamingIt) {
    const size_t limit = engine::SceneLoader::MAX_BODIES;
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"rigid bodies", Pile(limit + 1, BODY)},
        {"colliders alone", Pile(limit + 1, COLLIDER)},
        {"bodies in children", R"({"objects": [{"name": "Heap", "children": )" + Objects(limit + 1, BODY) + "}]}"},
    };
    for (auto& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::SceneLoader::BuildFromText(c.text, *scene, "heap.json", error)) << c.what;
        EXPECT_NE(error.find("heap.json"), std::string::npos) << c.what << ": " << error.substr(0, 200);
        EXPECT_NE(error.find("more than " + std::to_string(limit) + " physics bodies"), std::string::npos)
            << c.what << ": " << error.substr(0, 200);
        Step();
        EXPECT_EQ(engine::Physics::BodyCount(), 0) << c.what << ": a refused file leaves nothing behind";
    }
}

TEST_F(PhysicsTest, AFileAtTheBodyLimitLoadsAndAnObjectCountsOnce) {
    // Each object has a collider and a rigid body: one body each.
    std::string error;
    ASSERT_TRUE(
        engine::SceneLoader::BuildFromText(Pile(engine::SceneLoader::MAX_BODIES, BODY), *scene, "full.json", error))
        << error.substr(0, 200);
}

}  // namespace
