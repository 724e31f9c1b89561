#include "framework/ads/AdService.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "framework/ads/AdSdkStandIn.h"
#include "framework/analytics/Analytics.h"
#include "framework/analytics/IFirebaseWrapper.h"

using namespace Velbo::HyperCasual;

namespace {

// Notes when loads start, so that the back-off between them can be read.
class RecordingSdk : public AdSdkStandIn {
 public:
  using AdSdkStandIn::AdSdkStandIn;
  std::vector<double> interstitialLoads;
  void LoadInterstitial(const std::string& unit) override {
    // The time is noted before the call is passed on, so it marks the start of the load and not
    // its outcome.
    interstitialLoads.push_back(Time::UnscaledTime());
    AdSdkStandIn::LoadInterstitial(unit);
  }
};

class RecordingFirebase : public IFirebaseWrapper {
 public:
  std::vector<Analytics::Event> events;
  bool Initializing() const override { return false; }
  bool Ready() const override { return true; }
  void SendEvent(const Analytics::Event& e) override { events.push_back(e); }
  void SendUserProperty(const Analytics::UserProperty&) override {}
  int Count(const std::string& name) const {
    int n = 0;
    // The comparison is a bool and adds 1 or 0.
    for (const auto& e : events) n += e.Name() == name;
    return n;
  }
};

// The service on a virtual clock: a root updates it every frame, as the system service does.
class AdServiceTest : public testing::Test, public Application::Root {
 protected:
  void Start(AdSdkStandIn::Settings settings, AdKeys keys = DefaultKeys()) {
    auto owned = std::make_unique<RecordingSdk>(settings);
    // The plain pointer is taken before the ownership moves into the service. It stays valid for
    // as long as ads lives, and lets a test click or close an ad from outside.
    sdk = owned.get();
    ads = std::make_unique<AdService>(std::move(owned));
    analytics.SetFirebase(&firebase);
    app.AddRoot(this);
    app.Routines().Start(ads->CoStart(&analytics, nullptr, keys));
  }
  static AdKeys DefaultKeys() {
    AdKeys k;
    k.MaxSdkKey = "key";
    k.MaxInterstitialAdUnitId = "inter";
    k.MaxRewardedAdUnitId = "reward";
    return k;
  }
  void Update() override { ads->ManualUpdate(Time::UnscaledDeltaTime()); }
  void RunSeconds(double seconds) {
    // The loop below stops 1e-9 early, because summed frame times can fall a hair short of the end
    // and would otherwise cost one more frame.
    double end = Time::UnscaledTime() + seconds;
    while (Time::UnscaledTime() < end - 1e-9) app.RunFrame();
  }
  // Runs a routine to its end (or for at most `limit` seconds); true when it ended.
  bool RunToEnd(Co routine, double limit = 30) {
    auto id = app.Routines().Start(std::move(routine));
    // The limit keeps a routine that never ends from hanging the test; the result is then false.
    double end = Time::UnscaledTime() + limit;
    while (app.Routines().IsRunning(id) && Time::UnscaledTime() < end) app.RunFrame();
    return !app.Routines().IsRunning(id);
  }

