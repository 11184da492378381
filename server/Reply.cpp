/*
 * Builds reply envelopes: ok keeps success true and code 0, fail sets both, and toJSON adds
 * message_detail only when it is set.
 */
#include "Reply.h"

Reply Reply::ok(Value data, std::string message) {
  Reply r;
  r.data = std::move(data);
  r.message = std::move(message);
  return r;
}

Reply Reply::fail(std::string message, int code, Value data) {
  Reply r;
  r.success = false;
  r.code = code;
  r.message = std::move(message);
  r.data = std::move(data);
  return r;
}

Value Reply::toJSON() const {
  Value json{{"success", success}, {"code", code}, {"message", message}, {"data", data}};
  if (messageDetail) json["message_detail"] = *messageDetail;
  return json;
}
