#pragma once
// The replies the connection layer writes itself, before or instead of the library reading a
// request: each is the API's envelope with "Connection: close", for the connection ends after it.
// Refusals of a request the library has read are the error handler's, not these.
#include <string>

namespace Refusals {

// The 503 of a server with no room for the connection or its body.
std::string busy();
// The API's answer to a request that needs a log-in and has none (its body is left unread).
std::string notLoggedIn();
// The answer to a head the framer refuses with `status` (400, 414 or 431).
std::string ofHead(int status);

}  // namespace Refusals
