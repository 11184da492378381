#pragma once
// Why a request failed: the transport (no connection, time-out, certificate), the HTTP status, the
// content type, or a body that does not decode. The texts never hold the request's URL or fields,
// so an error can be logged without leaking what was sent.
#include <optional>
#include <string>

#include "HTTPResponse.h"

struct HTTPError {
  enum class Kind { Transport, BadStatus, UnacceptableContentType, CannotDecode, TooLarge, InvalidURL };

  Kind kind = Kind::Transport;
  // For transport errors the libcurl code, otherwise 0.
  int code = 0;
  std::string localizedDescription;
  // The reply when one arrived (bad status, wrong type, undecodable body).
  std::optional<HTTPResponse> response;

  long statusCode() const { return response ? response->statusCode : 0; }
  // What "%@" prints for the error: kind, code and description on one line.
  std::string description() const;
  bool isTimeout() const;
  bool isCertificateFailure() const;
};
