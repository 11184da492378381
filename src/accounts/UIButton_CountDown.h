#pragma once
// The count-down of the verification-code buttons: the button shows "60s", "59s" ... "01s" and
// ignores touches, then shows its end title again. A dispatch timer source on the global queue
// counts; every change of the button is handed to the main queue, in order. The count keeps
// the button alive until it ends, even when its screen has gone.
#include <memory>
#include <string>

class UIButton;
class UIColor;

class UIButton_CountDown {
 public:
  // startWithTime:title:countDownTitle:mainColor:countColor:. The end title "重新获取" keeps the
  // background image "button2"; any other end title removes it while counting (the title is
  // dark grey then, to read on the field behind) and shows "feiji2" at the end.
  static void startWithTime(const std::shared_ptr<UIButton>& button, int timeLine, const std::string& title,
                            const std::string& subTitle, std::shared_ptr<UIColor> mColor,
                            std::shared_ptr<UIColor> color);
  // Does nothing (there is no early stop).
  static void stopWithTimer(const std::shared_ptr<UIButton>& button);

  // The text shown for `remaining` seconds: remaining modulo 61, at least two digits, then the
  // suffix.
  static std::string countText(int remaining, const std::string& subTitle);
};
