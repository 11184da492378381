// The order of the appearance calls through push, pop, present, dismiss, tab switch and root
// replacement, with a child controller inside the root screen.
#include <gtest/gtest.h>

#include "UikitTest.h"
#include "foundation/Log.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UITabBar.h"
#include "uikit/UITabBarController.h"
#include "uikit/UIWindow.h"

namespace {

using Calls = std::vector<std::string>;

// Each hook appends "name.event" to the shared log, and destruction appends "name.dealloc", so a
// step can compare both the order of appearance calls and the moment the last owner lets go. The
// log is held by reference, so it must outlive every Screen; each test declares it before any
// controller.
class Screen : public UIViewController {
 public:
  Screen(std::string name, Calls& log) : name_(std::move(name)), log_(log) {}
  ~Screen() override { log_.push_back(name_ + ".dealloc"); }
  void viewDidLoad() override { log_.push_back(name_ + ".load"); }
  void viewWillAppear(bool) override { log_.push_back(name_ + ".willAppear"); }
  void viewDidAppear(bool) override { log_.push_back(name_ + ".didAppear"); }
  void viewWillDisappear(bool) override { log_.push_back(name_ + ".willDisappear"); }
  void viewDidDisappear(bool) override { log_.push_back(name_ + ".didDisappear"); }

