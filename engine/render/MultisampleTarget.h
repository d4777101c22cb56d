#pragma once
#include <GLES3/gl3.h>

namespace engine {

// A multisampled colour and depth buffer to draw a frame into, resolved into the window's buffer
// afterwards. Lets the renderer switch multisampling on and off without a new GL context. Needs a
// current GL context for Bind, Resolve and Release.
class MultisampleTarget {
public:
    MultisampleTarget() = default;
    ~MultisampleTarget() = default;  // Release with the context still current
    MultisampleTarget(const MultisampleTarget&) = delete;
    MultisampleTarget& operator=(const MultisampleTarget&) = delete;

    // The framebuffer to draw a `width` x `height` frame into with `samples` samples (capped at
    // what the driver offers), made or remade as needed; 0 (the window's own buffer) for no
    // multisampling or when the driver refuses one, which it then reports in `refused`.
    GLuint Bind(int width, int height, int samples, bool& refused);
    // Resolves what was drawn into the window's buffer (framebuffer 0).
    void Resolve();
    void Release();

private:
    GLuint fbo = 0, color = 0, depth = 0;
    GLuint resolveFbo = 0, resolveColor = 0;  // single-sampled, same format as `color`
    int width = 0, height = 0, samples = 0;
};

}  // namespace engine
