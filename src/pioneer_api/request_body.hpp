// The body of every PioneerRx enterprise method call:
// {"MethodName":…,"Version":…,"ParameterCollection":[{"Name":…,"Value":…},…]},
// compact, keys in this order, texts escaped as JSON requires (quotation mark,
// reverse solidus, control characters) and otherwise written as UTF-8.
#pragma once
#include <string>
#include <vector>

namespace ve::pioneer_api {

struct PioneerApiParameter {
  std::string name;
  std::string value;
};

struct PioneerApiRequest {
  std::string method_name;
  std::string version = "1.0";
  std::vector<PioneerApiParameter> parameters;
};

// Bytes that are not UTF-8 are written as U+FFFD.
std::string write_pioneer_request(const PioneerApiRequest& request);

}  // namespace ve::pioneer_api
