#pragma once
// What the analytics queue needs of its analytics back end.
#include "framework/analytics/Analytics.h"

namespace Velbo::HyperCasual {

class IFirebaseWrapper {
 public:
  virtual ~IFirebaseWrapper() = default;
  virtual bool Initializing() const = 0;
  virtual bool Ready() const = 0;
  virtual void SendEvent(const Analytics::Event& event) = 0;
  virtual void SendUserProperty(const Analytics::UserProperty& userProperty) = 0;
};

}  // namespace Velbo::HyperCasual
