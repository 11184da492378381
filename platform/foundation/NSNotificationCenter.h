#pragma once
// Synchronous notifications in registration order. A registration made for an observer ends when
// the observer is destroyed: a destroyed observer is never called.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Value.h"

struct NSNotification {
  std::string name;
  const void* object = nullptr;
  Value userInfo;
};

class NSNotificationCenter {
 public:
  using Block = std::function<void(const NSNotification&)>;

  static NSNotificationCenter& defaultCenter();

  // Registers `block` for `name` (empty = every name) and, when `object` is given, only for posts
  // with that object. The registration lives as long as `observer` does.
  void addObserver(const std::weak_ptr<const void>& observer, const std::string& name, Block block,
                   const void* object = nullptr);
  // Block form: the registration lives as long as the returned token is held.
  std::shared_ptr<void> addObserverForName(const std::string& name, const void* object, Block block);

  // `observer` is the address of the observing object (what its shared_ptr points at).
  void removeObserver(const void* observer);
  void removeObserver(const void* observer, const std::string& name, const void* object = nullptr);

  void postNotificationName(const std::string& name, const void* object = nullptr, const Value& userInfo = nullptr);

  // How many live registrations there are for `name` (tests).
  std::size_t observerCount(const std::string& name);
  // Drops every registration (between tests).
  void reset();

 private:
  struct Registration {
    std::weak_ptr<const void> observer;
    const void* address;
    std::string name;
    const void* object;
    std::shared_ptr<Block> block;
    std::shared_ptr<bool> active;
  };
  std::recursive_mutex mutex_;
  std::vector<Registration> registrations_;
};
