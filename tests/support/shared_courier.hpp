// One loopback courier for many tests; the process trusts its CA meanwhile.
#pragma once
#include <stdlib.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/courier_stub.hpp"
#include "tests/support/files.hpp"

namespace ve::testing {

class SharedCourier {
 public:
  SharedCourier() : certificates_(folder_.path()) {
    setenv("SSL_CERT_FILE", certificates_.ca.c_str(), 1);
    stub_.emplace(certificates_);
  }
  ~SharedCourier() {
    stub_.reset();
    unsetenv("SSL_CERT_FILE");
  }
  SharedCourier(const SharedCourier&) = delete;
  SharedCourier& operator=(const SharedCourier&) = delete;

  // One for the whole process, for suites that script it by tracking number.
  static SharedCourier& process_wide() {
    static SharedCourier courier;
    return courier;
  }

  CourierStub& stub() { return *stub_; }

  // A tracking number no other test of the process uses, so scripts never clash.
  std::string tracking(const std::string& name) { return "R" + std::to_string(++next_) + "-" + name; }

  // A status answer with the given code and (date, description) updates.
  void answer(const std::string& tracking, int code,
              const std::vector<std::pair<std::string, std::string>>& updates = {}) {
    nlohmann::json body{{"ID", "c-" + tracking},
                        {"TrackingNumber", tracking},
                        {"StatusCode", code},
                        {"VpodDownload", nullptr},
                        {"StatusUpdates", nlohmann::json::array()}};
    for (const auto& [date, description] : updates)
      body["StatusUpdates"].push_back(
          {{"Date", date}, {"Description", description}, {"Exception", false}, {"LocalTime", "10:00"}});
    stub_->answer("/api/Orders/" + tracking, 200, body.dump());
  }

 private:
  TempFolder folder_;
  TestCertificates certificates_;
  std::optional<CourierStub> stub_;
  int next_ = 0;
};

}  // namespace ve::testing
