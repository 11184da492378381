/*
 * Ties each request to a purpose record held by its owner and to the process-wide session counter.
 * start raises the purpose's serial and keeps the newest request weakly, so live can compare
 * serials and sessions and onItsWay can see whether that request came back.
 */
#include "network/KpRequestOwner.h"

#include "foundation/NSNotificationCenter.h"

namespace {
std::uint64_t currentSession = 1;
}

bool KpRequestTicket::live() const {
  if (!request_) return false;
  auto purpose = request_->purpose.lock();
  // A ticket goes stale when drop, dropAll or the owner's end frees the purpose, when a later
  // start raises newest, or when beginSession moves the counter on.
  return purpose && purpose->newest == request_->serial && request_->session == KpRequestOwner::session();
}

void KpRequestTicket::finish() const {
  if (request_) request_->back = true;
}

KpRequestTicket KpRequestOwner::start(const std::string& purpose) {
  auto& entry = purposes_[purpose];
  if (!entry) entry = std::make_shared<KpRequestTicket::Purpose>();
  auto request = std::make_shared<KpRequestTicket::Request>();
  request->purpose = entry;
  request->serial = ++entry->newest;
  request->session = session();
  // Kept weakly, so once every ticket and guarded block holding the request is gone, onItsWay
  // reports false even if no block ran.
  entry->onItsWay = request;
  return KpRequestTicket(request);
}

bool KpRequestOwner::onItsWay(const std::string& purpose) const {
  auto found = purposes_.find(purpose);
  if (found == purposes_.end()) return false;
  auto request = found->second->onItsWay.lock();
  return request && !request->back && request->session == session();
}

bool KpRequestOwner::anyOnItsWay() const {
  for (const auto& [name, entry] : purposes_)
    if (onItsWay(name)) return true;
  return false;
}

void KpRequestOwner::drop(const std::string& purpose) { purposes_.erase(purpose); }

void KpRequestOwner::dropAll() { purposes_.clear(); }

std::uint64_t KpRequestOwner::session() { return currentSession; }

void KpRequestOwner::beginSession() {
  // A single counter for all owners, so one call makes every earlier ticket stale at once.
  ++currentSession;
  NSNotificationCenter::defaultCenter().postNotificationName("KpUserSessionChanged");
}
