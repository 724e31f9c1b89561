/*
 * Turns a JSON script into a time-ordered list of pointer events and replays them as the SDL
 * events a window would deliver. Parse does its checking up front: it reads the entries into a
 * local list, sorts them by time, then walks them in play order to reject impossible sequences and
 * fill in missing positions. Only a script that passes replaces the current one. Apply then moves
 * the cursor `next` through the list, and Feed converts each normalised position to SDL's top-left
 * convention and hands the event to Input.
 */
#include "engine/input/ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "engine/Serialization.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"

namespace {
constexpr double kMaxCoordinate = 100;

// The middle part drops out when `where` is empty, so a message reads "run.json: events[2]:
// reason" or just "run.json: reason".
[[noreturn]] void Fail(const std::string& name, const std::string& where, const std::string& reason) {
  throw std::runtime_error(name + ": " + where + (where.empty() ? "" : ": ") + reason);
}

ScriptedInput::Type ParseType(const Json& e, const std::string& name, const std::string& at) {
  auto it = e.find("type");
  if (it != e.end() && it->is_string()) {
    if (*it == "down") return ScriptedInput::Type::Down;
    if (*it == "move") return ScriptedInput::Type::Move;
    if (*it == "up") return ScriptedInput::Type::Up;
  }
  Fail(name, at, "\"type\" must be \"down\", \"move\" or \"up\"");
}

// The caller must have checked that the key exists, since at() throws its own error for a missing
// one. The negated comparison also turns away NaN, which a plain "greater than" test would let
// through.
float Coordinate(const Json& e, const char* key, const std::string& name, const std::string& at) {
  const auto& v = e.at(key);
  // Coordinates are fractions of the screen; far outside it they would overflow pixel arithmetic.
  if (!v.is_number() || !(std::fabs(v.get<double>()) <= kMaxCoordinate))
    Fail(name, at, std::string("\"") + key + "\" must be a number from -" + std::to_string((int)kMaxCoordinate) +
                       " to " + std::to_string((int)kMaxCoordinate) + " (fractions of the screen)");
  return v.get<float>();
}
}  // namespace

void ScriptedInput::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(path, "", "cannot open the scripted input file");
  std::stringstream text;
  text << in.rdbuf();
  Parse(text.str(), path);
}

