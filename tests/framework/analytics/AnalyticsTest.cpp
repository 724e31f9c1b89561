/*
 * Follows analytics events from the moment they are added to the two back ends that receive them,
 * checking queueing, order, value conversion and the hand-over of the services from one owner to
 * another. Events wait until a Firebase wrapper is attached and has finished starting, and
 * ManualUpdate then sends them on. What the Adjust side received is read back from a file of JSON
 * lines in the test's directory, while Firebase is either a fake that counts or a wrapper with a
 * file of its own.
 */
#include "framework/analytics/Analytics.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/Application.h"
#include "framework/StorageTestSupport.h"
#include "framework/analytics/AdjustWrapper.h"
#include "framework/analytics/CpiTestKit.h"
#include "framework/analytics/FirebaseWrapper.h"

using namespace Velbo::HyperCasual;

namespace {

// A file that does not exist gives an empty list, since the stream fails to open and the loop
// never runs. Blank lines are skipped because parsing one would throw.
std::vector<Json> ReadLines(const std::filesystem::path& file) {
  std::vector<Json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (line.find_first_not_of(' ') != std::string::npos) lines.push_back(Json::parse(line));
  return lines;
}

class FakeFirebase : public IFirebaseWrapper {
 public:
  // Starts in the state that holds the queue back; a test has to change both flags to let events
  // through.
  bool initializing = true;
  bool ready = false;
  std::vector<std::string> received;
  int properties = 0;
  bool Initializing() const override { return initializing; }
  bool Ready() const override { return ready; }
  void SendEvent(const Analytics::Event& e) override { received.push_back(e.Name()); }
  void SendUserProperty(const Analytics::UserProperty&) override { ++properties; }
};

class AnalyticsTest : public StorageTest {
 protected:
  // The events the attribution stand-in was given, by "event_name".
  std::vector<Json> Forwarded() {
    std::vector<Json> out;
    // Keeps only event lines whose callback carries a name, and returns just the callback part, in
    // file order.
    for (const Json& j : ReadLines(dir / AdjustWrapper::kFileName))
      if (j["kind"] == "event" && j["callback"].contains("event_name")) out.push_back(j["callback"]);
    return out;
  }
};

TEST_F(AnalyticsTest, EventsWaitForTheBackEndAndThenGoOutInOrderWithThePropertyFirst) {
  AdjustWrapper adjust;
  Analytics analytics(&adjust);
  analytics.AddEvent("first");
  analytics.SetUserProperty({{"test_group_0", "A_1"}});
  analytics.AddEvent(Analytics::EventType::LevelStart, {Analytics::Param("level_index", 3)});
  FakeFirebase firebase;
  analytics.SetFirebase(&firebase);
  // The count is 2 although three calls were made: the user property is not held among the events.
  EXPECT_EQ(analytics.QueuedCount(), 2u);  // still starting
  firebase.initializing = false;
  firebase.ready = true;
  analytics.ManualUpdate();
  EXPECT_EQ(firebase.received, (std::vector<std::string>{"first", "level_start"}));
  EXPECT_EQ(firebase.properties, 1);
  // A later property is not sent again.
  analytics.SetUserProperty({{"test_group_0", "B_2"}});
  EXPECT_EQ(firebase.properties, 1);
  auto forwarded = Forwarded();
  // The three are the property, "first" and "level_start". The property leads even though it was
  // set after "first", and the second property, B_2, has added nothing.
  ASSERT_EQ(forwarded.size(), 3u);
  EXPECT_EQ(forwarded[0]["event_name"], "user_properties");
  EXPECT_EQ(forwarded[0]["test_group_0"], "A_1");
  EXPECT_EQ(forwarded[2]["event_name"], "level_start");
  // The number 3 was passed in, but the attribution side receives it as text.
  EXPECT_EQ(forwarded[2]["level_index"], "3");
}

TEST_F(AnalyticsTest, InDummyModeEventsGoOnlyToTheAttributionBackEndAtOnce) {
  AdjustWrapper adjust;
  Analytics analytics(&adjust);
  FirebaseWrapper dummy(true);
  analytics.SetFirebase(&dummy);
  analytics.AddEvent("vb_store_review");
  // Nothing is queued although ManualUpdate was never called, so the event left within AddEvent.
  EXPECT_EQ(analytics.QueuedCount(), 0u);
  EXPECT_EQ(Forwarded().size(), 1u);
  EXPECT_TRUE(ReadLines(dir / FirebaseWrapper::kFileName).empty());
}

TEST_F(AnalyticsTest, ParameterValuesKeepTheirTypesAndLimits) {
  // Texts keep their first 99 UTF-16 units; a character beyond the basic plane counts two.
  EXPECT_EQ(Analytics::Param("s", std::string(150, 'a')).StringValue, std::string(99, 'a'));
  EXPECT_EQ(Analytics::Param("s", (const char*)nullptr).StringValue, "");
  std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600
  std::string text;
  for (int i = 0; i < 60; ++i) text += emoji;
  // Sixty of these make 120 units. Forty-nine take 98 of the 99 allowed and a fiftieth would need
  // 100, so the cut falls between whole characters: 49 times 4 bytes of UTF-8.
  EXPECT_EQ(Analytics::Param("s", text).StringValue.size(), 49u * 4);

  Application app;  // the back end's dependency check completes in a later frame
  AdjustWrapper adjust;
  Analytics analytics(&adjust);
  FirebaseWrapper firebase(false);
  analytics.SetFirebase(&firebase);
  analytics.AddEvent("vb_revenue", {Analytics::Param("placement", "banner"), Analytics::Param("revenue", 0.5)});
  EXPECT_EQ(analytics.QueuedCount(), 1u);
  // The frame has to run before ManualUpdate: it completes the start-up check, and only then can
  // the queued event go out.
  app.RunFrame();
  analytics.ManualUpdate();
  auto lines = ReadLines(dir / FirebaseWrapper::kFileName);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["params"][0], (Json{{"key", "placement"}, {"type", "string"}, {"value", "banner"}}));
  EXPECT_EQ(lines[0]["params"][1]["type"], "float");
  // The same 0.5 is typed as a float in the Firebase file but reaches the attribution side as text
  // with 18 decimals.
  EXPECT_EQ(Forwarded().back()["revenue"], "0.500000000000000000");
}

