#include "framework/SystemService.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <limits>

#include "engine/ComponentRegistry.h"
#include "engine/DataDirectory.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/input/Screen.h"

TW_REGISTER_COMPONENT(Velbo::HyperCasual::SystemService)

namespace Velbo::HyperCasual {

namespace {

std::string Format(const char* format, double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace((unsigned char)s[b])) ++b;
  while (e > b && std::isspace((unsigned char)s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool ConvertBool(const std::optional<std::string>& text, bool defaultValue) {
  if (!text || text->empty()) return defaultValue;
  std::string lower = *text;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return (char)std::tolower(c); });
  if (lower == "on") return true;
  if (lower == "off") return false;
  return defaultValue;
}

template <class T>
T ConvertNumber(const std::optional<std::string>& text, T defaultValue) {
  if (!text || text->empty()) return defaultValue;
  std::string t = Trim(*text);
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  T value{};
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec != std::errc() || end != t.data() + t.size() || t.empty()) return defaultValue;
  return value;
}

std::string UtcNowText() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return buf;
}

// Creation time of a directory in whole seconds since 1970 (UTC), 0 when it does not exist.
// File systems without a birth time report the last change instead.
int64_t DirectoryCreateSeconds(const std::filesystem::path& dir) {
  struct statx sx {};
  if (statx(AT_FDCWD, dir.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) != 0) return 0;
  if (!S_ISDIR(sx.stx_mode)) return 0;
  return (sx.stx_mask & STATX_BTIME) ? (int64_t)sx.stx_btime.tv_sec : (int64_t)sx.stx_mtime.tv_sec;
}

}  // namespace

SystemService::SystemService() : random(std::random_device{}()) {}

SystemService::~SystemService() {
  if (logListener) Log::RemoveListener(logListener);
}

void SystemService::OnCreated() {
  if (Application* app = Application::Current()) app->AddRoot(this);
}

void SystemService::OnDestroy() {
  if (logListener) Log::RemoveListener(logListener);
  logListener = 0;
}

SystemService::RefreshRate SystemService::DisplayRefreshRate() {
  // The desktop window reports no refresh ratio yet; phones and monitors run at 60 Hz by default.
  return RefreshRate{};
}

int SystemService::ToFrameRate(RefreshRate rate) {
  if (rate.denominator == 0) return 0;
  float hz = (float)rate.numerator / (float)rate.denominator;
  return (int)std::nearbyint(hz);
}

void SystemService::ManualStart(CpiTestKit* /*cpiTestKit: its analytics queue is taken over once connected*/,
                                const AbTestEntries& abTestEntries, std::function<void()> onTestGroupAssign) {
  int frameRate = ToFrameRate(DisplayRefreshRate());
  Time::SetTargetFrameRate(frameRate);
  Log::Info("SystemService.ManualStart: refreshRate=" + std::to_string(frameRate));

  physicalWidth = Screen::Width();
  physicalHeight = Screen::Height();

  firstStart = !store.Read(resolutionSettings.defaultUrpDpi);
  if (firstStart) {
    store.Record().firstOpenTime = UtcNowText();
    QueueEvent("vb_first_open", Json{{"install_time", GetInstallTimestamp()}});
  }

  if (!store.Record().testGroupAssigned) {
    InitializeAbTests(abTestEntries);
    if (onTestGroupAssign) onTestGroupAssign();
  }

  if (!logListener)
    logListener = Log::AddListener([this](LogType type, const std::string& message) { OnLogMessage(type, message); });

  const auto& groups = store.Record().testGroupValues;
  for (size_t i = 0; i < groups.size(); ++i)
    if (analyticsSink) analyticsSink->SetUserProperty("test_group_" + std::to_string(i), groups[i]);

  // A missing build number is normal for a development build, so it is looked for quietly.
  if (!Resources::Resolve("Velbo/buildVersion", {"", ".txt"}).empty()) {
    if (auto text = Resources::LoadText("Velbo/buildVersion"))
      buildVersion = ConvertNumber<int>(Trim(*text), 0);
  }
}