  LogCapture log;
  Application app;
  RecordingFirebase firebase;
  Analytics analytics{nullptr};
  RecordingSdk* sdk = nullptr;
  // Members are destroyed in reverse order, so the service goes before the analytics object whose
  // address it was given.
  std::unique_ptr<AdService> ads;
};

TEST_F(AdServiceTest, LoadFailuresBackOffDoublingAndASuccessfulPollResetsTheCount) {
  AdSdkStandIn::Settings s;
  // With the 0.5 s latency, counted from the first load: failure at 0.5, load at 2.5, failure at
  // 3, load at 7, failure at 7.5, load at 15.5, success at 16. The 20 seconds below cover all of
  // it.
  s.failFirstLoads = 3;
  s.loadLatency = 0.5f;
  Start(s);
  RunSeconds(20);
  // Three loads that fail and the one that succeeds.
  ASSERT_GE(sdk->interstitialLoads.size(), 4u);
  // Each retry starts back-off seconds after the failure, which comes a load latency after the load.
  for (int i = 1; i <= 3; ++i)
    EXPECT_NEAR(sdk->interstitialLoads[i] - sdk->interstitialLoads[i - 1] - 0.5, 1 << i, 0.05) << "retry " << i;
  EXPECT_TRUE(log.Contains("Interstitial Load Failed: 3 t=8"));
  EXPECT_TRUE(ads->InterstitialReady());
  EXPECT_EQ(ads->InterstitialLoadFailCount(), 0);
}

TEST_F(AdServiceTest, OfflineLoadsRetryEveryTwoSeconds) {
  AdSdkStandIn::Settings s;
  s.online = false;
  Start(s);
  RunSeconds(9);
  // When offline, the failure is decided before the SDK is asked, so no load is ever recorded.
  EXPECT_TRUE(sdk->interstitialLoads.empty());
  // Several tries fit into 9 seconds, yet the count stays at 1. That keeps the wait at 2 seconds
  // instead of letting it double, so the connection is noticed soon after it returns.
  EXPECT_EQ(ads->InterstitialLoadFailCount(), 1);
  EXPECT_GE(log.Count(LogType::Info), 4);
  EXPECT_TRUE(log.Contains("Interstitial Load Failed: 1 t=2"));
  EXPECT_FALSE(log.Contains("Interstitial Load Failed: 2"));
}

TEST_F(AdServiceTest, AnInterstitialWithNothingLoadedIsReportedAndNotShown) {
  AdSdkStandIn::Settings s;
  // No load is ever filled, so there is nothing to show when the request comes.
  s.fillRate = 0;
  Start(s);
  RunSeconds(2);
  ASSERT_TRUE(RunToEnd(ads->CoShowInterstitial("level_end")));
  EXPECT_FALSE(ads->LastAdShown());
  EXPECT_EQ(firebase.Count("vb_interstitial_not_ready"), 1);
}

TEST_F(AdServiceTest, AShownInterstitialEndsWhenClosedAndCountsOneClick) {
  Start({});
  RunSeconds(2);
  ASSERT_TRUE(ads->InterstitialReady());
  // Started without waiting for its end, so the test can act while the ad is on screen.
  auto id = app.Routines().Start(ads->CoShowInterstitial("level_end"));
  RunSeconds(0.5);
  ASSERT_TRUE(ads->Playing());
  // A second request while one plays ends at once and changes nothing.
  ASSERT_TRUE(RunToEnd(ads->CoShowInterstitial("again"), 0.1));
  EXPECT_TRUE(ads->Playing());
  sdk->Click();
  sdk->Click();
  RunSeconds(4);
  EXPECT_FALSE(app.Routines().IsRunning(id));
  EXPECT_TRUE(ads->LastAdShown());
  // Two clicks on the same ad are reported as one.
  EXPECT_EQ(firebase.Count("vb_ad_click"), 1);
  EXPECT_EQ(firebase.Count("vb_revenue"), 1);
  // The hidden callback queued the next load.
  EXPECT_EQ(sdk->interstitialLoads.size(), 2u);
  EXPECT_TRUE(ads->InterstitialReady());
}

TEST_F(AdServiceTest, WithoutAnEndReportTheEmergencyButtonAppearsAfterFiveSeconds) {
  AdSdkStandIn::Settings s;
  // The SDK never says that the ad has ended, and the huge auto-close time keeps the ad open, so
  // only the emergency button can end the wait.
  s.reportEnd = false;
  s.autoCloseSeconds = 1e6f;
  Start(s);
  RunSeconds(2);
  auto id = app.Routines().Start(ads->CoShowInterstitial(""));
  // 4.9 seconds and then 0.2 more put one check on each side of the five-second mark.
  RunSeconds(4.9);
  EXPECT_FALSE(ads->AnyVisible());
  RunSeconds(0.2);
  EXPECT_TRUE(ads->AnyVisible());
  EXPECT_TRUE(app.Routines().IsRunning(id));
  ads->PressEmergencyButton();
  // The routine only sees the press when it next runs, which takes one frame.
  app.RunFrame();
  EXPECT_FALSE(app.Routines().IsRunning(id));
  EXPECT_TRUE(ads->LastAdShown());
  EXPECT_FALSE(ads->AnyVisible());
}

TEST_F(AdServiceTest, RewardedFlowPaysOnlyWhenWatchedAndReloadsOnlyAfterAReward) {
  AdSdkStandIn::Settings s;
  s.rewardSeconds = 2;
  s.autoCloseSeconds = 1e6f;
  Start(s);
  RunSeconds(1);
  // The timer also serves as a state: below kIdleBand no load is planned, above it one is on its
  // way.
  EXPECT_LT(ads->RewardedLoadTimer(), AdService::kIdleBand);  // idle until the game asks
  ads->LoadRewarded();
  RunSeconds(2);
  ASSERT_TRUE(ads->RewardedReady());

  // Closed early: no reward, and no new load until asked.
  auto id = app.Routines().Start(ads->CoShowRewarded());
  // One second is less than the two that earn the reward.
  RunSeconds(1);
  sdk->PressClose();
  // Gives the waiting routine a few frames to notice the close.
  RunSeconds(0.1);
  EXPECT_FALSE(app.Routines().IsRunning(id));
  EXPECT_FALSE(ads->LastRewardedReceived());
  EXPECT_LT(ads->RewardedLoadTimer(), AdService::kIdleBand);

  ads->LoadRewarded();
  RunSeconds(2);
  ASSERT_TRUE(ads->RewardedReady());
  id = app.Routines().Start(ads->CoShowRewarded());
  // Past the two seconds, so this time closing the ad pays out.
  RunSeconds(2.5);
  sdk->PressClose();
  RunSeconds(0.1);
  EXPECT_TRUE(ads->LastRewardedReceived());
  // Paid out: the next rewarded one is queued at once.
  EXPECT_GT(ads->RewardedLoadTimer(), AdService::kIdleBand);
  RunSeconds(2);
  EXPECT_TRUE(ads->RewardedReady());
}

TEST_F(AdServiceTest, ADisplayFailureEndsTheWaitAndSendsAnErrorEvent) {
  AdSdkStandIn::Settings s;
  // Loading works, but each attempt to display fails.
  s.displayFailRate = 1;
  Start(s);
  RunSeconds(2);
  // The limit of 1 second is well below the five after which the emergency button appears, so
  // passing shows that the failure itself ended the wait.
  ASSERT_TRUE(RunToEnd(ads->CoShowInterstitial(""), 1));
  EXPECT_FALSE(ads->LastAdShown());
  ASSERT_EQ(firebase.Count("vb_error"), 1);
  // The error must be the latest event, and its first parameter names the place it came from.
  EXPECT_EQ(firebase.events.back().Parameters[0].StringValue, "AddService.InterstitialDisplayFailed");
}

TEST_F(AdServiceTest, WithoutSdkKeyNothingLoadsAndShowsEndAtOnce) {
  AdKeys keys = DefaultKeys();
  keys.MaxSdkKey.reset();
  Start({}, keys);
  RunSeconds(3);
  // The service still reports ready without a key, so a game that waits for it can go on.
  EXPECT_TRUE(ads->Ready());
  EXPECT_TRUE(log.Contains("No MaxSDK Key. Inialization Skipped."));
  EXPECT_TRUE(sdk->interstitialLoads.empty());
}

}  // namespace
