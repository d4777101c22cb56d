/*
 * Generates vertices, normals, texture coordinates and triangles for the built shapes. BuildMesh
 * clamps the parameters and picks a generator, which appends to a shared Builder; it then corrects
 * the winding and measures the bounds. Flat faces come from Face, the rounded box from Grid, and
 * round shapes from Lathe, with Disc closing the flat ends. Generators may emit triangles in
 * either winding, but their normals must point outward, because FixWinding takes them as the
 * truth.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace engine {

namespace {
constexpr float PI = glm::pi<float>();

struct Builder {
    MeshData mesh;
    // Appends one vertex and returns its index. The normal may have any length except zero, which
    // can't be normalised.
    uint32_t Add(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
        mesh.vertices.push_back({p, glm::normalize(n), uv});
        return uint32_t(mesh.vertices.size() - 1);
    }
    void Tri(uint32_t a, uint32_t b, uint32_t c) { mesh.indices.insert(mesh.indices.end(), {a, b, c}); }
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {  // a b c d counter-clockwise
        Tri(a, b, c);
        Tri(a, c, d);
    }
    // A flat face: centre c, axes u and v (half extents), normal u x v.
    void Face(glm::vec3 c, glm::vec3 u, glm::vec3 v) {
        // The cross product of the half extents gives the facing direction: u = (x, 0, 0) and v =
        // (0, 0, -z) give (0, x * z, 0), so the face looks up +y. Swapping u and v would turn it
        // round.
        glm::vec3 n = glm::cross(u, v);
        uint32_t a = Add(c - u - v, n, {0, 1});
        uint32_t b = Add(c + u - v, n, {1, 1});
        uint32_t cc = Add(c + u + v, n, {1, 0});
        uint32_t d = Add(c - u + v, n, {0, 0});
        Quad(a, b, cc, d);
    }
    // A grid of rows x cols over (s, t) in [0,1]², positions and normals from f; faces outward when
    // f's d/ds x d/dt points outward.
    template <class F>
    void Grid(int rows, int cols, F f) {
        // Taken before adding anything, so several grids can share one mesh without their indices
        // colliding.
        uint32_t base = uint32_t(mesh.vertices.size());
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= cols; ++c) {
                float s = float(c) / cols, t = float(r) / rows;
                glm::vec3 p, n;
                f(s, t, p, n);
                Add(p, n, {s, t});
            }
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                // Each row holds cols + 1 vertices. With cols = 4, row 1 and column 2 give i0 =
                // base + 7 and i2 = base + 12, the vertex one row further on.
                uint32_t i0 = base + r * (cols + 1) + c;
                uint32_t i1 = i0 + 1, i2 = i0 + cols + 1, i3 = i2 + 1;
                Quad(i0, i1, i3, i2);
            }
    }
};

void FixWinding(MeshData& m) {
    // Make every triangle's winding agree with its vertex normals, so generators need not care.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        auto& a = m.vertices[m.indices[i]];
        auto& b = m.vertices[m.indices[i + 1]];
        auto& c = m.vertices[m.indices[i + 2]];
        // The triangle's geometric normal is compared with the sum of its vertex normals. A
        // negative dot product means it faces inward, and swapping its last two indices reverses
        // it. Zero-area triangles give 0 and stay as they are.
        glm::vec3 fn = glm::cross(b.position - a.position, c.position - a.position);
        glm::vec3 vn = a.normal + b.normal + c.normal;
        if (glm::dot(fn, vn) < 0) std::swap(m.indices[i + 1], m.indices[i + 2]);
    }
}

void Box(Builder& b, glm::vec3 h) {
    b.Face({h.x, 0, 0}, {0, 0, -h.z}, {0, h.y, 0});
    b.Face({-h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0});
    b.Face({0, h.y, 0}, {h.x, 0, 0}, {0, 0, -h.z});
    b.Face({0, -h.y, 0}, {h.x, 0, 0}, {0, 0, h.z});
    b.Face({0, 0, h.z}, {h.x, 0, 0}, {0, h.y, 0});
    b.Face({0, 0, -h.z}, {-h.x, 0, 0}, {0, h.y, 0});
}

// Rounded box: a sphere of radius r swept over the inner box. Each face is a grid whose lines
// crowd into the rounded border (K steps over the arc) and leave the flat middle as one cell.
void RoundedBox(Builder& b, glm::vec3 h, float r, int seg) {
    // A radius above the smallest half extent would make `inner` negative and turn the clamp range
    // below inside out.
    r = std::clamp(r, 0.0f, std::min({h.x, h.y, h.z}));
    glm::vec3 inner = h - glm::vec3(r);
    // Arc steps follow the segment count: 24 segments give 4 steps, 12 or fewer give 2, and 48 or
    // more give 8.
    int k = std::clamp(seg / 6, 2, 8);
    // Grid coordinates along one face axis in [-1, 1]: angles of the arc at both ends.
    auto cubeFace = [&](glm::vec3 normal, glm::vec3 u, glm::vec3 v) {
        float hu = glm::dot(glm::abs(u), h), hv = glm::dot(glm::abs(v), h);
        float iu = glm::dot(glm::abs(u), inner), iv = glm::dot(glm::abs(v), inner);
        auto axis = [&](float half, float in) {
            // With half = 1, in = 0.8, r = 0.2 and k = 2 the first loop gives -1, -0.941, -0.8,
            // and the mirrored loop adds 0.8, 0.941, 1. The jump from -0.8 to 0.8 is the single
            // flat cell; there are 2k + 2 lines in all.
            std::vector<float> c;
            for (int i = 0; i <= k; ++i) {  // arc from the edge (angle 90) to the flat part (angle 0)
                float a = (1.0f - float(i) / k) * PI / 2;
                c.push_back(-(in + std::sin(a) * r) / std::max(half, 1e-6f));
            }
            for (int i = k; i >= 0; --i) c.push_back(-c[size_t(i)]);
            return c;
        };
        std::vector<float> cu = axis(hu, iu), cv = axis(hv, iv);
        int cols = int(cu.size()) - 1, rows = int(cv.size()) - 1;
        b.Grid(rows, cols, [&](float s, float t, glm::vec3& p, glm::vec3& nn) {
            // Grid passes s = c / cols, so multiplying back recovers the line index. Rounding is
            // needed because truncation could land one too low after float error.
            float qu = cu[size_t(std::lround(s * cols))], qv = cv[size_t(std::lround(t * rows))];
            // Takes the point on the sharp box, finds the nearest point of the inner box, and
            // places the vertex r away from that in the same direction. On the flat part the
            // direction is the face normal; near edges and corners it fans out. With r = 0 the two
            // points coincide, so the face normal is used and the result is a plain box.
            glm::vec3 onCube = (normal + u * qu + v * qv) * h;
            glm::vec3 clampedInner = glm::clamp(onCube, -inner, inner);
            glm::vec3 dir = onCube - clampedInner;
            float len = glm::length(dir);
            nn = len > 1e-6f ? dir / len : normal;
            p = clampedInner + nn * r;
        });
    };
    cubeFace({1, 0, 0}, {0, 0, -1}, {0, 1, 0});
    cubeFace({-1, 0, 0}, {0, 0, 1}, {0, 1, 0});
    cubeFace({0, 1, 0}, {1, 0, 0}, {0, 0, -1});
    cubeFace({0, -1, 0}, {1, 0, 0}, {0, 0, 1});
    cubeFace({0, 0, 1}, {1, 0, 0}, {0, 1, 0});
    cubeFace({0, 0, -1}, {-1, 0, 0}, {0, 1, 0});
}

// A triangle fan round a centre vertex. The ring has seg + 1 vertices, the last repeating the
// first, so the closing triangle needs no index wrap.
void Disc(Builder& b, float y, float radius, int seg, bool up, glm::mat3 axes) {
    glm::vec3 n = axes * glm::vec3(0, up ? 1 : -1, 0);
    uint32_t c = b.Add(axes * glm::vec3(0, y, 0), n, {0.5f, 0.5f});
    std::vector<uint32_t> ring;
    for (int i = 0; i <= seg; ++i) {
        float a = 2 * PI * i / seg;
        glm::vec3 p(std::cos(a) * radius, y, std::sin(a) * radius);
        ring.push_back(b.Add(axes * p, n, {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}));
    }
    for (int i = 0; i < seg; ++i) b.Tri(c, ring[i], ring[i + 1]);
}

// A surface of revolution about local y: profile points (r, y) with normals (nr, ny).
void Lathe(Builder& b, const std::vector<glm::vec4>& profile, int seg, glm::mat3 axes) {
    uint32_t base = uint32_t(b.mesh.vertices.size());
    int rows = int(profile.size());
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i <= seg; ++i) {
            // The column at i = seg repeats the first position but has u = 1. Sharing the first
            // column instead would squeeze the whole texture backwards into the last segment.
            float a = 2 * PI * i / seg;
            float ca = std::cos(a), sa = std::sin(a);
            const glm::vec4& pr = profile[r];
            glm::vec3 p(ca * pr.x, pr.y, sa * pr.x);
            glm::vec3 n(ca * pr.z, pr.w, sa * pr.z);
            b.Add(axes * p, axes * n, {float(i) / seg, float(r) / std::max(1, rows - 1)});
        }
    for (int r = 0; r + 1 < rows; ++r)
        for (int i = 0; i < seg; ++i) {
            // Joins each profile row to the next, so the profile order sets where surface appears:
            // two consecutive points make one band around the axis.
            uint32_t i0 = base + r * (seg + 1) + i, i1 = i0 + 1, i2 = i0 + seg + 1, i3 = i2 + 1;
            b.Quad(i0, i1, i3, i2);
        }
}

// The caps have their own vertices rather than sharing the wall's, because the flat and radial
// normals must differ to keep the rim edge sharp.
void Cylinder(Builder& b, float radius, float height, int seg, glm::mat3 axes) {
    float hy = height / 2;
    Lathe(b, {{radius, -hy, 1, 0}, {radius, hy, 1, 0}}, seg, axes);
    Disc(b, hy, radius, seg, true, axes);
    Disc(b, -hy, radius, seg, false, axes);
}

void Sphere(Builder& b, float radius, int seg, glm::vec3 offsetTop, glm::vec3 offsetBottom) {
    // Upper half moved by offsetTop, lower half by offsetBottom (capsule when they differ).
    int rings = std::max(6, seg / 2);
    std::vector<glm::vec4> profile;
    for (int r = 0; r <= rings; ++r) {
        // Angles run from the bottom pole at -90 degrees to the top pole at +90; cosine and sine
        // serve as both the unit normal and, times radius, the profile point.
        float phi = -PI / 2 + PI * r / rings;
        profile.push_back({std::cos(phi) * radius, std::sin(phi) * radius, std::cos(phi), std::sin(phi)});
    }
    std::vector<glm::vec4> shifted;
    for (auto p : profile) {
        // The equator ring belongs to both halves. When the offsets differ it is emitted twice,
        // once at each height with a horizontal normal, and Lathe joins the two into the capsule's
        // straight wall. The tolerance is there because the sine at the middle ring may not be
        // exactly 0.
        if (std::abs(p.y) < 1e-6f) {
            shifted.push_back({p.x, offsetBottom.y, p.z, 0});
            if (offsetTop != offsetBottom) shifted.push_back({p.x, offsetTop.y, p.z, 0});
            continue;
        }
        glm::vec3 off = p.y > 0 ? offsetTop : offsetBottom;
        shifted.push_back({p.x, p.y + off.y, p.z, p.w});
    }
    Lathe(b, shifted, seg, glm::mat3(1));
}

void Wheel(Builder& b, float radius, float width, float round, int seg) {
    // Tyre along local x: lathe about y, then turned so the axle is x.
    glm::mat3 axes(glm::vec3(0, -1, 0), glm::vec3(1, 0, 0), glm::vec3(0, 0, 1));  // y -> x
    float hw = width / 2;
    // At most 90% of the half width, so a flat tread band remains between the two shoulders.
    round = std::clamp(round, 0.0f, std::min(hw, radius) * 0.9f);
    std::vector<glm::vec4> profile;
    float rim = radius * 0.62f;
    // The profile starts at the rim on the -y side, goes out along the sidewall, round one
    // shoulder, across the tread, round the other and back to the rim. For radius 0.5 the rim lies
    // at 0.31.
    profile.push_back({rim, -hw, 0, -1});
    profile.push_back({radius - round, -hw, 0, -1});
    int steps = 4;
    for (int i = 0; i <= steps; ++i) {
        float a = -PI / 2 + (PI / 2) * i / steps;
        profile.push_back({radius - round + std::cos(a) * round, -hw + round + std::sin(a) * round, std::cos(a), std::sin(a)});
    }
    for (int i = 0; i <= steps; ++i) {
        float a = (PI / 2) * i / steps;
        profile.push_back({radius - round + std::cos(a) * round, hw - round + std::sin(a) * round, std::cos(a), std::sin(a)});
    }
    profile.push_back({radius - round, hw, 0, 1});
    profile.push_back({rim, hw, 0, 1});
    Lathe(b, profile, seg, axes);
    // Hub caps, slightly sunk.
    Disc(b, hw * 0.8f, rim, seg, true, axes);
    Disc(b, -hw * 0.8f, rim, seg, false, axes);
    // Inner wall of the rim between cap and tyre side.
    Lathe(b, {{rim, -hw, -1, 0}, {rim, -hw * 0.8f, -1, 0}}, seg, axes);
    // The radial normal is -1 here, so these walls face the axle, unlike the tread.
    Lathe(b, {{rim, hw * 0.8f, -1, 0}, {rim, hw, -1, 0}}, seg, axes);
}
}  // namespace

const char* ToString(MeshKind kind) {
    switch (kind) {
        case MeshKind::BOX: return "box";
        case MeshKind::ROUNDED_BOX: return "roundedBox";
        case MeshKind::CYLINDER: return "cylinder";
        case MeshKind::WHEEL: return "wheel";
        case MeshKind::SPHERE: return "sphere";
        case MeshKind::CAPSULE: return "capsule";
        case MeshKind::PLANE: return "plane";
    }
    // Reached only by a value outside the enum.
    return "box";
}

// Matches against ToString, so each name is spelled in one place, with case significant. A new
// kind must also join this list to be found; on failure `out` is unchanged.
bool ParseMeshKind(const std::string& text, MeshKind& out) {
    for (MeshKind k : {MeshKind::BOX, MeshKind::ROUNDED_BOX, MeshKind::CYLINDER, MeshKind::WHEEL, MeshKind::SPHERE,
                       MeshKind::CAPSULE, MeshKind::PLANE})
        if (text == ToString(k)) {
            out = k;
            return true;
        }
    return false;
}

MeshData BuildMesh(MeshKind kind, const MeshParams& p) {
    Builder b;
    int seg = std::clamp(p.segments, 6, 128);
    // The floor keeps zero or negative sizes from collapsing a face, whose cross product would
    // then have no direction to normalise.
    glm::vec3 h = glm::max(p.size, glm::vec3(1e-4f)) * 0.5f;
    switch (kind) {
        case MeshKind::BOX: Box(b, h); break;
        case MeshKind::ROUNDED_BOX: RoundedBox(b, h, p.cornerRadius, seg); break;
        case MeshKind::PLANE: b.Face({0, 0, 0}, {h.x, 0, 0}, {0, 0, -h.z}); break;
        case MeshKind::CYLINDER: Cylinder(b, p.radius, p.height, seg, glm::mat3(1)); break;
        case MeshKind::WHEEL: Wheel(b, p.radius, p.height, p.cornerRadius, seg); break;
        case MeshKind::SPHERE: Sphere(b, p.radius, seg, glm::vec3(0), glm::vec3(0)); break;
        case MeshKind::CAPSULE: {
            // Height counts the caps: radius 0.5 and height 2 give half = 0.5, so the wall runs
            // from -0.5 to 0.5 and each cap adds 0.5. A height of up to twice the radius leaves a
            // plain sphere.
            float half = std::max(0.0f, p.height / 2 - p.radius);
            Sphere(b, p.radius, seg, {0, half, 0}, {0, -half, 0});
            break;
        }
    }
    FixWinding(b.mesh);
    if (!b.mesh.vertices.empty()) {
        // Starts from a real vertex so the struct's zero defaults don't count as a point of the
        // shape.
        b.mesh.boundsMin = b.mesh.boundsMax = b.mesh.vertices[0].position;
        for (auto& v : b.mesh.vertices) {
            b.mesh.boundsMin = glm::min(b.mesh.boundsMin, v.position);
            b.mesh.boundsMax = glm::max(b.mesh.boundsMax, v.position);
        }
    }
    // A member of a local is not moved implicitly on return; without std::move both vectors would
    // be copied.
    return std::move(b.mesh);
}

}  // namespace engine
