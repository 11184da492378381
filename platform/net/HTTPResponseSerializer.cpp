#include "HTTPResponseSerializer.h"

#include "foundation/JSONDepth.h"
#include "foundation/Value.h"

namespace {
HTTPError replyError(HTTPError::Kind kind, const HTTPResponse& response, std::string text) {
  HTTPError error;
  error.kind = kind;
  error.localizedDescription = std::move(text);
  error.response = response;
  return error;
}
}  // namespace

const std::set<std::string>& HTTPResponseSerializer::JSONContentTypes() {
  static const std::set<std::string> types{"application/json", "text/json", "text/javascript"};
  return types;
}

std::optional<HTTPError> HTTPResponseSerializer::validate(Mode mode, const std::set<std::string>& acceptableTypes,
                                                          const HTTPResponse& response, Value& decoded) {
  decoded = nullptr;
  if (response.statusCode < 200 || response.statusCode > 299)
    return replyError(HTTPError::Kind::BadStatus, response,
                      "request failed with HTTP status " + std::to_string(response.statusCode));
  if (mode == Mode::Raw) {
    // A raw reply is decoded by its caller; JSON nested too deep for anyone to walk safely is
    // refused here, for every caller alike.
    const auto first = response.body.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && (response.body[first] == '{' || response.body[first] == '[') &&
        jsonNestedTooDeep(response.body))
      return replyError(HTTPError::Kind::CannotDecode, response, "the reply is nested too deep");
    return std::nullopt;
  }

  bool emptyBody = response.body.empty();
  // A reply without a type is let through only when it has no body either.
  if (!(response.MIMEType.empty() && emptyBody) && !acceptableTypes.count(response.MIMEType))
    return replyError(HTTPError::Kind::UnacceptableContentType, response,
                      "request failed: unacceptable content type \"" + response.MIMEType + "\"");
  if (emptyBody || response.body == " ") return std::nullopt;
  auto parsed = parseJSON(response.body);
  if (!parsed)
    return replyError(HTTPError::Kind::CannotDecode, response,
                      jsonNestedTooDeep(response.body) ? "the reply is nested too deep" : "the reply is not valid JSON");
  decoded = std::move(*parsed);
  return std::nullopt;
}