void ScriptedInput::Parse(const std::string& text, const std::string& name) {
  Json doc;
  try {
    doc = ParseJsonText(text, name);
  } catch (const SerializationError& e) {
    throw std::runtime_error(e.what());
  }
  if (!doc.is_object()) Fail(name, "", "the document must be an object with an \"events\" array");
  bool readMouse = false;
  if (auto m = doc.find("mouse"); m != doc.end()) {
    if (!m->is_boolean()) Fail(name, "\"mouse\"", "must be true or false");
    readMouse = m->get<bool>();
  }
  auto list = doc.find("events");
  if (list == doc.end() || !list->is_array()) Fail(name, "", "\"events\" must be an array");

  std::vector<Event> read;
  for (size_t i = 0; i < list->size(); ++i) {
    const auto& e = (*list)[i];
    std::string at = "events[" + std::to_string(i) + "]";
    if (!e.is_object()) Fail(name, at, "must be an object");
    Event ev;
    auto t = e.find("t");
    if (t == e.end() || !t->is_number() || t->get<double>() < 0) Fail(name, at, "\"t\" must be a number of seconds, 0 or more");
    ev.t = t->get<double>();
    ev.type = ParseType(e, name, at);
    // In mouse mode each event keeps id 0, so the sequence check below tracks the button as if it
    // were one finger.
    if (auto id = e.find("id"); id != e.end() && !readMouse) {
      if (!id->is_number_integer() || id->get<long long>() < 0 || id->get<long long>() > 1000000)
        Fail(name, at, "\"id\" must be an integer from 0");
      ev.id = id->get<int>();
    }
    bool hasPosition = e.contains("x") || e.contains("y");
    if (hasPosition || ev.type != Type::Up) {
      if (!e.contains("x") || !e.contains("y")) Fail(name, at, "needs both \"x\" and \"y\"");
      ev.position = {Coordinate(e, "x", name, at), Coordinate(e, "y", name, at)};
      ev.hasPosition = true;
    }
    read.push_back(ev);
  }
  // Sorting comes before the sequence check because that check follows each finger in play order.
  // A down and an up that share t=1 keep their file order, so a tap of zero length stays valid.
  std::stable_sort(read.begin(), read.end(), [](const Event& a, const Event& b) { return a.t < b.t; });

  // A move or up of a finger that is not down, or a second down, is an authoring mistake that
  // would otherwise be silently dropped by Input.
  std::map<int, bool> down;
  std::map<int, Vector2> last;
  for (auto& ev : read) {
    bool& d = down[ev.id];
    std::string who = readMouse ? "the mouse button" : "finger " + std::to_string(ev.id);
    // Sorting has lost the file index, so errors from here on name the event by its time.
    std::ostringstream at;
    at << "event at t=" << ev.t;
    if (ev.type == Type::Down && d) Fail(name, at.str(), "\"down\" of " + who + ", which is already down");
    // The mouse may move with its button up (hovering); a finger exists only while down.
    bool hover = readMouse && ev.type == Type::Move;
    if (ev.type != Type::Down && !d && !hover)
      Fail(name, at.str(), std::string(ev.type == Type::Move ? "\"move\"" : "\"up\"") + " of " + who + ", which is not down");
    if (!hover) d = ev.type != Type::Up;
    // An up without a position lifts the finger where its previous event left it.
    if (!ev.hasPosition) ev.position = last[ev.id];
    // Hover moves are recorded too, so a mouse up without a position releases the button where the
    // latest move left the pointer.
    last[ev.id] = ev.position;
  }

  // The members change only here, after the last check, so a script that fails to parse leaves the
  // earlier one in place.
  mouse = readMouse;
  events = std::move(read);
  next = 0;
}

// The bound is inclusive, and a long frame delivers its whole backlog: with events at 0.5, 0.6 and
// 2, Apply(1) feeds the first two.
void ScriptedInput::Apply(double time) {
  while (next < events.size() && events[next].t <= time) Feed(events[next++]);
}

void ScriptedInput::Feed(const Event& ev) {
  SDL_Event e{};
  if (mouse) {
    // SDL's mouse coordinates count whole pixels (in window points) from the top-left corner.
    float s = Screen::PixelsPerPoint();
    int32_t px = (int32_t)std::lround(std::floor(ev.position.x * (float)Screen::Width()) / s);
    // On a 1920 pixel high screen y=0.25 is pixel row 480 from the bottom, which is row 1920 - 1 -
    // 480 = 1439 from the top; at 2 pixels per point that becomes 720 after rounding.
    int32_t py = (int32_t)std::lround(((float)Screen::Height() - 1 - std::floor(ev.position.y * (float)Screen::Height())) / s);
    if (ev.type == Type::Move) {
      e.type = SDL_MOUSEMOTION;
      e.motion.x = px;
      e.motion.y = py;
    } else {
      e.type = ev.type == Type::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = ev.type == Type::Down ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = px;
      e.button.y = py;
    }
  } else {
    e.type = ev.type == Type::Down ? SDL_FINGERDOWN : ev.type == Type::Move ? SDL_FINGERMOTION : SDL_FINGERUP;
    e.tfinger.touchId = Input::kInjectedTouchId;
    e.tfinger.fingerId = ev.id;
    e.tfinger.pressure = ev.type == Type::Up ? 0.0f : 1.0f;
    e.tfinger.x = ev.position.x;
    // SDL counts a finger's y downwards, so 0.25 is sent as 0.75 and Input's own flip gives 0.25
    // of the height again.
    e.tfinger.y = 1 - ev.position.y;
  }
  Input::HandleSdlEvent(e);
}