void SystemService::InitializeAbTests(const AbTestEntries& entries) {
  auto& values = store.Record().testGroupValues;
  for (size_t slot = 0; slot < entries.size(); ++slot) {
    if (!entries[slot]) continue;
    const AbTestEntry& e = *entries[slot];
    if (e.values.empty()) {
      Log::Error("SystemService.InitializeAbTest(): Entry has no value. index=" + std::to_string(slot) +
                 " prefix=" + e.prefix);
      continue;
    }
    while ((int)values.size() < e.index) values.emplace_back();
    std::uniform_int_distribution<int> pick(0, (int)e.values.size() - 1);
    values.push_back(e.prefix + "_" + e.values[pick(random)]);
  }
  store.Record().testGroupAssigned = true;
  store.Save();
}

void SystemService::FrameUpdate(float unscaledDeltaTime) {
  float dt = std::min(unscaledDeltaTime, Time::MaximumDeltaTime());
  if (AdPlaying()) return;
  // Play time reaches storage with the next save.
  store.Record().totalPlayTime += dt;
  levelTime += dt;
  levelFrames += 1;
  interstitialTimer += dt;
}

void SystemService::OnLevelStart(bool sendEvent) {
  levelTime = 0;
  levelFrames = 0;
  if (sendEvent) QueueEvent("level_start", Json{{"total_play_time", (float)store.Record().totalPlayTime}});
  store.Save();
}

void SystemService::LogLevelResult(const char* label) {
  // A level that ends before its first frame has no average; 0 keeps the line readable.
  double avgMs = levelFrames > 0 ? levelTime * 1000.0 / levelFrames : 0.0;
  Log::Info(std::string(label) + Format("%.3f", levelTime) + " avgFrameTime=" + Format("%.2f", avgMs));
}

void SystemService::QueueLevelResultEvent(const std::string& name) {
  float avg = levelFrames > 0 ? levelTime / (float)levelFrames : 0.0f;
  QueueEvent(name, Json{{"level_time", levelTime},
                        {"avg_frame_time", avg},
                        {"total_play_time", (float)store.Record().totalPlayTime}});
}

void SystemService::OnLevelEnd(bool sendEvent) {
  LogLevelResult("LevelEnd: t=");
  if (sendEvent) QueueLevelResultEvent("level_end");
}

void SystemService::OnPastLevelEnd(bool sendEvent) {
  LogLevelResult("LevelEnd: t=");
  if (sendEvent) QueueLevelResultEvent("vb_past_level_end");
}

void SystemService::OnLevelFail(bool sendEvent) {
  LogLevelResult("LevelFail: t=");
  if (sendEvent) QueueLevelResultEvent("vb_level_fail");
}

void SystemService::OnPastLevelFail(bool sendEvent) {
  LogLevelResult("LevelFail: t=");
  if (sendEvent) QueueLevelResultEvent("vb_past_level_fail");
}

void SystemService::QueueEvent(const std::string& name, const Json& parameters) {
  if (analyticsSink) analyticsSink->QueueEvent(name, parameters);
}

void SystemService::OnLogMessage(LogType type, const std::string& message) {
  if (type == LogType::Exception) ReportException(message, "");
}

void SystemService::ReportException(const std::string& message, const std::string& stackTrace) {
  std::vector<std::string> pieces;
  size_t pos = 0;
  while (pos < stackTrace.size()) {
    if (stackTrace[pos] == '\n') {
      ++pos;
      continue;
    }
    if (pieces.size() == 7) {
      // The eighth piece keeps the rest of the text, line feeds and all.
      pieces.push_back(stackTrace.substr(pos));
      break;
    }
    size_t lf = stackTrace.find('\n', pos);
    if (lf == std::string::npos) lf = stackTrace.size();
    pieces.push_back(stackTrace.substr(pos, lf - pos));
    pos = lf + 1;
  }
  Json parameters{{"message", message}};
  std::string line = message + "\n";
  for (size_t i = 0; i < pieces.size(); ++i) {
    std::string key = "trace" + std::to_string(i + 1);
    parameters[key] = pieces[i];
    line += "\t" + key + ": " + pieces[i] + "\n";
  }
  Log::Error(line);
  QueueEvent("vb_exception", parameters);
}

