#pragma once
// How a screen answers the web API, written once. A reply whose `success` says no shows its
// `message` in an error toast and nothing else happens; a successful one goes on to the screen
// (which may show the reply's `message` in a success toast and leave its navigation); a request
// that got no reply shows a fixed text. The spinner a screen put on its view while the request
// ran is taken away first, and nothing runs once the screen has gone.
//
// A screen reads `success` as an integer (0 is a failure) unless its rule reads it as equal to 1
// (any other value is a failure) or as a boolean ("false", "no" and 0 are failures alike); each
// screen keeps its own reading.
#include <functional>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "network/KpNetwork.h"

class UIViewController;

class KpReply {
 public:
  // Integer: `success` not 0; IsOne: `success` equal to 1; Boolean: `success` true.
  enum class Reading { Integer, Boolean, IsOne };

  static bool succeeded(const Value& reply, Reading reading = Reading::Integer);
  // True for a successful reply; otherwise false, after the error toast with its `message`.
  static bool check(const Value& reply, Reading reading = Reading::Integer);
  // The success toast with the reply's `message`, then the screen leaves its navigation.
  static void showSuccessAndPop(const Value& reply, UIViewController& screen);

  // The reply block of a screen's request: the spinner goes, a failed reply is checked as
  // above, and a successful one reaches `then` while the screen is alive.
  template <class Screen>
  static KpNetwork::CompliteBlock onReply(const std::shared_ptr<Screen>& screen,
                                          std::function<void(Screen&, const Value&)> then,
                                          Reading reading = Reading::Integer) {
    std::weak_ptr<Screen> weak = screen;
    return [weak, then = std::move(then), reading](const Value& reply) {
      auto self = weak.lock();
      if (!self) return;
      hideSpinner(*self);
      if (check(reply, reading) && then) then(*self, reply);
    };
  }
  // The reply block of a form that is done once the server agrees: a failed reply is checked as
  // above; a successful one shows its `message` in a success toast and the screen, if it is
  // still there, leaves its navigation.
  static KpNetwork::CompliteBlock toastThenPop(const std::shared_ptr<UIViewController>& screen,
                                               Reading reading = Reading::Integer);
  // The block for a request that got no reply: the spinner goes and `text` shows in an error
  // toast (while the screen is alive).
  static KpNetwork::FailBlock onFailure(const std::shared_ptr<UIViewController>& screen, std::string text);

 private:
  static void hideSpinner(UIViewController& screen);
};
