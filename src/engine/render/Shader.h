#pragma once
// A linked GL program from GLSL files written without a #version line, so that one source serves
// GL 3.3 core and GLES 3.0; `#include "File"` pulls in a file of the same folder.
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/Color.h"
#include "engine/Matrix4x4.h"
#include "engine/Vector2.h"

class Shader {
 public:
  // Null, with the compiler's log, when a file is missing or does not compile or link.
  static std::unique_ptr<Shader> Load(const std::string& directory, const std::string& vertexFile,
                                      const std::string& fragmentFile, const std::string& versionLine);
  static std::unique_ptr<Shader> Compile(const std::string& name, const std::string& vertexSource,
                                         const std::string& fragmentSource, const std::string& versionLine);
  ~Shader();
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  void Use() const;
  unsigned Program() const { return program; }
  const std::string& Name() const { return name; }
  // -1 when the program has no such active uniform; answers are cached.
  int Location(const std::string& uniform);
  bool Has(const std::string& uniform) { return Location(uniform) >= 0; }

  // Setters for the program in use; a uniform the program does not have is ignored.
  void Set(const std::string& uniform, int value);
  void Set(const std::string& uniform, float value);
  void Set(const std::string& uniform, Vector2 value);
  void Set(const std::string& uniform, Vector3 value);
  void Set(const std::string& uniform, Color value);
  void Set(const std::string& uniform, const Matrix4x4& value);

 private:
  Shader() = default;

  std::string name;
  unsigned program = 0;
  unsigned generation = 0;
  std::unordered_map<std::string, int> locations;
};