int64_t SystemService::GetInstallTimestamp() {
  int64_t best = std::numeric_limits<int64_t>::max();
  try {
    std::filesystem::path data = DataDirectory::Path();
    std::filesystem::path assets = Resources::Root();
    for (const auto& dir : {data.parent_path(), assets.parent_path(), data, assets}) {
      if (dir.empty()) continue;
      Log::Info("GetDirectoryCreateTimestamp : " + dir.string());
      int64_t seconds = DirectoryCreateSeconds(dir);
      int64_t stamp = seconds * 1000000;
      if (seconds > 0) Log::Info("\t" + std::to_string(seconds) + " -> " + std::to_string(stamp));
      if (stamp > 0 && stamp < best) best = stamp;
    }
  } catch (const std::exception& e) {
    Log::Exception(e);
  }
  return best;
}

void SystemService::PressPrevLevelButton() {
  if (OnPrevLevelButton) OnPrevLevelButton();
}

void SystemService::PressNextLevelButton() {
  if (OnNextLevelButton) OnNextLevelButton();
}

Co SystemService::CoTryShowInterstitial(float /*interval*/, std::string /*placement*/) {
  // Without an advertisement service nothing is ever shown.
  lastInterstitialShown = false;
  co_return;
}

// --- A/B test groups ---

std::optional<std::string> SystemService::GetTestGroupRawValue(int index) const {
  const auto& values = store.Record().testGroupValues;
  if (index < 0 || index >= (int)values.size()) return std::nullopt;
  return values[index];
}

std::optional<std::string> SystemService::TryGetTestGroupStringValue(int index, const std::string& prefix) const {
  auto raw = GetTestGroupRawValue(index);
  std::string head = prefix + "_";
  if (!raw || raw->compare(0, head.size(), head) != 0) return std::nullopt;
  return raw->substr(head.size());
}

bool SystemService::HasTestGroupValue(const AbTestEntry& entry) const {
  return TryGetTestGroupStringValue(entry.index, entry.prefix).has_value();
}

std::string SystemService::GetTestGroupStringValue(int index, const std::string& prefix,
                                                   const std::string& defaultValue) const {
  return TryGetTestGroupStringValue(index, prefix).value_or(defaultValue);
}

std::string SystemService::GetTestGroupStringValue(const AbTestEntry& entry) const {
  return GetTestGroupStringValue(entry.index, entry.prefix, entry.values.empty() ? "" : entry.values[0]);
}

std::string SystemService::GetTestGroupStringValue(const AbTestEntry* entry, const std::string& defaultValue) const {
  return entry ? GetTestGroupStringValue(entry->index, entry->prefix, defaultValue) : defaultValue;
}

bool SystemService::GetTestGroupBoolValue(int index, const std::string& prefix, bool defaultValue) const {
  return ConvertBool(TryGetTestGroupStringValue(index, prefix), defaultValue);
}
bool SystemService::GetTestGroupBoolValue(const AbTestEntry& entry) const {
  return ConvertBool(GetTestGroupStringValue(entry), false);
}
bool SystemService::GetTestGroupBoolValue(const AbTestEntry* entry, bool defaultValue) const {
  return entry ? GetTestGroupBoolValue(entry->index, entry->prefix, defaultValue) : defaultValue;
}

int SystemService::GetTestGroupIntValue(int index, const std::string& prefix, int defaultValue) const {
  return ConvertNumber<int>(TryGetTestGroupStringValue(index, prefix), defaultValue);
}
int SystemService::GetTestGroupIntValue(const AbTestEntry& entry) const {
  return ConvertNumber<int>(GetTestGroupStringValue(entry), 0);
}
int SystemService::GetTestGroupIntValue(const AbTestEntry* entry, int defaultValue) const {
  return entry ? GetTestGroupIntValue(entry->index, entry->prefix, defaultValue) : defaultValue;
}

float SystemService::GetTestGroupFloatValue(int index, const std::string& prefix, float defaultValue) const {
  return ConvertNumber<float>(TryGetTestGroupStringValue(index, prefix), defaultValue);
}
float SystemService::GetTestGroupFloatValue(const AbTestEntry& entry) const {
  return ConvertNumber<float>(GetTestGroupStringValue(entry), 0.0f);
}
float SystemService::GetTestGroupFloatValue(const AbTestEntry* entry, float defaultValue) const {
  return entry ? GetTestGroupFloatValue(entry->index, entry->prefix, defaultValue) : defaultValue;
}

}  // namespace Velbo::HyperCasual
