/*
 * Wraps one GL program: Build makes it, Use binds it, and the Set overloads then write uniforms by
 * name through the location cache.
 */
#pragma once
#include <string>
#include <unordered_map>

#include <GLES3/gl3.h>
#include <glm/glm.hpp>

namespace engine {

// A linked GLSL ES 3.00 program with cached uniform locations.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    // The destructor deletes the GL program, so a copy would delete the same one twice.
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    bool Build(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error);
    void Use() const { glUseProgram(program); }
    GLint Location(const char* uniform);

    // glUniform calls write to the program in use, so call Use on this one before any Set.
    void Set(const char* u, int v) { glUniform1i(Location(u), v); }
    void Set(const char* u, float v) { glUniform1f(Location(u), v); }
    void Set(const char* u, const glm::vec2& v) { glUniform2f(Location(u), v.x, v.y); }
    void Set(const char* u, const glm::vec3& v) { glUniform3f(Location(u), v.x, v.y, v.z); }
    void Set(const char* u, const glm::vec4& v) { glUniform4f(Location(u), v.x, v.y, v.z, v.w); }
    // No transpose is needed, as glm stores matrices by column just as GL expects.
    void Set(const char* u, const glm::mat3& m) { glUniformMatrix3fv(Location(u), 1, GL_FALSE, &m[0][0]); }
    void Set(const char* u, const glm::mat4& m) { glUniformMatrix4fv(Location(u), 1, GL_FALSE, &m[0][0]); }

private:
    GLuint program = 0;
    std::unordered_map<std::string, GLint> locations;
};

}  // namespace engine
