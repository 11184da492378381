#include "accounts/UIButton_CountDown.h"

#include <cstdio>
#include <mutex>
#include <set>

#include "foundation/DispatchQueue.h"
#include "foundation/DispatchSourceTimer.h"
#include "foundation/NSRunLoop.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"

namespace {

const char* const kVoiceEndTitle = "重新获取";

// One running count. The worker side touches only `remaining` and `finished` (under `lock`);
// the button and the timer are touched on the main queue only.
struct CountDown {
  std::mutex lock;
  int remaining = 0;
  bool finished = false;
  std::shared_ptr<UIButton> button;
  std::shared_ptr<DispatchSourceTimer> timer;
  std::string title;
  std::string subTitle;
  std::shared_ptr<UIColor> mainColor;
  std::shared_ptr<UIColor> countColor;
  // The title colour before the count, given back at its end.
  std::shared_ptr<UIColor> endTitleColor;
};

// The counts still running, owned here as the system owns a running timer; touched on the main
// queue only. A count leaves at its end. The timer's handler holds its count weakly, so that
// the count and its timer never keep each other alive.
std::set<std::shared_ptr<CountDown>>& runningCounts() {
  static auto* counts = new std::set<std::shared_ptr<CountDown>>();
  return *counts;
}

}  // namespace

std::string UIButton_CountDown::countText(int remaining, const std::string& subTitle) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%.2d", remaining % 61);
  return digits + subTitle;
}

void UIButton_CountDown::startWithTime(const std::shared_ptr<UIButton>& button, int timeLine,
                                       const std::string& title, const std::string& subTitle,
                                       std::shared_ptr<UIColor> mColor, std::shared_ptr<UIColor> color) {
  if (!button) return;
  const bool voice = title == kVoiceEndTitle;
  button->setBackgroundImage(voice ? UIImage::imageNamed("button2") : nullptr, UIControlStateNormal);

  auto state = std::make_shared<CountDown>();
  state->remaining = timeLine;
  state->button = button;
  state->title = title;
  state->subTitle = subTitle;
  state->mainColor = std::move(mColor);
  state->countColor = std::move(color);
  state->endTitleColor = button->titleColorForState(UIControlStateNormal);
  // Without its picture the button shows what lies behind it (the white code field): the
  // counting title is dark so that it reads there.
  if (!voice) button->setTitleColor(UIColor::darkGrayColor(), UIControlStateNormal);
  state->timer = DispatchSourceTimer::create(DispatchQueue::global());
  state->timer->setTimer(0, 1);
  // Runs on the global queue. The lock keeps firings one at a time and hands their changes to
  // the main queue in counting order.
  runningCounts().insert(state);
  std::weak_ptr<CountDown> weakState = state;
  state->timer->setEventHandler([weakState] {
    auto state = weakState.lock();
    if (!state) return;
    std::lock_guard<std::mutex> hold(state->lock);
    if (state->finished) return;
    if (state->remaining <= 0) {
      state->finished = true;
      dispatch_async_main([state] {
        if (state->timer) state->timer->cancel();
        state->timer.reset();
        runningCounts().erase(state);
        auto b = std::move(state->button);
        if (!b) return;
        b->setBackgroundColor(state->mainColor);
        const bool voiceEnd = state->title == kVoiceEndTitle;
        b->setBackgroundImage(UIImage::imageNamed(voiceEnd ? "button2" : "feiji2"), UIControlStateNormal);
        b->setTitle(state->title, UIControlStateNormal);
        b->setTitleColor(state->endTitleColor, UIControlStateNormal);
        b->setUserInteractionEnabled(true);
      });
      return;
    }
    const std::string text = countText(state->remaining, state->subTitle);
    dispatch_async_main([state, text] {
      auto& b = state->button;
      if (!b) return;
      b->setBackgroundColor(state->countColor);
      b->setTitle(text, UIControlStateNormal);
      b->setUserInteractionEnabled(false);
    });
    --state->remaining;
  });
  state->timer->resume();
}

void UIButton_CountDown::stopWithTimer(const std::shared_ptr<UIButton>&) {}
