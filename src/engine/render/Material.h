#pragma once
// Named shader properties (colours, floats, textures, vector arrays) for one surface; renderers
// share a material or own a private copy, and copying a material copies its properties.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Serialization.h"
#include "engine/Vector4.h"

class Texture;

class Material {
 public:
  // The built-in shaders; "Lit" shades with the light, shadows and fog, "Unlit" shows the colour
  // as it is (fogged), "Blur" averages taps of "_BaseMap" listed in "_Samples".
  explicit Material(std::string shader = "Lit", std::string name = "");
  Material(const Material&) = default;
  Material& operator=(const Material&) = default;

  std::string name;
  std::string shader;
  // Drawn after the opaque objects, far to near, blended by alpha.
  bool transparent = false;

  void SetColor(const std::string& property, Color value) { colors[property] = value; }
  // (0, 0, 0, 0) for a colour the material does not have.
  Color GetColor(const std::string& property) const;
  void SetFloat(const std::string& property, float value) { floats[property] = value; }
  float GetFloat(const std::string& property) const;
  void SetTexture(const std::string& property, std::shared_ptr<Texture> texture) { textures[property] = std::move(texture); }
  Texture* GetTexture(const std::string& property) const;
  void SetVectorArray(const std::string& property, std::vector<Vector4> values) { vectorArrays[property] = std::move(values); }
  const std::vector<Vector4>* GetVectorArray(const std::string& property) const;
  bool HasColor(const std::string& property) const { return colors.count(property) != 0; }
  bool HasFloat(const std::string& property) const { return floats.count(property) != 0; }

  const std::map<std::string, Color>& Colors() const { return colors; }
  const std::map<std::string, float>& Floats() const { return floats; }

  template <class V>
  void Fields(V& v) {
    v("name", name);
    v("shader", shader);
    v("transparent", transparent);
    v("colors", colors);
    v("floats", floats);
  }

 private:
  std::map<std::string, Color> colors;
  std::map<std::string, float> floats;
  std::map<std::string, std::shared_ptr<Texture>> textures;
  std::map<std::string, std::vector<Vector4>> vectorArrays;
};
