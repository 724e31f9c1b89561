/*
 * Runs coroutines on a CoRunner and checks when they resume, and how they nest, fail and are
 * stopped. The tests start routines built from local lambdas, move time on by hand through the
 * fixture's Frame, and compare a trace or counters with what is expected. Time is global, so it is
 * reset around each test. The lambdas and the locals they capture must stay alive for as long as
 * their routines can resume.
 */
#include <gtest/gtest.h>

#include "engine/AsyncOperation.h"
#include "engine/CoRunner.h"
#include "engine/Log.h"

namespace {
class CoTest : public ::testing::Test {
 protected:
  void SetUp() override { Time::Reset(); }
  void TearDown() override { Time::Reset(); }
  // One frame of the main loop, as far as routines are concerned.
  void Frame(double dt = 1.0 / 60.0) {
    // The new frame has to begin first: Tick resumes nothing while the frame is still the one in
    // which a routine began its wait.
    Time::BeginFrame(dt);
    runner.Tick();
  }
  std::vector<std::string> trace;
  CoRunner runner;
};

// Records its destruction, to see that a stopped routine's frame is really gone.
struct Guard {
  // Points at a local of the test, since the Guard itself is gone by the time the result is read.
  bool* flag;
  ~Guard() { *flag = true; }
};
}  // namespace

TEST_F(CoTest, RoutinesRunToTheirFirstWaitAtStartThenOncePerFrameInStartOrder) {
  // The name is taken by value, so it lives in the routine's frame and survives the waits.
  auto co = [this](std::string name, int steps) -> Co {
    for (int i = 0; i < steps; ++i) {
      trace.push_back(name + std::to_string(i));
      co_await NextFrame{};
    }
    trace.push_back(name + "end");
  };
  Time::BeginFrame(1.0 / 60.0);
  auto a = runner.Start(co("a", 2));
  runner.Start(co("b", 1));
  EXPECT_EQ(trace, (std::vector<std::string>{"a0", "b0"}));
  runner.Tick();  // same frame as the start: nothing resumes
  EXPECT_EQ(trace.size(), 2u);
  Frame();
  EXPECT_EQ(trace, (std::vector<std::string>{"a0", "b0", "a1", "bend"}));
  EXPECT_TRUE(runner.IsRunning(a));
  EXPECT_EQ(runner.Count(), 1);
  Frame();
  EXPECT_EQ(trace.back(), "aend");
  EXPECT_FALSE(runner.IsRunning(a));
  EXPECT_EQ(runner.Count(), 0);
}

TEST_F(CoTest, AnAwaitedRoutineRunsAtOnceAndItsCallerResumesWhenItEnds) {
  auto inner = [this](int frames) -> Co {
    trace.push_back("inner start");
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
    trace.push_back("inner end");
  };
  auto outer = [&, this]() -> Co {
    trace.push_back("outer start");
    co_await inner(0);  // ends without waiting: no frame passes
    trace.push_back("after instant " + std::to_string(Time::FrameCount()));
    // Kept in a variable so that IsDone can still be asked after the wait. It starts in frame 1,
    // waits twice and ends in frame 3, and its caller goes on within that same frame.
    Co held = inner(2);
    co_await held;
    trace.push_back("after held " + std::to_string(Time::FrameCount()) + (held.IsDone() ? " done" : ""));
  };
  Time::BeginFrame(1.0 / 60.0);
  runner.Start(outer());
  Frame();
  Frame();
  EXPECT_EQ(trace, (std::vector<std::string>{"outer start", "inner start", "inner end", "after instant 1",
                                             "inner start", "inner end", "after held 3 done"}));
  EXPECT_EQ(runner.Count(), 0);
}

