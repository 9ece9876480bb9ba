/*
 * Builds the JSON text of a PioneerRx method call in an ordered JSON type, because the library's
 * default object would sort the keys.
 */
#include "src/pioneer_api/request_body.hpp"

#include <nlohmann/json.hpp>

namespace ve::pioneer_api {

std::string write_pioneer_request(const PioneerApiRequest& request) {
  nlohmann::ordered_json parameters = nlohmann::ordered_json::array();
  for (const auto& p : request.parameters) parameters.push_back({{"Name", p.name}, {"Value", p.value}});
  const nlohmann::ordered_json body{
      {"MethodName", request.method_name}, {"Version", request.version}, {"ParameterCollection", parameters}};
  // With the replace handler, dump does not throw on malformed UTF-8.
  return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace ve::pioneer_api
