#pragma once
// Timed pointer downs, moves and ups read from a JSON file and fed to Input as SDL events, so that
// headless runs and tests drive the same input pipeline as a window does.
//
// File format:
//   {"mouse": false,
//    "events": [{"t": 0.5, "type": "down", "id": 0, "x": 0.5, "y": 0.25},
//               {"t": 1.0, "type": "move", "id": 0, "x": 0.6, "y": 0.25},
//               {"t": 20,  "type": "up",   "id": 0}]}
// - "t": seconds on the run's clock (a number, 0 or more); events are applied in order of t, and
//   events with equal t in file order.
// - "type": "down", "move" or "up". "down" and "move" need "x" and "y"; "up" may have them (the
//   finger is lifted there) or not (it is lifted where it is).
// - "x", "y": the position as fractions of the screen's width and height, origin at the bottom-left
//   corner, y up (the engine's screen convention); 0 to 1 is on the screen, and -100 to 100 is
//   accepted.
// - "id": the finger, an integer 0 or more (default 0); fingers are independent.
// - "mouse": optional, default false; true feeds the mouse's left button instead of touches, and
//   "id" is ignored; a "move" with the button up moves the mouse without pressing it.
// A "move" or "up" of a finger that is not down, or a "down" of one that is, is an error.
// Unknown keys are ignored.
#include <string>
#include <vector>

#include "engine/Vector2.h"

class ScriptedInput {
 public:
  enum class Type { Down, Move, Up };
  struct Event {
    double t = 0;
    Type type = Type::Down;
    int id = 0;
    Vector2 position;  // normalised, bottom-left origin; an up without one gets the finger's last
    bool hasPosition = false;  // as written in the file
  };

  // Reads a script file; throws std::runtime_error naming the file and the faulty event.
  void Load(const std::string& path);
  // Reads a script from text; `name` stands for the file in error messages.
  void Parse(const std::string& text, const std::string& name = "scripted input");

  // Feeds every event with t <= time not fed yet, in order, through Input::HandleSdlEvent. Call once
  // per frame after Input::BeginFrame, with the run's clock.
  void Apply(double time);
  // Starts the script again from its first event (Input itself is not reset).
  void Rewind() { next = 0; }

  bool Mouse() const { return mouse; }
  const std::vector<Event>& Events() const { return events; }
  bool Finished() const { return next >= events.size(); }
  // Time of the last event, 0 for an empty script.
  double Duration() const { return events.empty() ? 0 : events.back().t; }

 private:
  void Feed(const Event& e);

  bool mouse = false;
  std::vector<Event> events;
  size_t next = 0;
};