 private:
  std::string name_;
  Calls& log_;
};

// A screen that hosts a child controller's view, as the side-menu shell does.
class Shell : public Screen {
 public:
  // The child "C" exists from construction but only joins A in viewDidLoad. The expected logs
  // therefore show C.load directly after A.load and C's calls directly after A's.
  Shell(Calls& log) : Screen("A", log), child(std::make_shared<Screen>("C", log)) {}
  // The order is add child, add its view, then announce the move. Asking for child->view() here is
  // what loads C inside A's load.
  void viewDidLoad() override {
    Screen::viewDidLoad();
    addChildViewController(child);
    view()->addSubview(child->view());
    child->didMoveToParentViewController(sharedAs<UIViewController>());
  }
  // This is public so the test can hold a weak pointer to the child and check at the end that it
  // was freed with its parent.
  std::shared_ptr<Screen> child;
};

class LifecycleTest : public UikitTest {};

// Splits on single spaces and drops empty pieces, so repeated or trailing spaces add no empty
// entries. For "a  b " it pushes "a" (0 to 1), skips the empty piece at 2, pushes "b" (3 to 4),
// then stops at 5, the size.
Calls split(const std::string& text) {
  Calls out;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

TEST_F(LifecycleTest, NavigationPresentationAndRootReplacement) {
  Calls log;
  auto window = UIWindow::create();
  window->makeKeyAndVisible();
  auto shell = std::make_shared<Shell>(log);
  // The weak pointers reach A after the local owner is dropped, and they prove at the end that A
  // and C were both freed.
  std::weak_ptr<Screen> weakShell = shell, weakChild = shell->child;
  auto nav = UINavigationController::initWithRootViewController(shell);
  // The navigation controller is now A's only owner, so A.dealloc can only appear when nav itself
  // goes in the last step.
  shell.reset();
  // b and m keep B and M alive until their steps reset them, which puts each dealloc last in its
  // step's expected log.
  std::shared_ptr<Screen> b, m;
  bool dismissed = false;

  // Each step runs on a cleared log, and the log must then equal its expected calls word by word.
  // In "second presentation refused", N is a temporary that nobody keeps, so only its dealloc
  // shows and its completion never runs. In "dismiss", the completion comes after the appearance
  // calls and before m.reset() frees M. In "replace root", X appears before A and C are freed by
  // nav.reset().
  struct Step {
    const char* name;
    std::function<void()> act;
    const char* expected;
  };
  const Step steps[] = {
      {"root", [&] { window->setRootViewController(nav); },
       "A.load C.load A.willAppear C.willAppear A.didAppear C.didAppear"},
      {"push", [&] { b = std::make_shared<Screen>("B", log); nav->pushViewController(b, true); },
       "A.willDisappear C.willDisappear B.load B.willAppear A.didDisappear C.didDisappear B.didAppear"},
      {"pop", [&] { nav->popViewControllerAnimated(true); b.reset(); },
       "B.willDisappear A.willAppear C.willAppear B.didDisappear A.didAppear C.didAppear B.dealloc"},
      {"push again without animation", [&] { nav->pushViewController(std::make_shared<Screen>("B", log), false); },
       "A.willDisappear C.willDisappear B.load B.willAppear A.didDisappear C.didDisappear B.didAppear"},
      {"pop to root", [&] { nav->popToRootViewControllerAnimated(true); },
       "B.willDisappear A.willAppear C.willAppear B.didDisappear A.didAppear C.didAppear B.dealloc"},
      {"present", [&] { m = std::make_shared<Screen>("M", log); weakShell.lock()->presentViewController(m, true); },
       "A.willDisappear C.willDisappear M.load M.willAppear A.didDisappear C.didDisappear M.didAppear"},
      {"second presentation refused",
       [&] { weakShell.lock()->presentViewController(std::make_shared<Screen>("N", log), true, [&] { log.push_back("N.shown"); }); },
       "N.dealloc"},
      {"dismiss", [&] { m->dismissViewControllerAnimated(true, [&] { dismissed = true; log.push_back("completion"); }); m.reset(); },
       "M.willDisappear A.willAppear C.willAppear M.didDisappear A.didAppear C.didAppear completion M.dealloc"},
      {"replace root", [&] { window->setRootViewController(std::make_shared<Screen>("X", log)); nav.reset(); },
       "A.willDisappear C.willDisappear X.load X.willAppear A.didDisappear C.didDisappear X.didAppear A.dealloc C.dealloc"},
  };
  for (const auto& step : steps) {
    // Names the failing step in the test output.
    SCOPED_TRACE(step.name);
    log.clear();
    step.act();
    EXPECT_EQ(log, split(step.expected));
  }
  // This shows that the dismiss completion ran as well as being logged.
  EXPECT_TRUE(dismissed);
  EXPECT_TRUE(weakShell.expired());
  EXPECT_TRUE(weakChild.expired());
  // The refused second presentation must have left this warning in the shared log.
  EXPECT_TRUE(Log::shared().contains("Warning: Attempt to present"));
}

TEST_F(LifecycleTest, TabSwitchAndTabBarHiddenWhilePushedScreensAskForIt) {
  Calls log;
  auto window = UIWindow::create();
  window->makeKeyAndVisible();
  auto t1 = std::make_shared<Screen>("T1", log);
  auto nav = UINavigationController::initWithRootViewController(t1);
  auto t2 = std::make_shared<Screen>("T2", log);
  auto tabs = UITabBarController::create();
  tabs->setViewControllers({nav, t2});
  window->setRootViewController(tabs);
  // Only the selected tab's controller loads and appears; T2 stays unloaded until it is selected
  // below.
  EXPECT_EQ(log, split("T1.load T1.willAppear T1.didAppear"));

  log.clear();
  auto pushed = std::make_shared<Screen>("P", log);
  // While P is on top, the tab bar must be hidden; popping P must show it again.
  pushed->hidesBottomBarWhenPushed = true;
  nav->pushViewController(pushed, true);
  EXPECT_TRUE(tabs->tabBar()->isHidden());
  // The tab bar controller is found through the navigation controller that P was pushed onto.
  EXPECT_EQ(pushed->tabBarController(), tabs);
  nav->popViewControllerAnimated(true);
  EXPECT_FALSE(tabs->tabBar()->isHidden());

  log.clear();
  tabs->setSelectedIndex(1);
  EXPECT_EQ(log, split("T1.willDisappear T2.load T2.willAppear T1.didDisappear T2.didAppear"));
  log.clear();
  tabs->setSelectedIndex(7);  // out of range: nothing happens
  tabs->setSelectedIndex(0);
  EXPECT_EQ(log, split("T2.willDisappear T1.willAppear T2.didDisappear T1.didAppear"));
  EXPECT_EQ(tabs->selectedIndex(), 0);

  // The item buttons are controls; removing them leaves a custom subview in place.
  auto custom = UIView::create(CGRectMake(0, 0, 10, 10));
  tabs->tabBar()->addSubview(custom);
  // Iterates over a copy of the subviews, because removeFromSuperview changes the bar's own list
  // during the loop.
  for (auto& sub : std::vector<std::shared_ptr<UIView>>(tabs->tabBar()->subviews()))
    if (sub->isControl()) sub->removeFromSuperview();
  // ASSERT stops the test here, so the next line never indexes an empty list.
  ASSERT_EQ(tabs->tabBar()->subviews().size(), 1u);
  EXPECT_EQ(tabs->tabBar()->subviews()[0], custom);
}

// Lays out on every appearance and asks for another layout from inside it, as a table reload
// does; that must not loop.
class Relayout : public UIViewController {
 public:
  // These count the layout callbacks; the test checks they stay equal and grow only a little per
  // appearance.
  int will = 0, did = 0;
  void viewWillLayoutSubviews() override { ++will; }
  void viewDidLayoutSubviews() override {
    ++did;
    // Asking for layout from inside viewDidLayoutSubviews must not start another pass at once. The
    // test allows fewer than five extra passes for one push and pop.
    view()->setNeedsLayout();
  }
};

TEST_F(LifecycleTest, LayoutCallsRunOnAppearanceWithoutLooping) {
  auto window = UIWindow::create();
  window->makeKeyAndVisible();
  auto screen = std::make_shared<Relayout>();
  auto nav = UINavigationController::initWithRootViewController(screen);
  window->setRootViewController(nav);
  EXPECT_GE(screen->will, 1);
  EXPECT_EQ(screen->will, screen->did);
  int before = screen->did;
  nav->pushViewController(UIViewController::create(), false);
  nav->popViewControllerAnimated(false);
  EXPECT_GT(screen->did, before);
  EXPECT_LT(screen->did, before + 5);
}

// A screen whose bar shows a view of its own in place of its title, given when it appears.
class TitledScreen : public UIViewController {
 public:
  // The identifier carries the screen's name; barTitle uses it to tell this view from the bar's
  // other subviews.
  explicit TitledScreen(std::string name) : titleView(UIView::create(CGRectMake(0, 0, 120, 30))) {
    titleView->accessibilityIdentifier = std::move(name);
  }
  void viewWillAppear(bool animated) override {
    UIViewController::viewWillAppear(animated);
    // The title view is set only as the screen starts to appear, so the bar must pick it up during
    // the transition.
    navigationItem()->titleView = titleView;
  }
  std::shared_ptr<UIView> titleView;
};

// What the bar shows as its title: the title views among its subviews, or its own label's text.
std::string barTitle(const UINavigationBar& bar) {
  // Appends "[id]" for each bar subview with an identifier, then the label's text if the label is
  // visible. With A on top this gives "[A]"; with a plain screen titled "Second" it gives
  // "Second".
  std::string out;
  for (const auto& v : bar.subviews())
    if (!v->accessibilityIdentifier.empty()) out += "[" + v->accessibilityIdentifier + "]";
  if (!bar.titleLabel()->isHidden()) out += bar.titleLabel()->text();
  return out;
}

TEST_F(LifecycleTest, NavigationBarShowsOnlyTheTopItemsTitleView) {
  auto window = UIWindow::create();
  window->makeKeyAndVisible();
  auto a = std::make_shared<TitledScreen>("A");
  auto c = std::make_shared<TitledScreen>("C");
  auto nav = UINavigationController::initWithRootViewController(a);
  window->setRootViewController(nav);
  auto plain = [](const std::string& title) {
    auto vc = UIViewController::create();
    vc->setTitle(title);
    return vc;
  };

  struct Step {
    const char* name;
    std::function<void()> act;
    const char* expected;
  };
  const Step steps[] = {
      {"root", [] {}, "[A]"},
      {"push a screen with a title", [&] { nav->pushViewController(plain("Second"), false); }, "Second"},
      {"pop back", [&] { nav->popViewControllerAnimated(false); }, "[A]"},
      {"push another title view", [&] { nav->pushViewController(c, false); }, "[C]"},
      {"push over it", [&] { nav->pushViewController(plain("Third"), true); }, "Third"},
      {"pop to a title view", [&] { nav->popToViewController(c, true); }, "[C]"},
      {"pop to root", [&] { nav->popToRootViewControllerAnimated(false); }, "[A]"},
      {"replace the stack", [&] { nav->setViewControllers({plain("Only")}); }, "Only"},
      {"replace with title views", [&] { nav->setViewControllers({a, c}); }, "[C]"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    // Lays out the whole window so the bar has placed its title before it is read.
    window->layoutTree();
    EXPECT_EQ(barTitle(*nav->navigationBar()), step.expected);
  }
}

}  // namespace

// Parent and presentation links are the controllers' own: nothing outside sets them by hand.
// Only a recogniser can tell its window of a state change.
template <class T>
concept LinksSetByHand = requires(T& vc, std::shared_ptr<T> other) {
  // This is true if any one of the three link setters is callable from here with another
  // controller.
  vc.setParentInternal(other);
} || requires(T& vc, std::shared_ptr<T> other) { vc.setPresentingInternal(other); } ||
                         requires(T& vc, std::shared_ptr<T> other) { vc.setPresentedInternal(other); };
static_assert(!LinksSetByHand<UIViewController>);
static_assert(std::is_invocable_v<decltype(&UIWindow::recognizerStateChanged), UIWindow&, Passkey<UIGestureRecognizer>,
                                  UIGestureRecognizer&>);
// Because it has no default constructor, code here cannot make a key and so cannot call
// recognizerStateChanged.
static_assert(!std::is_default_constructible_v<Passkey<UIGestureRecognizer>>);
