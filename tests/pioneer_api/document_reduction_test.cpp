// What of the courier's evidence goes to PioneerRx as ProofOfDeliveryDocument.
#include "src/pioneer_api/document_reduction.hpp"

#include <gtest/gtest.h>

namespace ve::pioneer_api {
namespace {

TEST(PodDocumentReduction, KeepsTheBase64DataAndNothingElse) {
  struct Case {
    std::string document;
    std::string sent;
  };
  for (const auto& c : std::vector<Case>{
           {"data:image/png;base64,iVBORw0KGgo=", "iVBORw0KGgo="},
           {"DATA:image/png;BASE64,iVBORw0KGgo=", "iVBORw0KGgo="},
           // The courier's body as a JSON string: the closing quotation mark must not stick to the data.
           {R"("data:image/png;base64,iVBORw0KGgo=")", "iVBORw0KGgo="},
           {R"("data:image\/png;base64,iVBO\u0052w0KGgo=")", "iVBORw0KGgo="},
           // Plain Base64, as the proof-of-delivery document comes.
           {"JVBERi0xLjQK", "JVBERi0xLjQK"},
           {"", ""},
           // Commas outside a data URL are part of the document.
           {"first,second,third", "first,second,third"},
           {"abc,", "abc,"},
           {"base64-but-no-comma", "base64-but-no-comma"},
           // A data URL that is not Base64 is sent whole.
           {"data:text/plain,hello", "data:text/plain,hello"},
           // The data of an empty data URL is empty.
           {"data:image/png;base64,", ""},
           // One pair of surrounding quotation marks goes, whether the text is JSON or not.
           {R"("JVBERi0xLjQK")", "JVBERi0xLjQK"},
           {R"(""JVBERi0xLjQK"")", R"("JVBERi0xLjQK")"},
           {R"("a"b")", R"(a"b)"},
           {R"(")", R"(")"},
           {R"("")", ""},
           {R"("abc)", R"("abc)"},
           // A JSON text that is not a string is not read as one.
           {"[\"data:image/png;base64,AAAA\"]", "[\"data:image/png;base64,AAAA\"]"},
       }) {
    EXPECT_EQ(reduce_pod_document(c.document), c.sent) << c.document;
  }
}

}  // namespace
}  // namespace ve::pioneer_api
