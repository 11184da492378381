/*
 * Formats an error for logs and classifies transport failures by their libcurl code.
 */
#include "HTTPError.h"

#include <curl/curl.h>

#include <sstream>

namespace {
const char* kindName(HTTPError::Kind kind) {
  switch (kind) {
    case HTTPError::Kind::Transport: return "transport";
    case HTTPError::Kind::BadStatus: return "status";
    case HTTPError::Kind::UnacceptableContentType: return "content-type";
    case HTTPError::Kind::CannotDecode: return "decoding";
    case HTTPError::Kind::TooLarge: return "too-large";
    case HTTPError::Kind::InvalidURL: return "url";
  }
  return "unknown";
}
}  // namespace

std::string HTTPError::description() const {
  std::ostringstream text;
  // A BadStatus error with a 404 response prints "HTTPError(status, status 404): " followed by the
  // description. The code appears only when it is non-zero.
  text << "HTTPError(" << kindName(kind);
  if (code != 0) text << ' ' << code;
  if (response && response->statusCode != 0) text << ", status " << response->statusCode;
  text << "): " << localizedDescription;
  return text.str();
}

// Only Transport errors carry a curl code, so other kinds never count as time-outs or certificate
// failures.
bool HTTPError::isTimeout() const { return kind == Kind::Transport && code == CURLE_OPERATION_TIMEDOUT; }

bool HTTPError::isCertificateFailure() const {
  return kind == Kind::Transport &&
         (code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_PINNEDPUBKEYNOTMATCH ||
          code == CURLE_SSL_CACERT_BADFILE || code == CURLE_SSL_CERTPROBLEM);
}
