#include "AddressShares.h"

#include <utility>

#include "ClientConnection.h"

AddressShares::Admission AddressShares::admit(const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (open_ >= ceiling_) return Admission::Full;
  ++open_;
  int& open = perAddress_[address];
  if (open >= perAddressCap_) return Admission::OverAddress;
  ++open;
  return open_ > cap_ ? Admission::OverCap : Admission::Admitted;
}

void AddressShares::uncount(const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = perAddress_.find(address);
  if (it != perAddress_.end() && --it->second <= 0) perAddress_.erase(it);
}

void AddressShares::closed() {
  std::lock_guard<std::mutex> lock(mutex_);
  --open_;
}

const std::string* AddressShares::roomFrom(const std::string& own, const std::vector<const std::string*>& candidates) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto held = [this](const std::string& address) {
    const auto it = perAddress_.find(address);
    return it == perAddress_.end() ? 0 : it->second;
  };
  const std::string* from = nullptr;
  int most = held(own);
  for (const std::string* address : candidates) {
    const int count = held(*address);
    if (count > most || (count == most && (!from || *address == own))) {
      most = count;
      from = address;
    }
  }
  return from;
}

// While an address holds n workers, it takes one more only when more than n stay free. One
// address takes half of the workers at most, the next half of the rest, and so on; an address
// that holds none takes any free one. A client that does not read its replies holds a worker
// until its send times out: holding many, it holds up its own address's requests, while the
// workers left wait for the others.
bool AddressShares::startable(const std::string& address) const {
  const auto it = busyByAddress_.find(address);
  const int own = it == busyByAddress_.end() ? 0 : it->second;
  return workers_ - busyWorkers_ > own;
}

void AddressShares::start(const std::string& address) {
  ++busyWorkers_;
  ++busyByAddress_[address];
}

bool AddressShares::startOrWait(std::shared_ptr<ClientConnection> c) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!startable(c->address)) {
    waitingTurn_[c->address].push_back(std::move(c));
    return false;
  }
  start(c->address);
  return true;
}

std::vector<std::shared_ptr<ClientConnection>> AddressShares::finished(const std::string& address, bool& idle) {
  std::vector<std::shared_ptr<ClientConnection>> turn;
  std::lock_guard<std::mutex> lock(mutex_);
  --busyWorkers_;
  if (const auto it = busyByAddress_.find(address); it != busyByAddress_.end() && --it->second <= 0) {
    busyByAddress_.erase(it);
  }
  // A stopping server starts no worker: what still waits is closed with it.
  for (bool took = !stopping_; took && !waitingTurn_.empty();) {
    took = false;
    // One connection of each address in turn, starting past the address served last.
    auto it = waitingTurn_.upper_bound(lastTurn_);
    for (std::size_t seen = 0; seen < waitingTurn_.size(); ++seen, ++it) {
      if (it == waitingTurn_.end()) it = waitingTurn_.begin();
      if (!startable(it->first)) continue;
      start(it->first);
      lastTurn_ = it->first;
      turn.push_back(std::move(it->second.front()));
      it->second.pop_front();
      if (it->second.empty()) waitingTurn_.erase(it);
      took = true;
      break;
    }
  }
  idle = busyWorkers_ == 0 && waitingTurn_.empty();
  return turn;
}

void AddressShares::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopping_ = true;
}

std::vector<std::shared_ptr<ClientConnection>> AddressShares::takeWaiting() {
  std::vector<std::shared_ptr<ClientConnection>> waiting;
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [address, queue] : waitingTurn_) {
    for (auto& c : queue) waiting.push_back(std::move(c));
  }
  waitingTurn_.clear();
  return waiting;
}
