#pragma once
// The wire: one libcurl easy handle per exchange, run on the calling thread, and a small pool of
// network worker threads for the asynchronous client. Each exchange has its own connection; name
// lookups and TLS sessions are shared.
#include <cstddef>
#include <functional>
#include <optional>

#include "HTTPError.h"
#include "HTTPRequest.h"
#include "HTTPResponse.h"
#include "HTTPSecurityPolicy.h"

class HTTPTransport {
 public:
  struct Options {
    bool followRedirects = false;
    std::size_t maxResponseBytes = 64u << 20;
  };
  struct Result {
    std::optional<HTTPResponse> response;  // set whenever a reply arrived, whatever its status
    std::optional<HTTPError> error;        // transport failures only
  };

  // Sends the request and waits for the whole reply on the calling thread. Only http and https.
  static Result perform(const HTTPRequest& request, const HTTPSecurityPolicy& policy, const Options& options);
  // Runs `work` on one of the network worker threads.
  static void enqueue(std::function<void()> work);
  // Whether the calling thread is a network worker.
  static bool isWorkerThread();
};
