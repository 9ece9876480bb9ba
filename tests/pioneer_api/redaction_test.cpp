#include "src/pioneer_api/redaction.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ve::pioneer_api {
namespace {

TEST(PioneerRedaction, HidesEveryProofOfDeliveryDocumentAndSortsTheMembers) {
  struct Case {
    std::string name;
    std::string payload;
    std::string logged;
  };
  for (
      const auto& c : std::vector<Case>{
          {"document in lower case, members re-ordered",
           R"({"MethodName":"M","Version":"1.0","ParameterCollection":[)"
           R"({"Name":"proofofdeliverydocument","Value":"abcd"},{"Name":"SaleTransactionID","Value":"42"}]})",
           R"({"MethodName":"M","ParameterCollection":[{"Name":"proofofdeliverydocument","Value":"[REDACTED:4 chars]"},)"
           R"({"Name":"SaleTransactionID","Value":"42"}],"Version":"1.0"})"},
          {"length in bytes", R"({"ParameterCollection":[{"Value":"\u00e9\u20ac","Name":"ProofOfDeliveryDocument"}]})",
           R"({"ParameterCollection":[{"Name":"ProofOfDeliveryDocument","Value":"[REDACTED:5 chars]"}]})"},
          {"a number as value", R"({"ParameterCollection":[{"Name":"PROOFOFDELIVERYDOCUMENT","Value":7}]})",
           R"({"ParameterCollection":[{"Name":"PROOFOFDELIVERYDOCUMENT","Value":"[REDACTED]"}]})"},
          {"no value", R"({"ParameterCollection":[{"Name":"ProofOfDeliveryDocument"}]})",
           R"({"ParameterCollection":[{"Name":"ProofOfDeliveryDocument","Value":"[REDACTED]"}]})"},
          {"two documents",
           R"({"ParameterCollection":[{"Name":"ProofOfDeliveryDocument","Value":"ab"},)"
           R"({"Name":"ProofOfDeliveryDocument","Value":"abc"}]})",
           R"({"ParameterCollection":[{"Name":"ProofOfDeliveryDocument","Value":"[REDACTED:2 chars]"},)"
           R"({"Name":"ProofOfDeliveryDocument","Value":"[REDACTED:3 chars]"}]})"},
          {"a longer name is another parameter",
           R"({"ParameterCollection":[{"Name":"ProofOfDeliveryDocuments","Value":"keep"}]})",
           R"({"ParameterCollection":[{"Name":"ProofOfDeliveryDocuments","Value":"keep"}]})"},
          {"no collection, still rewritten", "{ \"b\" : [1, 2],\n \"a\" : \"x\\u0001y\u00e9\" }",
           "{\"a\":\"x\\u0001y\u00e9\",\"b\":[1,2]}"},
          {"a collection that is no array", R"({"ParameterCollection":{"Name":"ProofOfDeliveryDocument"}})",
           R"({"ParameterCollection":{"Name":"ProofOfDeliveryDocument"}})"},
          {"not JSON", "Value=secret&x", "Value=secret&x"},
          {"empty", "", ""},
          {"nesting too deep to rewrite", std::string(200, '[') + std::string(200, ']'),
           std::string(200, '[') + std::string(200, ']')},
      }) {
    EXPECT_EQ(redact_pioneer_payload(c.payload), c.logged) << c.name;
  }
}

TEST(PioneerRedaction, PayloadsAreCutAfterRedaction) {
  // The document is hidden before the cut, so what is kept shows its marker.
  const std::string payload = R"({"Zpad":")" + std::string(5200, 'p') +
                              R"(","ParameterCollection":[{"Name":"ProofOfDeliveryDocument","Value":")" +
                              std::string(6000, 'D') + R"("}]})";
  const std::string whole =
      R"({"ParameterCollection":[{"Name":"ProofOfDeliveryDocument","Value":"[REDACTED:6000 chars]"}],"Zpad":")" +
      std::string(5200, 'p') + R"("})";
  EXPECT_EQ(redact_pioneer_payload(payload),
            whole.substr(0, 5000) + "... [truncated " + std::to_string(whole.size() - 5000) + " chars]");
  EXPECT_EQ(redact_pioneer_document(payload), whole);

  const std::string not_json(6000, 'x');
  EXPECT_EQ(redact_pioneer_payload(not_json), std::string(5000, 'x') + "... [truncated 1000 chars]");
}

}  // namespace
}  // namespace ve::pioneer_api
