#pragma once
// The screen that judges what a question page's answer controls report (the training screen): an
// option tapped, a blank's "ok", a word chip dragged. A page that takes answers wires its controls
// to it; a read-only page wires nothing.
#include <memory>

class UIControl;
class UIGestureRecognizer;

class KpZAnswerTarget {
 public:
  virtual ~KpZAnswerTarget() = default;
  virtual void answerButtonClick(const std::shared_ptr<UIControl>& sender) = 0;
  virtual void okButtonClick(const std::shared_ptr<UIControl>& sender) = 0;
  virtual void move(const std::shared_ptr<UIGestureRecognizer>& pan) = 0;
};
