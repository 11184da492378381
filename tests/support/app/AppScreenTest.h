#pragma once
// An app test that works its screens through the window's navigation controller: the root
// navigation, waiting for replies, clock time or a toast, and recording stand-ins in the slots
// of screens built elsewhere. Header only, for the suites whose fixtures share it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "app/AppDelegate.h"
#include "support/KpScreenSlots.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIWindow.h"

struct OpenedSlot {
  std::string className;
  Value args;
};

class AppScreenTest : public AppTest {
 protected:
  void TearDown() override {
    for (const auto& name : recorded_) KpScreenSlots::remove(name);
    AppTest::TearDown();
  }

  // The slot of `className` makes a plain screen titled by the class name and records its args
  // in `opened`, until the test ends.
  void record(const std::string& className) {
    recorded_.push_back(className);
    KpScreenSlots::set(className, [this, className](const Value& args) {
      opened.push_back({className, args});
      auto vc = std::make_shared<UIViewController>();
      vc->setTitle(className);
      return vc;
    });
  }
  std::vector<OpenedSlot> opened;

  // The window's root navigation controller (null while another root shows).
  std::shared_ptr<UINavigationController> nav() const {
    auto app = AppDelegate::APP();
    return app && app->window ? std::dynamic_pointer_cast<UINavigationController>(app->window->rootViewController()) : nullptr;
  }
  // Lets replies in and clock time pass, 50 ms at a step, until the predicate holds.
  bool settle(const std::function<bool()>& pred, double timeout = 15) {
    return runUntil(
        [&] {
          advance(0.05);
          return pred();
        },
        timeout);
  }
  // Waits (real time) for a toast holding the text.
  bool waitForToast(const std::string& text, double timeout = 15) {
    return runUntil([&] { return toastShows(text); }, timeout);
  }

 private:
  std::vector<std::string> recorded_;
};
