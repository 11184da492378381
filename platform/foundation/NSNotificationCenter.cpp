/*
 * Keeps a list of registrations, each pairing a weak observer with a shared block and a shared
 * active flag. A post copies the matching registrations out under a recursive mutex and calls them
 * after releasing it, so blocks may register, remove or post in turn. Removal clears the active
 * flag that the copies share, so a registration removed during a post is skipped. Expired
 * observers are purged at the start of each post.
 */
#include "NSNotificationCenter.h"

#include <algorithm>

NSNotificationCenter& NSNotificationCenter::defaultCenter() {
  static auto* center = new NSNotificationCenter();
  return *center;
}

void NSNotificationCenter::addObserver(const std::weak_ptr<const void>& observer, const std::string& name,
                                       Block block, const void* object) {
  auto locked = observer.lock();
  // An observer that is already gone, or an empty block, registers nothing. The raw address is
  // kept because removeObserver matches by address.
  if (!locked || !block) return;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  registrations_.push_back(Registration{observer, locked.get(), name, object,
                                        std::make_shared<Block>(std::move(block)), std::make_shared<bool>(true)});
}

std::shared_ptr<void> NSNotificationCenter::addObserverForName(const std::string& name, const void* object,
                                                               Block block) {
  // The token itself is the observer. The caller's shared_ptr keeps the registration alive, and
  // dropping it expires the weak reference.
  auto token = std::make_shared<int>(0);
  addObserver(token, name, std::move(block), object);
  return token;
}

void NSNotificationCenter::removeObserver(const void* observer) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto it = std::remove_if(registrations_.begin(), registrations_.end(), [&](const Registration& r) {
    if (r.address != observer) return false;
    *r.active = false;
    return true;
  });
  registrations_.erase(it, registrations_.end());
}

void NSNotificationCenter::removeObserver(const void* observer, const std::string& name, const void* object) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto it = std::remove_if(registrations_.begin(), registrations_.end(), [&](const Registration& r) {
    if (r.address != observer) return false;
    // An empty name or a null object matches every registration of that observer.
    if (!name.empty() && r.name != name) return false;
    if (object && r.object != object) return false;
    *r.active = false;
    return true;
  });
  registrations_.erase(it, registrations_.end());
}

void NSNotificationCenter::postNotificationName(const std::string& name, const void* object, const Value& userInfo) {
  std::vector<Registration> targets;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Registrations whose observer has gone end here.
    registrations_.erase(std::remove_if(registrations_.begin(), registrations_.end(),
                                        [](const Registration& r) {
                                          if (!r.observer.expired()) return false;
                                          *r.active = false;
                                          return true;
                                        }),
                         registrations_.end());
    for (const auto& r : registrations_) {
      if (!r.name.empty() && r.name != name) continue;
      if (r.object && r.object != object) continue;
      // Each copy shares its block and its active flag with the stored entry.
      targets.push_back(r);
    }
  }
  NSNotification note{name, object, userInfo};
  for (auto& r : targets) {
    if (!*r.active) continue;  // removed by an earlier observer of this post
    // Locking holds the observer alive for as long as its block runs.
    auto alive = r.observer.lock();
    if (!alive) continue;
    (*r.block)(note);
  }
}

std::size_t NSNotificationCenter::observerCount(const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return std::count_if(registrations_.begin(), registrations_.end(),
                       [&](const Registration& r) { return r.name == name && !r.observer.expired(); });
}

void NSNotificationCenter::reset() {
  std::vector<Registration> old;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (auto& r : registrations_) *r.active = false;
    // Swapping the list out means the blocks are destroyed when old leaves scope, after the lock
    // has been released.
    old.swap(registrations_);
  }
}
