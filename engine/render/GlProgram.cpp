/*
 * Compiles and links a vertex and fragment shader pair and looks up uniforms by name, asking GL
 * once per name. A failed Build leaves no program and puts the program's name and the GL log in
 * `error`.
 */
#include "engine/render/GlProgram.h"

#include <vector>

namespace engine {

namespace {
GLuint Compile(GLenum type, const char* source, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed character, so an empty log still reads as a terminated string.
        std::vector<char> log(size_t(std::max(1, len)));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GlProgram::~GlProgram() {
    // Needs the GL context that made the program to be current.
    if (program) glDeleteProgram(program);
}

bool GlProgram::Build(const char* name, const char* vs, const char* fs, std::string& error) {
    if (program) glDeleteProgram(program);  // built again: the old program and its locations go
    program = 0;
    locations.clear();
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) {
        error = std::string(name) + ": " + error;
        return false;
    }
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        error = std::string(name) + ": " + error;
        return false;
    }
    program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    // GL only marks an attached shader for deletion, so the linked program is unaffected and the
    // shaders go when it does.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(size_t(std::max(1, len)));
        glGetProgramInfoLog(program, len, nullptr, log.data());
        error = std::string(name) + ": link: " + log.data();
        glDeleteProgram(program);
        program = 0;
        return false;
    }
    return true;
}

GLint GlProgram::Location(const char* uniform) {
    auto it = locations.find(uniform);
    if (it != locations.end()) return it->second;
    GLint loc = glGetUniformLocation(program, uniform);
    // A name the program does not use yields -1, which is cached as well; GL silently ignores
    // uniform calls with that location.
    locations.emplace(uniform, loc);
    return loc;
}

}  // namespace engine
