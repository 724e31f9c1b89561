// The service record and the game's progress inside it, from arbitrary text: reading never
// crashes, and whatever reads is written back as text that reads again to the same record.
#include <cstdint>
#include <string>

#include "engine/Log.h"
#include "engine/Serialization.h"
#include "framework/SystemServiceSaveData.h"
#include "game/SaveData.h"

namespace {
template <class T>
void RoundTrip(const Json& json, const char* where) {
  T first;
  try {
    FromJson(json, first, where);
  } catch (const SerializationError&) {
    return;
  }
  std::string text;
  try {
    text = ToJson(first).dump();
  } catch (const std::exception&) {
    return;  // refused on writing (not UTF-8): nothing unreadable is written
  }
  T second;
  FromJson(ParseJsonText(text, where), second);  // must not throw
  if (ToJson(second).dump() != text) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LogCapture quiet;
  Json json;
  try {
    json = ParseJsonText(std::string((const char*)data, size), "fuzz");
  } catch (const SerializationError&) {
    return 0;
  }
  if (!json.is_object()) return 0;
  RoundTrip<Velbo::HyperCasual::SystemServiceSaveData>(json, "SystemService.SaveData");
  RoundTrip<SaveData>(json, "userData");
  // The progress as the game uses it: item queries run the legacy conversion.
  SaveData save;
  try {
    FromJson(json, save, "userData");
  } catch (const SerializationError&) {
    return 0;
  }
  for (SaveData::Item item : SaveData::EnumerateItems()) save.IsUnlockedItem(item);
  for (SaveData::Item item : save.EnumerateUnveiledAndLockedItems()) save.UnlockItem(item);
  save.GetUsingManColor();
  save.HasAnyToBeUnlocked();
  return 0;
}
