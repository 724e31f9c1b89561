/*
 * Feeds JSON input scripts to ScriptedInput and checks the touches and mouse state that come out
 * of Input. Parse or Load validates the text and sorts the events by time; Apply(t) then sends the
 * events due by t, as touches or, with "mouse" set, as the left mouse button. Script positions are
 * fractions of the screen measured from the bottom left, and reach Input as pixels. Input and
 * Screen are global, so the fixture sets them around each test.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/input/ScriptedInput.h"

namespace {
class ScriptedInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    // A size that gives round pixels: 0.25 across is 250 and 0.75 up is 1500.
    Screen::SetSize(1000, 2000);
  }
  void TearDown() override {
    Input::Reset();
    Screen::SetSize(1080, 1920);
  }
  ScriptedInput script;

  void Frame(double t) {
    // Clears the last frame's button flags and moves touch phases on before this frame's events
    // arrive; in the other order the new events would be aged at once.
    Input::BeginFrame();
    script.Apply(t);
  }
};

// Returns the error message, or an empty string if the script was accepted. No expected fragment
// is found in an empty string, so an accepted script fails its case.
std::string ErrorOf(const std::string& text) {
  try {
    ScriptedInput s;
    s.Parse(text, "bad.json");
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}
}  // namespace

TEST_F(ScriptedInputTest, MalformedScriptsAreRejectedWithTheirFault) {
  struct Case {
    std::string text;
    const char* message;
  };
  // Covers syntax, field types and ranges, and also the order of events: a finger must go down
  // before it moves or lifts, and must not go down twice. 1e309 is beyond the range of a double,
  // so it already fails as JSON.
  const Case cases[] = {
      {"{", "bad.json: not valid JSON"},
      {"[]", "bad.json: the document must be an object"},
      {R"({"events": 3})", "bad.json: \"events\" must be an array"},
      {R"({"mouse": 1, "events": []})", "bad.json: \"mouse\": must be true or false"},
      {R"({"events": [5]})", "bad.json: events[0]: must be an object"},
      {R"({"events": [{"type": "down", "x": 0, "y": 0}]})", "events[0]: \"t\" must be a number"},
      {R"({"events": [{"t": -1, "type": "down", "x": 0, "y": 0}]})", "events[0]: \"t\" must be a number"},
      {R"({"events": [{"t": 0, "type": "tap", "x": 0, "y": 0}]})", "events[0]: \"type\" must be"},
      {R"({"events": [{"t": 0, "type": "down", "x": 0}]})", "events[0]: needs both \"x\" and \"y\""},
      {R"({"events": [{"t": 0, "type": "down", "x": "0", "y": 0}]})", "events[0]: \"x\" must be a number"},
      {R"({"events": [{"t": 0, "type": "down", "id": 1.5, "x": 0, "y": 0}]})", "\"id\" must be an integer"},
      {R"({"events": [{"t": 0, "type": "down", "id": -2, "x": 0, "y": 0}]})", "\"id\" must be an integer"},
      {R"({"events": [{"t": 1, "type": "move", "x": 0, "y": 0}]})", "event at t=1: \"move\" of finger 0, which is not down"},
      {R"({"events": [{"t": 1, "type": "up"}]})", "\"up\" of finger 0, which is not down"},
      {R"({"events": [{"t": 0, "type": "down", "x": 0, "y": 0}, {"t": 1, "type": "down", "x": 0, "y": 0}]})",
       "\"down\" of finger 0, which is already down"},
      {R"({"mouse": true, "events": [{"t": 1, "type": "up"}]})", "\"up\" of the mouse button, which is not down"},
      // Far off the screen, the pixel arithmetic would overflow.
      {R"({"events": [{"t": 0, "type": "down", "x": 1e300, "y": 0}]})", "\"x\" must be a number from -100 to 100"},
      {R"({"events": [{"t": 0, "type": "down", "x": 0, "y": -101}]})", "\"y\" must be a number from -100 to 100"},
      {R"({"events": [{"t": 1e309}]})", "bad.json: not valid JSON"},
      {"{\"events\": " + std::string(300, '[') + std::string(300, ']') + "}", "bad.json: arrays and objects nested deeper"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_NE(ErrorOf(c.text).find(c.message), std::string::npos) << ErrorOf(c.text);
  }
}

TEST_F(ScriptedInputTest, MissingFileIsNamed) {
  try {
    script.Load("no/such/script.json");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "no/such/script.json: cannot open the scripted input file");
  }
}

TEST_F(ScriptedInputTest, TouchEventsArriveAtTheirTimes) {
  script.Parse(R"({"events": [
      {"t": 0.5, "type": "down", "id": 3, "x": 0.25, "y": 0.75},
      {"t": 0.1, "type": "down", "id": 0, "x": 0.5, "y": 0.5, "note": "ignored"},
      {"t": 1.0, "type": "move", "id": 3, "x": 0.5, "y": 0.75},
      {"t": 2.0, "type": "up", "id": 3}]})");
  // Sorted by time; a finger's up without a position keeps its last one.
  ASSERT_EQ(script.Events().size(), 4u);
  EXPECT_EQ(script.Events()[0].id, 0);
  EXPECT_EQ(script.Events()[3].position, Vector2(0.5f, 0.75f));
  EXPECT_DOUBLE_EQ(script.Duration(), 2.0);

  Frame(0.0);
  EXPECT_EQ(Input::TouchCount(), 0);
  // Both downs, at 0.1 and 0.5, are due by now and begin in the same frame.
  Frame(0.5);
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(1).phase, Input::TouchPhase::Began);
  EXPECT_NEAR(Input::GetTouch(1).position.x, 250, 1e-3);
  EXPECT_NEAR(Input::GetTouch(1).position.y, 1500, 1e-3);
  Frame(0.9);
  EXPECT_EQ(Input::GetTouch(1).phase, Input::TouchPhase::Stationary);
  Frame(1.0);
  EXPECT_EQ(Input::GetTouch(1).phase, Input::TouchPhase::Moved);
  EXPECT_NEAR(Input::GetTouch(1).position.x, 500, 1e-3);
  EXPECT_FALSE(script.Finished());
  // A late frame still applies the up due at 2.0, and the touch ends where the move left it, at
  // 0.5 * 1000 = 500.
  Frame(5.0);
  EXPECT_EQ(Input::GetTouch(1).phase, Input::TouchPhase::Ended);
  EXPECT_NEAR(Input::GetTouch(1).position.x, 500, 1e-3);
  EXPECT_TRUE(script.Finished());
  EXPECT_FALSE(Input::MousePresent());
}

TEST_F(ScriptedInputTest, MouseScriptsDriveTheLeftButton) {
  // Unlike a finger, the mouse may move before its button is down. The id 4 has no effect: the
  // button is still the left one.
  script.Parse(R"({"mouse": true, "events": [
      {"t": 0, "type": "move", "x": 0.1, "y": 0.1},
      {"t": 1, "type": "down", "id": 4, "x": 0.5, "y": 0.25},
      {"t": 2, "type": "move", "x": 0.6, "y": 0.25},
      {"t": 3, "type": "up"}]})");
  EXPECT_TRUE(script.Mouse());
  Frame(0);
  EXPECT_TRUE(Input::MousePresent());
  EXPECT_EQ(Input::MousePosition(), Vector2(100, 200));
  EXPECT_FALSE(Input::GetMouseButton(0));
  Frame(1);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::MousePosition(), Vector2(500, 500));
  Frame(2);
  EXPECT_EQ(Input::MousePosition(), Vector2(600, 500));
  Frame(3);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Input::MousePosition(), Vector2(600, 500));
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(ScriptedInputTest, SampleScriptsLoad) {
  for (const char* name : {"drag", "two-fingers", "mouse-drag", "walk-forward"}) {
    SCOPED_TRACE(name);
    ScriptedInput s;
    // Built from the source folder, so the test does not depend on the working directory.
    EXPECT_NO_THROW(s.Load(std::string(TW_SOURCE_DIR) + "/assets/Test/Input/" + name + ".json"));
    EXPECT_GT(s.Events().size(), 0u);
  }
}

TEST_F(ScriptedInputTest, RewindReplaysFromTheStart) {
  // Both events fall in the first frame, yet the tap takes three frames to clear: begun in the
  // first, ended in the second, gone in the third.
  script.Parse(R"({"events": [{"t": 0, "type": "down", "x": 0.5, "y": 0.5}, {"t": 0, "type": "up"}]})");
  Frame(0);
  Frame(1);
  Frame(2);
  EXPECT_EQ(Input::TouchCount(), 0);
  script.Rewind();
  Frame(0);
  EXPECT_EQ(Input::TouchCount(), 1);
}
