#pragma once
// Keeps what is being typed above the keyboard on screens whose fields sit in a scroll view
// (a table, a question page). While the keyboard is up for a text field or text view inside
// `root`, the nearest scroll view holding it that has room above the keyboard for it (or else
// the outermost) gets room at its bottom for the part the keyboard covers and scrolls the
// field, and whatever the screen names to go with it (the form's button), above the keyboard;
// a drag then stays within that room instead of dropping back. When the keyboard goes, the
// scroll view gets its insets and offset back.
//
// It moves no view frames: screens that lift their whole view do that themselves.
#include <functional>
#include <memory>

#include "quartz/CGGeometry.h"

class UIScrollView;
class UIView;

class KpKeyboardScroller : public std::enable_shared_from_this<KpKeyboardScroller> {
 public:
  // What else must show beside the field being edited, in window coordinates (an empty rect:
  // the field alone).
  using Companion = std::function<CGRect(const std::shared_ptr<UIView>& field)>;

  // Starts watching the keyboard for fields inside `root`; the watch ends with the returned
  // object, which the screen keeps.
  static std::shared_ptr<KpKeyboardScroller> watch(const std::shared_ptr<UIView>& root, Companion companion = {});

  // How far to scroll down so that `keep` (window coordinates) ends `margin` above `keyboardTop`
  // while `field`'s top stays at or below `visibleTop` (0 when nothing needs to move).
  static double scrollNeeded(CGRect field, CGRect keep, double visibleTop, double keyboardTop, double margin = 8);

 private:
  void keyboardWillShow(double keyboardTop);
  void keyboardWillHide();

  std::weak_ptr<UIView> root_;
  Companion companion_;
  std::weak_ptr<UIScrollView> scrolled_;
  double savedBottomInset_ = 0;
  double savedOffsetY_ = 0;
};
