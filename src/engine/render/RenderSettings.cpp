/*
 * Computes how much fog covers a given depth, by the chosen fog mode, and registers the component.
 */
#include "engine/render/RenderSettings.h"

#include <cmath>

#include "engine/ComponentRegistry.h"

float RenderSettings::FogFactor(float depth) const {
  if (!fog) return 0.0f;
  float d = std::fmax(depth, 0.0f);
  switch (fogMode) {
    case FogMode::Linear:
      // An empty or reversed range becomes a hard step at the end distance, avoiding a division by
      // zero.
      if (fogEndDistance <= fogStartDistance) return d >= fogEndDistance ? 1.0f : 0.0f;
      return Mathf::Clamp01((d - fogStartDistance) / (fogEndDistance - fogStartDistance));
    case FogMode::Exponential:
      return 1.0f - std::exp(-fogDensity * d);
    case FogMode::ExponentialSquared:
      return 1.0f - std::exp(-(fogDensity * d) * (fogDensity * d));
  }
  return 0.0f;
}

TW_REGISTER_COMPONENT(RenderSettings)
