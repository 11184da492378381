#pragma once
// A call that takes a Passkey<T> can only be made by T, or by a helper T handed a key to: only T
// can make one. Marks the calls that one platform class makes on another (a table's cells on
// their table), so a screen cannot make them by mistake.
//
//   void reorderTouch(Passkey<UITableViewCell>, ...);   // in UITableView
//   table->reorderTouch({}, ...);                        // in UITableViewCell
template <class T>
class Passkey {
  friend T;
  Passkey() = default;

 public:
  Passkey(const Passkey&) = default;
};