TEST_F(CoTest, WaitsFollowScaledTimeConditionsAndOperations) {
  double resumedAt = -1, realAt = -1;
  bool flag = false;
  auto op = std::make_shared<AsyncOperation>();
  AsyncOperation byReference;
  int stage = 0;
  // Named, because a lambda's captures live in the lambda object, not in the routine's frame.
  auto scaled = [&]() -> Co {
    co_await WaitForSeconds(1.0);
    resumedAt = Time::UnscaledTime();
  };
  auto real = [&]() -> Co {
    co_await WaitForSecondsRealtime(1.0);
    realAt = Time::UnscaledTime();
  };
  auto staged = [&]() -> Co {
    co_await WaitUntil([&] { return flag; });
    stage = 1;
    co_await op;
    stage = 2;
    co_await byReference;
    co_await op;  // already done: costs no frame
    stage = 3;
    co_await WaitWhile([&] { return flag; });
    stage = 4;
  };
  runner.Start(scaled());
  runner.Start(real());
  runner.Start(staged());
  // Ten frames of 0.1 s make 1.0 s of real time but only 0.5 s of scaled time. The test runs 24
  // frames in all, and the scaled wait ends at the 20th, at 2.0 s unscaled.
  Time::SetTimeScale(0.5f);
  for (int i = 0; i < 10; ++i) Frame(0.1);
  EXPECT_EQ(stage, 0);
  flag = true;
  Frame(0.1);
  EXPECT_EQ(stage, 1);
  Frame(0.1);
  EXPECT_EQ(stage, 1);
  op->Complete();
  Frame(0.1);
  EXPECT_EQ(stage, 2);
  byReference.Complete();
  Frame(0.1);
  EXPECT_EQ(stage, 3);
  flag = false;
  for (int i = 0; i < 10; ++i) Frame(0.1);
  EXPECT_EQ(stage, 4);
  EXPECT_NEAR(realAt, 1.0, 1e-9);
  EXPECT_NEAR(resumedAt, 2.0, 1e-9);  // one second of game time at half speed
}

TEST_F(CoTest, AThrowingRoutineIsLoggedAndEndsAloneWhileTheOthersGoOn) {
  LogCapture log;
  int ticks = 0;
  auto failing = [this]() -> Co {
    trace.push_back("child before");
    co_await NextFrame{};
    throw std::runtime_error("child broke");
  };
  Co child;
  auto parent = [&, this]() -> Co {
    child = failing();
    // The child's exception does not come out of this wait: parent resumes normally and has to ask
    // Failed to learn of it.
    co_await child;
    trace.push_back(child.Failed() ? "parent resumed after failure" : "parent resumed");
  };
  auto counting = [&]() -> Co {
    for (;;) {
      ++ticks;
      co_await NextFrame{};
    }
  };
  auto badCondition = [this]() -> Co {
    co_await WaitUntil([]() -> bool { throw std::runtime_error("condition broke"); });
    trace.push_back("never");
  };
  runner.Start(parent());
  runner.Start(counting());
  auto predicateFails = runner.Start(badCondition());
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(trace, (std::vector<std::string>{"child before", "parent resumed after failure"}));
  EXPECT_TRUE(log.Contains("child broke", LogType::Exception));
  EXPECT_TRUE(log.Contains("condition broke", LogType::Exception));
  EXPECT_FALSE(runner.IsRunning(predicateFails));
  // One step inside Start plus one in each of the three frames; the failures beside it cost it
  // none.
  EXPECT_EQ(ticks, 4);
  EXPECT_EQ(runner.Count(), 1);
}

TEST_F(CoTest, StoppingDestroysTheRoutineAndTheOnesItAwaits) {
  bool innerGone = false, outerGone = false, selfGone = false;
  int selfSteps = 0;
  auto inner = [&]() -> Co {
    Guard g{&innerGone};
    for (;;) co_await NextFrame{};
  };
  auto outer = [&]() -> Co {
    Guard g{&outerGone};
    co_await inner();
  };
  CoRunner::Id self = 0;
  auto stopsItself = [&]() -> Co {
    Guard g{&selfGone};
    for (;;) {
      ++selfSteps;
      // The first step runs inside Start, before self has been assigned, so the stop waits for the
      // second step, when self holds the real id.
      if (selfSteps == 2) runner.Stop(self);
      co_await NextFrame{};
    }
  };
  // Only its address matters, as the key that StopOwnedBy looks for.
  int owner = 0;
  auto id = runner.Start(outer(), &owner);
  self = runner.Start(stopsItself());
  Frame();
  EXPECT_TRUE(runner.IsRunning(id));
  runner.StopOwnedBy(&owner);
  EXPECT_TRUE(innerGone);
  EXPECT_TRUE(outerGone);
  EXPECT_FALSE(runner.IsRunning(id));
  EXPECT_TRUE(selfGone);  // stopped itself in the frame above, gone at its next wait
  Frame();
  EXPECT_EQ(selfSteps, 2);
  EXPECT_EQ(runner.Count(), 0);

  LogCapture log;
  // A refused start returns 0 and logs an error instead of throwing.
  EXPECT_EQ(runner.Start(Co()), 0u);
  EXPECT_TRUE(log.Contains("empty or already started", LogType::Error));
}
