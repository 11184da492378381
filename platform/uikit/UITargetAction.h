#pragma once
// One target-action entry: a member function of a weakly held target, or a block. Two entries
// made from the same target and member function compare equal, so a list can keep a pair once.
// Actions may take no argument or the sender as std::shared_ptr<S> (S derived from Sender).
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

template <class Sender>
class UITargetAction {
 public:
  using Block = std::function<void(const std::shared_ptr<Sender>&)>;

  template <class Tgt, class T>
  UITargetAction(const std::shared_ptr<Tgt>& target, void (T::*action)()) {
    bind(castTarget<T>(target), action);
    call_ = [action](const std::shared_ptr<void>& tgt, const std::shared_ptr<Sender>&) {
      (static_cast<T*>(tgt.get())->*action)();
    };
  }

  template <class Tgt, class T, class A>
  UITargetAction(const std::shared_ptr<Tgt>& target, void (T::*action)(A)) {
    using S = typename std::remove_cvref_t<A>::element_type;
    bind(castTarget<T>(target), action);
    call_ = [action](const std::shared_ptr<void>& tgt, const std::shared_ptr<Sender>& sender) {
      (static_cast<T*>(tgt.get())->*action)(std::dynamic_pointer_cast<S>(sender));
    };
  }

  // A block entry; every block entry is distinct.
  explicit UITargetAction(Block block) : isBlock_(true) {
    call_ = [block = std::move(block)](const std::shared_ptr<void>&, const std::shared_ptr<Sender>& s) {
      if (block) block(s);
    };
  }

  // Same target object and same member function.
  bool sameAs(const UITargetAction& o) const {
    return !isBlock_ && !o.isBlock_ && targetId_ == o.targetId_ && actionId_ == o.actionId_;
  }
  bool hasTarget(const void* target) const { return !isBlock_ && targetId_ == target; }
  bool hasAction(const UITargetAction& o) const { return !isBlock_ && actionId_ == o.actionId_; }
  const void* targetId() const { return targetId_; }

  // Runs the action; false when the target is gone (nothing runs).
  bool invoke(const std::shared_ptr<Sender>& sender) const {
    if (isBlock_) {
      call_(nullptr, sender);
      return true;
    }
    auto t = target_.lock();
    if (!t) return false;
    call_(t, sender);
    return true;
  }

 private:
  template <class T, class Tgt>
  static std::shared_ptr<T> castTarget(const std::shared_ptr<Tgt>& target) {
    if constexpr (std::is_convertible_v<Tgt*, T*>) return target;
    else return std::dynamic_pointer_cast<T>(target);
  }
  template <class T, class M>
  void bind(const std::shared_ptr<T>& t, M action) {
    target_ = std::shared_ptr<void>(t);
    targetId_ = t.get();
    actionId_.assign(typeid(M).name());
    actionId_.push_back(':');
    actionId_.append(reinterpret_cast<const char*>(&action), sizeof(action));
  }

  std::weak_ptr<void> target_;
  const void* targetId_ = nullptr;
  std::string actionId_;
  bool isBlock_ = false;
  std::function<void(const std::shared_ptr<void>&, const std::shared_ptr<Sender>&)> call_;
};
