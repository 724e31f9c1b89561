#pragma once
// The state of work that finishes later (a load, an unload, an SDK call), polled frame by frame;
// a routine waits for it with `co_await op`.
class AsyncOperation {
 public:
  bool IsDone() const { return done; }
  float Progress() const { return done ? 1.0f : progress; }
  void SetProgress(float p) { progress = p; }
  void Complete() { done = true; }

 private:
  bool done = false;
  float progress = 0;
};
