#include "ClassFixture.h"

#include "MyClass/KpClassScreens.h"
#include "MyClass/KpMyClassPage.h"
#include "MyClass/KpStudentClassCell.h"
#include "MyClass/KpTeacherClassCell.h"
#include "app/Kp_MainController.h"
#include "app/Kp_SliderMainController.h"
#include "coverflow/CoverFlowLayout.h"
#include "support/KpScreenSlots.h"
#include "uikit/UICollectionView.h"
#include "uikit/UILabel.h"
#include "uikit/UIWindow.h"

void ClassTest::openTab(const std::string& role, const std::string& mobile, const std::string& userName) {
  launch();
  for (const char* slot : {"KpTaskItemController", "KpZTrainingViewController"}) {
    const std::string name = slot;
    KpScreenSlots::set(name, [this, name](const Value& args) {
      opened.push_back({name, args});
      return std::make_shared<UIViewController>();
    });
  }
  ASSERT_TRUE(waitForDefault("token"));
  logInAs(role, mobile, userName);
  ASSERT_TRUE(runUntil([this] { return shell() != nullptr && shell()->mainVC != nullptr; }, 20));
  ASSERT_TRUE(api->logIn(mobile, userName, role == "老师" ? "Teacher-" : "Student-"));
  settle();
  advance(1);
  ASSERT_TRUE(driver.tap(UILocator::image("banjinomal")));
  ASSERT_TRUE(tab());
  ASSERT_TRUE(waitForRequests(role == "老师" ? "/Teacher/ClassList" : "/Student/MyClass", 1));
  settle();
}

std::shared_ptr<KpMyClassPage> ClassTest::tab() const {
  auto s = shell();
  if (!s || !s->mainVC || s->mainVC->viewControllers().size() < 2) return nullptr;
  return std::dynamic_pointer_cast<KpMyClassPage>(s->mainVC->viewControllers()[1]);
}

namespace {

std::string nameOf(const std::shared_ptr<UIView>& cell) {
  if (auto t = std::dynamic_pointer_cast<KpTeacherClassCell>(cell)) return t->classNameLabel->text();
  if (auto p = std::dynamic_pointer_cast<KpStudentClassCell>(cell)) return p->classNameLbl->text();
  return std::string();
}

}  // namespace

std::shared_ptr<UIView> ClassTest::middleCard(long index) {
  auto page = tab();
  auto cv = page ? page->collectionView.lock() : nullptr;
  auto layout = page ? page->coverFlowLayout.lock() : nullptr;
  if (!cv || !layout) return nullptr;
  cv->setContentOffset(CGPointMake(layout->offsetForItem(index), 0));
  cv->layoutIfNeeded();
  return shownCard();
}

std::shared_ptr<UIView> ClassTest::shownCard() {
  auto page = tab();
  auto cv = page ? page->collectionView.lock() : nullptr;
  if (!cv) return nullptr;
  // The card under the middle of the collection view, as a person sees it.
  const CGPoint middle =
      cv->convertPointToView(CGPointMake(cv->contentOffset().x + cv->bounds().size.width / 2, cv->bounds().size.height / 2), nullptr);
  for (auto v = driver.window()->hitTest(middle, nullptr); v; v = v->superview()) {
    if (std::dynamic_pointer_cast<UICollectionViewCell>(v)) return v;
  }
  return nullptr;
}

std::string ClassTest::cardName(const std::shared_ptr<UIView>& card) { return nameOf(card); }

std::vector<std::string> ClassTest::cardNames() {
  std::vector<std::string> out;
  auto page = tab();
  auto cv = page ? page->collectionView.lock() : nullptr;
  if (!cv) return out;
  for (long i = 0; i < cv->numberOfItemsInSection(0); ++i) out.push_back(nameOf(middleCard(i)));
  return out;
}

bool ClassTest::tapCardButton(const std::string& className, const std::string& button) {
  auto page = tab();
  auto cv = page ? page->collectionView.lock() : nullptr;
  if (!cv) return false;
  for (long i = 0; i < cv->numberOfItemsInSection(0); ++i) {
    auto card = middleCard(i);
    if (!card || nameOf(card) != className) continue;
    for (const auto& hit : driver.findAll(UILocator::text(button))) {
      for (auto v = hit; v; v = v->superview()) {
        if (v == card) return driver.tap(hit);
      }
    }
    return false;
  }
  return false;
}

bool ClassTest::openedSlot(const std::string& name, Value* args) const {
  for (auto it = opened.rbegin(); it != opened.rend(); ++it) {
    if (it->className != name) continue;
    if (args) *args = it->args;
    return true;
  }
  return false;
}
