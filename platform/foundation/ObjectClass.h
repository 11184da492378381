#pragma once
// OBJECT_CLASS(Name), written once in a class's public section, gives the class
//   - className(): "Name" (virtual: the driver and log messages ask it of any object),
//   - Name::create(args...): std::make_shared<Name>(args...), then the class's didCreate() when
//     it has one (work that needs the shared pointer, such as a window registering itself),
//   - self() / weakSelf(): this object as std::shared_ptr<Name> / std::weak_ptr<Name>.
//
//   class StarRow : public UIView {
//    public:
//     OBJECT_CLASS(StarRow)
//     using UIView::UIView;
//   };
//   auto row = StarRow::create(CGRectMake(0, 0, 100, 20));
//   button->addTarget(row->self(), &StarRow::tap, UIControlEvents::TouchUpInside);
//
// create() forwards its arguments, so a braced frame needs its type named: create(CGRect{...}).
// A class without the macro reports its base's name and creates its base's type.
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

// Self_ is always Name: being a template parameter, it puts off compiling these bodies to their
// first use, so a class that is not shared (no shared_from_this) or has no didCreate() still
// compiles.
#define OBJECT_CLASS(Name)                                                                \
 public:                                                                                  \
  virtual std::string className() const { return #Name; }                                 \
  template <class Self_ = Name, class... Args>                                            \
  static std::shared_ptr<Name> create(Args&&... args) {                                   \
    static_assert(std::is_same_v<Self_, Name>);                                           \
    std::shared_ptr<Self_> object = std::make_shared<Self_>(std::forward<Args>(args)...); \
    if constexpr (requires { object->didCreate(); }) object->didCreate();                 \
    return object;                                                                        \
  }                                                                                       \
  template <class Self_ = Name>                                                           \
  std::shared_ptr<Self_> self() {                                                         \
    static_assert(std::is_same_v<Self_, Name>);                                           \
    return std::static_pointer_cast<Self_>(static_cast<Self_*>(this)->shared_from_this()); \
  }                                                                                       \
  template <class Self_ = Name>                                                           \
  std::shared_ptr<const Self_> self() const {                                             \
    static_assert(std::is_same_v<Self_, Name>);                                           \
    return std::static_pointer_cast<const Self_>(static_cast<const Self_*>(this)->shared_from_this()); \
  }                                                                                       \
  template <class Self_ = Name>                                                           \
  std::weak_ptr<Self_> weakSelf() {                                                       \
    return self<Self_>();                                                                 \
  }                                                                                       \
                                                                                          \
 public:
