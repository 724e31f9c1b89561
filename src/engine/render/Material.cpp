/*
 * Keeps shader properties in maps by name. The constructor seeds the basic colours and floats, and
 * a lookup of a missing name returns a neutral value or null without adding an entry.
 */
#include "engine/render/Material.h"

#include "engine/render/Texture.h"

Material::Material(std::string shader_, std::string name_) : name(std::move(name_)), shader(std::move(shader_)) {
  colors["_BaseColor"] = Color::white();
  colors["_EmissionColor"] = Color::black();
  floats["_Metallic"] = 0.0f;
  floats["_Smoothness"] = 0.5f;
}

Color Material::GetColor(const std::string& property) const {
  auto it = colors.find(property);
  return it != colors.end() ? it->second : Color::clear();
}

float Material::GetFloat(const std::string& property) const {
  auto it = floats.find(property);
  return it != floats.end() ? it->second : 0.0f;
}

Texture* Material::GetTexture(const std::string& property) const {
  auto it = textures.find(property);
  return it != textures.end() ? it->second.get() : nullptr;
}

const std::vector<Vector4>* Material::GetVectorArray(const std::string& property) const {
  auto it = vectorArrays.find(property);
  // Points into the map: adding other properties leaves it valid, while setting this one again
  // changes the values seen through it.
  return it != vectorArrays.end() ? &it->second : nullptr;
}
