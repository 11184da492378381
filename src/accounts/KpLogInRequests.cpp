#include "accounts/KpLogInRequests.h"

namespace {
const char* const kPurpose = "log in";
}

KpRequestOwner& KpLogInRequests::owner() {
  // Lives for the process: a log-in reply is handled even after its screen has gone.
  static auto* owner = new KpRequestOwner();
  return *owner;
}

KpRequestTicket KpLogInRequests::start() { return owner().start(kPurpose); }

bool KpLogInRequests::onItsWay() { return owner().onItsWay(kPurpose); }

void KpLogInRequests::succeeded() { KpRequestOwner::beginSession(); }
