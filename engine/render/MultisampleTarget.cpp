/*
 * Manages an offscreen multisampled framebuffer plus a single-sampled one used on the way to the
 * window. For each frame the caller gets a framebuffer from Bind, draws into it, then calls
 * Resolve. The buffers are kept while size and sample count stay the same and are remade
 * otherwise.
 */
#include "engine/render/MultisampleTarget.h"

#include <algorithm>

namespace engine {

GLuint MultisampleTarget::Bind(int w, int h, int wanted, bool& refused) {
    refused = false;
    if (wanted > 0) {
        // Capped before the comparison below: asking for 16 where the driver offers 8 must match
        // the stored 8, or the buffers would be remade on each call.
        GLint most = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        wanted = std::min(wanted, int(most));
    }
    // Switching multisampling off, or an empty window, frees the buffers and is not reported as a
    // refusal.
    if (wanted <= 0 || w <= 0 || h <= 0) {
        Release();
        return 0;
    }
    // Despite the method's name, neither this path nor the creating one leaves the framebuffer
    // bound; the caller must bind the returned id.
    if (fbo && width == w && height == h && samples == wanted) return fbo;
    Release();
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, wanted, GL_RGBA8, w, h);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, wanted, GL_DEPTH24_STENCIL8, w, h);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    // Checked now, since binding the resolve framebuffer below changes what the status call looks
    // at.
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glGenRenderbuffers(1, &resolveColor);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glGenFramebuffers(1, &resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);
    complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (!complete) {
        // Clears the half-made set, so a later call with the same arguments tries again.
        Release();
        refused = true;
        return 0;
    }
    width = w;
    height = h;
    samples = wanted;
    return fbo;
}

void MultisampleTarget::Resolve() {
    // With no buffers the frame was drawn straight to the window, so there is nothing to copy.
    if (!fbo) return;
    // Resolving needs the same format on both sides, which the window's own buffer need not have:
    // resolve into a plain buffer of ours, then copy that into the window's.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
    // A multisample resolve needs equal source and destination rectangles. Only colour is carried
    // over; depth stays behind.
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void MultisampleTarget::Release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) glDeleteRenderbuffers(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
    if (resolveFbo) glDeleteFramebuffers(1, &resolveFbo);
    if (resolveColor) glDeleteRenderbuffers(1, &resolveColor);
    // Zeroed ids let Release run repeatedly and tell Bind to build anew.
    fbo = color = depth = resolveFbo = resolveColor = 0;
    width = height = samples = 0;
}

}  // namespace engine
