#pragma once
// The analytics back end's local stand-in: it writes every event and user property it is given as
// a JSON line to "analytics.jsonl" in the data folder. Its dependency check completes in the
// frame after construction; in dummy mode it never initialises and is never ready.
#include <filesystem>
#include <memory>

#include "engine/JsonLinesFile.h"
#include "framework/analytics/IFirebaseWrapper.h"

namespace Velbo::HyperCasual {

class FirebaseWrapper : public IFirebaseWrapper {
 public:
  explicit FirebaseWrapper(bool isDummy, std::filesystem::path file = {});
  bool Initializing() const override;
  bool Ready() const override { return ready; }
  void SendEvent(const Analytics::Event& event) override;
  void SendUserProperty(const Analytics::UserProperty& userProperty) override;
  static constexpr const char* kFileName = "analytics.jsonl";

 private:
  void CompleteDependencyCheck() const;

  mutable bool initializing = false;
  mutable bool ready = false;
  long startFrame = 0;
  double startTime = 0;
  std::unique_ptr<JsonLinesFile> out;
};

}  // namespace Velbo::HyperCasual
