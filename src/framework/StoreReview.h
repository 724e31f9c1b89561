#pragma once
// The store's in-app review flow. The desktop stand-in logs the request and the launch and
// completes at once; it never reveals whether the player rated, as the real flow does not.
#include <string>

#include "engine/Co.h"

namespace Velbo::HyperCasual {

class StoreReview {
 public:
  // The error names the stand-in reports: "NoError" unless a failure is injected.
  std::string requestError = "NoError";
  std::string launchError = "NoError";
  Co CoRequestReview();
  int Requests() const { return requests; }

 private:
  int requests = 0;
};

}  // namespace Velbo::HyperCasual
