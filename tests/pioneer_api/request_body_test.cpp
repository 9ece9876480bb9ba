#include "src/pioneer_api/request_body.hpp"

#include <gtest/gtest.h>

namespace ve::pioneer_api {
namespace {

TEST(PioneerRequestBody, IsCompactInTheFixedKeyOrder) {
  const PioneerApiRequest request{
      "SaleTransactionUpdateProofOfDelivery",
      "1.0",
      {{"RequestedByEmployeeID", "emp \"17\"\\"}, {"ProofOfDeliveryDocument", "line\nbreak \u00e9"}}};
  EXPECT_EQ(write_pioneer_request(request),
            R"({"MethodName":"SaleTransactionUpdateProofOfDelivery","Version":"1.0","ParameterCollection":[)"
            R"({"Name":"RequestedByEmployeeID","Value":"emp \"17\"\\"},)"
            "{\"Name\":\"ProofOfDeliveryDocument\",\"Value\":\"line\\nbreak \u00e9\"}]}");
  EXPECT_EQ(write_pioneer_request({"M", "1.0", {}}), R"({"MethodName":"M","Version":"1.0","ParameterCollection":[]})");
}

}  // namespace
}  // namespace ve::pioneer_api