TEST_F(AnalyticsTest, TheKitCountsLevelsAndSkipsEmptyTokens) {
  CpiTestKit kit;
  kit.SetPreferences(*prefs);
  kit.OnLevelStart();
  kit.OnLevelEnd(true);
  EXPECT_EQ(kit.Record().levelIndex, 1);
  std::shared_ptr<Analytics> analytics;
  std::shared_ptr<AdjustWrapper> adjust;
  // Fills both pointers for the caller. The kit goes on using the same queue afterwards, as the
  // later OnLevelStart shows.
  kit.ReleaseInnerServices(analytics, adjust);
  ASSERT_TRUE(analytics && adjust);
  EXPECT_EQ(kit.GetState(), CpiTestKit::State::Released);
  // The queue, now the caller's, still has the kit's events; the tokens are "" so none was sent.
  EXPECT_EQ(analytics->QueuedCount(), 4u);  // first open, session start, level start, level end
  for (const Json& j : ReadLines(dir / AdjustWrapper::kFileName)) EXPECT_NE(j["kind"], "event") << j.dump();
  // After the hand-over the kit's level events still reach the queue.
  kit.OnLevelStart();
  EXPECT_EQ(analytics->QueuedCount(), 5u);
  // A second run of the kit is no first open.
  CpiTestKit again;
  again.SetPreferences(*prefs);
  std::shared_ptr<Analytics> second;
  again.ReleaseInnerServices(second, adjust);
  EXPECT_EQ(second->QueuedCount(), 1u);  // session start only
  // The second kit never played a level, so this 1 was saved by the first one through the shared
  // Preferences.
  EXPECT_EQ(again.Record().levelIndex, 1);
}

TEST_F(AnalyticsTest, AttributionIsReportedAsTheStandInReceivesIt) {
  AdjustWrapper adjust;
  adjust.ManualStart(AdKeys{});
  // After 0.5 nothing has arrived, and by 1.1 in total it has, so the delay must stay between
  // those two sums.
  adjust.ManualUpdate(0.5f);
  EXPECT_FALSE(adjust.Attribution());
  adjust.ManualUpdate(0.6f);
  ASSERT_TRUE(adjust.Attribution());
  EXPECT_EQ(adjust.Attribution()->Network, "Organic");
  EXPECT_NE(adjust.Attribution()->ToString().find("[AttributeionInfo]\n\tAdId: "), std::string::npos);
  // The closing newline makes this match exactly 0 and not a longer number such as 0.5.
  EXPECT_NE(adjust.Attribution()->ToString().find("\tCostAmount: 0\n"), std::string::npos);
}

}  // namespace
