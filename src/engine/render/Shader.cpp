/*
 * Builds GL programs from GLSL text and sets their uniforms. Load reads both stage files, splices
 * in their includes and hands the text to Compile, which puts the version line in front, compiles
 * and links the two stages and wraps the program in a Shader. A failed step is logged and ends in
 * null. The setters look names up through Location and write to whichever program is current, so
 * Use must come first.
 */
#include "engine/render/Shader.h"

#include "engine/render/GL.h"

#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "engine/render/Window.h"

namespace {
bool ReadText(const std::string& path, std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  s << f.rdbuf();
  out = s.str();
  return true;
}

// Replaces `#include "X"` lines with the file X of `directory` (one level, enough for shared helpers).
bool ResolveIncludes(const std::string& directory, const std::string& file, std::string& source) {
  std::istringstream in(source);
  std::ostringstream out;
  std::string line;
  while (std::getline(in, line)) {
    size_t p = line.find("#include");
    // The directive counts only when nothing but spaces or tabs stand before it, so a
    // commented-out include passes through unchanged.
    if (p != std::string::npos && line.find_first_not_of(" \t") == p) {
      size_t a = line.find('"', p), b = line.rfind('"');
      std::string included;
      // For `#include "A"` a is 9 and b is 11, so substr(10, 1) gives A. With a single quote a
      // equals b, and with none a is npos; both are refused.
      if (a == std::string::npos || b <= a || !ReadText(directory + "/" + line.substr(a + 1, b - a - 1), included)) {
        Log::Error("Shader: " + file + ": cannot include " + line.substr(p));
        return false;
      }
      out << included << "\n";
    } else {
      out << line << "\n";
    }
  }
  source = out.str();
  return true;
}

// Returns 0 on failure, a name GL never gives to a shader, so Compile can test the result like a
// flag.
GLuint CompileStage(GLenum stage, const std::string& name, const std::string& source) {
  GLuint s = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[4096];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error("Shader: " + name + (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") + " does not compile: " + log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

std::unique_ptr<Shader> Shader::Load(const std::string& directory, const std::string& vertexFile,
                                     const std::string& fragmentFile, const std::string& versionLine) {
  std::string vs, fs;
  if (!ReadText(directory + "/" + vertexFile, vs) || !ReadText(directory + "/" + fragmentFile, fs)) {
    Log::Error("Shader: cannot read " + vertexFile + " or " + fragmentFile + " in " + directory);
    return nullptr;
  }
  if (!ResolveIncludes(directory, vertexFile, vs) || !ResolveIncludes(directory, fragmentFile, fs)) return nullptr;
  return Compile(vertexFile + "+" + fragmentFile, vs, fs, versionLine);
}

std::unique_ptr<Shader> Shader::Compile(const std::string& name, const std::string& vertexSource,
                                        const std::string& fragmentSource, const std::string& versionLine) {
  std::string prelude = versionLine + "\n";
  // GLSL ES has no default precision for floats in fragment shaders, nor for sampler2DShadow in
  // either stage. These lines follow the version line, which GLSL wants first. "#version 300 es"
  // contains " es"; "#version 330 core" does not.
  if (versionLine.find(" es") != std::string::npos)
    prelude += "precision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
  GLuint vs = CompileStage(GL_VERTEX_SHADER, name, prelude + vertexSource);
  // Skipped when the vertex stage failed, so below only vs can be left over to delete.
  GLuint fs = vs ? CompileStage(GL_FRAGMENT_SHADER, name, prelude + fragmentSource) : 0;
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    return nullptr;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Deleting an attached shader only marks it; GL frees it together with the program, so the link
  // result is not affected.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[4096];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::Error("Shader: " + name + " does not link: " + log);
    glDeleteProgram(p);
    return nullptr;
  }
  std::unique_ptr<Shader> shader(new Shader());
  shader->name = name;
  shader->program = p;
  shader->generation = Window::ContextGeneration();
  return shader;
}

// Programs go with their context, and the same number may name a program of a newer one, so
// nothing is deleted once the context is gone.
Shader::~Shader() {
  if (program && Window::ContextAlive(generation)) glDeleteProgram(program);
}

void Shader::Use() const { glUseProgram(program); }

int Shader::Location(const std::string& uniform) {
  auto it = locations.find(uniform);
  if (it != locations.end()) return it->second;
  int loc = glGetUniformLocation(program, uniform.c_str());
  // A -1 is stored too, so an absent uniform costs one GL query and not one per Set.
  locations.emplace(uniform, loc);
  return loc;
}

void Shader::Set(const std::string& u, int v) {
  if (int l = Location(u); l >= 0) glUniform1i(l, v);
}
void Shader::Set(const std::string& u, float v) {
  if (int l = Location(u); l >= 0) glUniform1f(l, v);
}
void Shader::Set(const std::string& u, Vector2 v) {
  if (int l = Location(u); l >= 0) glUniform2f(l, v.x, v.y);
}
void Shader::Set(const std::string& u, Vector3 v) {
  if (int l = Location(u); l >= 0) glUniform3f(l, v.x, v.y, v.z);
}
void Shader::Set(const std::string& u, Color v) {
  if (int l = Location(u); l >= 0) glUniform4f(l, v.r, v.g, v.b, v.a);
}
void Shader::Set(const std::string& u, const Matrix4x4& v) {
  // GL_FALSE means no transposing: GL reads v.m column by column.
  if (int l = Location(u); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, v.m);
}
