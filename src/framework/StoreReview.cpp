/*
 * Walks through a simulated review flow over two frame waits, logging each stage and the errors it
 * was given.
 */
#include "framework/StoreReview.h"

#include "engine/Log.h"

namespace Velbo::HyperCasual {

Co StoreReview::CoRequestReview() {
  // Counted up front, so failed requests are included.
  ++requests;
  Log::Info("StoreReview stand-in: review flow requested");
  co_await NextFrame{};
  // A request error ends the flow before launch.
  if (requestError != "NoError") {
    Log::Warning("RequestReviewFlow Error: " + requestError);
    co_return;
  }
  Log::Info("StoreReview stand-in: review flow launched");
  co_await NextFrame{};
  if (launchError != "NoError") Log::Warning("LaunchReviewFlow Error: " + launchError);
  Log::Info("CoAndroidReview end : " + launchError);
}

}  // namespace Velbo::HyperCasual
