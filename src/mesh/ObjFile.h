#pragma once
// Minimal Wavefront OBJ reading and writing for tools: positions (v) and polygon faces (f) with
// 1-based or negative indices in the forms a, a/b, a//c and a/b/c; everything else is skipped.
#include <memory>
#include <string>

#include "mesh/Model.h"

class ObjFile {
 public:
  // Throws std::runtime_error with a message naming the line when the file cannot be read or a
  // face refers to a missing position.
  static std::unique_ptr<Model> Read(const std::string& path);
  static std::unique_ptr<Model> Parse(const std::string& text, const std::string& name);
  // Positions and polygon faces of the model (each face with its own corners, in ring order).
  static std::string Format(const Model& model);
  static void Write(const Model& model, const std::string& path);
};
