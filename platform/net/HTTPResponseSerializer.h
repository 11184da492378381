#pragma once
// Judges a reply: JSON mode wants a 2xx status, a JSON media type and a body that decodes (an
// empty body or one single blank decodes to null without error); raw mode wants a 2xx status and
// refuses a JSON body nested deeper than kMaxJSONDepth.
#include <optional>
#include <set>
#include <string>

#include "HTTPError.h"
#include "HTTPResponse.h"
#include "foundation/ValueFwd.h"

class HTTPResponseSerializer {
 public:
  enum class Mode { JSON, Raw };

  // "application/json", "text/json", "text/javascript".
  static const std::set<std::string>& JSONContentTypes();

  // nullopt when the reply is acceptable; `decoded` then holds the JSON value (null in raw mode).
  static std::optional<HTTPError> validate(Mode mode, const std::set<std::string>& acceptableTypes,
                                           const HTTPResponse& response, Value& decoded);
};
