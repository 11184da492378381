#pragma once
// One choice of an alert controller: a title, a style and a handler run when it is chosen.
#include <functional>
#include <memory>
#include <string>

enum class UIAlertActionStyle { Default = 0, Cancel = 1, Destructive = 2 };

class UIAlertAction : public std::enable_shared_from_this<UIAlertAction> {
 public:
  using Handler = std::function<void(const std::shared_ptr<UIAlertAction>& action)>;

  UIAlertAction(std::string title, UIAlertActionStyle style, Handler handler)
      : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}
  static std::shared_ptr<UIAlertAction> actionWithTitle(const std::string& title, UIAlertActionStyle style,
                                                        Handler handler = {}) {
    return std::make_shared<UIAlertAction>(title, style, std::move(handler));
  }

  const std::string& title() const { return title_; }
  UIAlertActionStyle style() const { return style_; }
  bool enabled = true;
  // Runs the handler (if any) with this action.
  void perform() {
    if (handler_) handler_(shared_from_this());
  }

 private:
  std::string title_;
  UIAlertActionStyle style_;
  Handler handler_;
};
