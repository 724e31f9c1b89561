/*
 * Turns OBJ text into a Model and back. Read loads a whole file and leaves the work to Parse,
 * which collects positions and polygon runs line by line; Write saves the text that Format builds.
 * Only positions and faces survive the trip, so normals, colours and texture coordinates are lost.
 */
#include "mesh/ObjFile.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

std::unique_ptr<Model> ObjFile::Read(const std::string& path) {
  // Binary mode leaves line ends alone; a trailing carriage return is skipped as white space by
  // the extractions in Parse.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::stringstream text;
  text << in.rdbuf();
  return Parse(text.str(), path);
}

std::unique_ptr<Model> ObjFile::Parse(const std::string& text, const std::string& name) {
  std::vector<Vector3> positions;
  std::vector<int> polygons;
  std::istringstream lines(text);
  std::string line;
  for (int lineNumber = 1; std::getline(lines, line); ++lineNumber) {
    std::istringstream in(line);
    std::string tag;
    in >> tag;
    // Always throws, so the code after a call can count on good input.
    auto fail = [&](const std::string& what) {
      throw std::runtime_error(name + ":" + std::to_string(lineNumber) + ": " + what);
    };
    if (tag == "v") {
      Vector3 p;
      if (!(in >> p.x >> p.y >> p.z)) fail("bad vertex");
      positions.push_back(p);
    } else if (tag == "f") {
      std::vector<int> corners;
      std::string token;
      while (in >> token) {
        size_t used = 0;
        long index = 0;
        try {
          index = std::stol(token, &used);
        } catch (const std::exception&) {
          fail("bad face index '" + token + "'");
        }
        // stol stops at the first character that is not part of the number. "7/2/5" gives 7 with
        // used = 1, and the slash there is accepted; "7x" is refused.
        if (used < token.size() && token[used] != '/') fail("bad face index '" + token + "'");
        // Negative indices count back from the latest position.
        long resolved = index < 0 ? (long)positions.size() + index : index - 1;
        // Only positions read so far count, so a face must follow its vertices. With 8 positions,
        // 1 resolves to 0, -1 to 7, and -9 fails.
        if (index == 0 || resolved < 0 || resolved >= (long)positions.size()) fail("face index out of range");
        corners.push_back((int)resolved);
      }
      if (corners.size() < 3) fail("face with fewer than three corners");
      polygons.push_back((int)corners.size());
      polygons.insert(polygons.end(), corners.begin(), corners.end());
    }
  }
  std::vector<Model::PrimitiveList> lists;
  lists.emplace_back(Model::PrimitiveType::Polygons, std::move(polygons));
  return std::make_unique<Model>(name, positions, std::span<const Vector3>(), std::span<const Vector4>(),
                                 std::span<const Vector2>(), std::span<const Color32>(), lists);
}

std::string ObjFile::Format(const Model& model) {
  std::string out;
  char buf[128];
  const auto& positions = model.VertexPositions();
  FlatHashMap<const VertexPosition*, int, PointerHash> index;
  for (size_t i = 0; i < positions.size(); ++i) {
    Vector3 p = positions[i]->Value();
    // Nine significant digits are enough to read back the same float.
    std::snprintf(buf, sizeof buf, "v %.9g %.9g %.9g\n", (double)p.x, (double)p.y, (double)p.z);
    out += buf;
    index.TryEmplace(positions[i], (int)i + 1);
  }
  for (const Face* f : model.Faces()) {
    out += "f";
    const HalfEdge* e = f->FirstEdge();
    // Faces are written by shared position, so seam vertices at one point get the same number.
    // Every corner's position must be in the model's position list, or the lookup has nothing to
    // return.
    for (int i = 0; i < f->EdgeCount(); ++i, e = e->Next()) out += " " + std::to_string(*index.Find(e->Begin()->VertexPosition()));
    out += "\n";
  }
  return out;
}

void ObjFile::Write(const Model& model, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << Format(model);
  // Flushing first brings out errors still held in the buffer; a failed open is caught here too.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}
