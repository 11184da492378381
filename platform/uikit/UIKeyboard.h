#pragma once
// The on-screen keyboard: 216 points high along the bottom of the window of the text field or
// text view that is first responder. It follows the first responder: when one of those becomes
// first responder the keyboard posts will-show, appears, and posts did-show once its slide
// (0.25 s on the run-loop clock) is over; when editing ends it posts will-hide, goes, and posts
// did-hide after the slide. Notifications go to the default centre with a null object and the
// frames (window coordinates, as [x, y, width, height]) in the user info.
//
// It draws its own keys (a number pad for UIKeyboardType::NumberPad and the other digit pads,
// letters otherwise); a tap on a key types into the first responder. The keys are not text
// views, so what the keyboard shows never mixes with the screen's own texts.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ValueFwd.h"
#include "uikit/UITextField.h"
#include "uikit/UIView.h"

class UIWindow;

inline const std::string UIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline const std::string UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline const std::string UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline const std::string UIKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline const std::string UIKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline const std::string UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline const std::string UIKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline const std::string UIKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

class UIKeyboard : public UIView {
 public:
  static constexpr CGFloat kHeight = 216;
  static constexpr double kAnimationDuration = 0.25;
  // The title of the delete key and the return key.
  static const char* const kDeleteKey;
  static const char* const kReturnKey;
  static const char* const kSpaceKey;

  UIKeyboard();
  OBJECT_CLASS(UIKeyboard)
  // Above the screens; alert boxes go above it.
  int overlayLevel() const override { return 1; }

  // The one keyboard of the application.
  static std::shared_ptr<UIKeyboard> shared();
  // Tells the keyboard that the first responder may have changed. It brings itself in line on
  // the main queue (several calls in one turn make one change), so delegates' begin/end-editing
  // calls come before its notifications.
  static void firstResponderChanged();
  // The same, at once (tests and the run loop's own turn use it).
  void update();

  bool isVisible() const { return visible_; }
  UIKeyboardType keyboardType() const { return type_; }
  // The frame it has (or would have) on its window, in window coordinates.
  CGRect frameInWindow() const;
  // Titles of the keys shown, row by row.
  std::vector<std::string> keyTitles() const;
  // Presses the key with that title. False when hidden or there is no such key.
  bool pressKey(const std::string& title);

  // A frame from keyboard user info; CGRectZero when absent.
  static CGRect frameFromUserInfo(const Value& userInfo, const std::string& key);

  // Where each key is, in the keyboard's bounds.
  struct Key {
    std::string title;
    CGRect frame;
  };
  const std::vector<Key>& keys() const { return keys_; }

  void layoutSubviews() override;
  void drawRect(CGRect rect) override;
  // A touch that ends on a key types it; nothing beneath the keyboard is reached.
  void touchesBegan(const UITouchSet& touches, UIEvent* event) override { (void)touches, (void)event; }
  void touchesEnded(const UITouchSet& touches, UIEvent* event) override;

  // Back to hidden with no pending notifications (between tests).
  void reset();

 private:
  void show(const std::shared_ptr<UIWindow>& window, UIKeyboardType type);
  void hide();
  void typeKey(const std::string& title);
  static Value userInfo(CGRect begin, CGRect end);

  bool visible_ = false;
  UIKeyboardType type_ = UIKeyboardType::Default;
  std::weak_ptr<UIWindow> window_;
  std::weak_ptr<UIResponder> responder_;
  std::uint64_t slideTimer_ = 0;
  std::vector<std::vector<std::string>> rows_;
  std::vector<Key> keys_;
};
