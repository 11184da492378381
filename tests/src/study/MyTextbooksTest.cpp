// My textbooks through the driver: the edit states, deleting an own textbook (also when the
// delete's reply was lost or it was refused as already gone), re-ordering by
// dragging a row with the order saved at once (and restored when the save fails), closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "StudyFixture.h"
#include "support/DroppingProxy.h"
#include "pagedflow/PagedFlowView.h"
#include "study/KpZChooseJiaoCaiViewController.h"
#include "study/KpZJiaoCaiLieBiaoController.h"
#include "study/KpZMyBookListCell.h"
#include "study/Kp_PlanStudyController.h"
#include "uikit/UIFont.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"

namespace {

class MyTextbooksTest : public StudyTest {
 protected:
  void SetUp() override {
    StudyTest::SetUp();
    logIn();
    if (HasFatalFailure()) return;
    waitForPlan();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(driver.tap(UILocator::image("add")));
    books = plan()->jiaoCaiLiBiao;
    ASSERT_TRUE(books);
    ASSERT_TRUE(waitForRequests("/TextBook/MyTextBookList", 1));
    ASSERT_TRUE(runUntil([this] { return books->bookArray.size() == 3; }, 15));
    settle();
  }

  std::shared_ptr<KpZMyBookListCell> cell(long r) {
    return std::dynamic_pointer_cast<KpZMyBookListCell>(books->tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(r, 0)));
  }
  std::vector<std::string> itemIds() const {
    std::vector<std::string> out;
    for (const auto& b : books->bookArray) out.push_back(b.textBookItemId.value_or(""));
    return out;
  }
  std::vector<std::string> rowsShown() {
    std::vector<std::string> out;
    for (long r = 0; r < books->tableView->numberOfRowsInSection(0); ++r) {
      auto c = cell(r);
      out.push_back(c ? c->nameLabel.lock()->text() : "");
    }
    return out;
  }
  void edit() {
    ASSERT_TRUE(driver.tap(UILocator::text("编辑")));
    settle(0.1);
  }
  // Drags the first row's grip below the last row.
  void dragFirstBelowLast() {
    auto first = cell(0);
    ASSERT_TRUE(first && first->reorderControl());
    const CGRect grip = driver.visibleRect(first->reorderControl());
    const CGPoint start{CGRectGetMidX(grip), CGRectGetMidY(grip)};
    driver.drag(start, {start.x, start.y + 2 * 60 + 40}, 0.6, 12, true);
  }

  std::shared_ptr<KpZJiaoCaiLieBiaoController> books;
};

TEST_F(MyTextbooksTest, EditStatesAndDeletingAnOwnTextbook) {
  EXPECT_TRUE(driver.hasText("我的教材列表"));
  EXPECT_EQ(books->bianJIButton->tag(), KpZJiaoCaiLieBiaoController::kNotEditing);
  EXPECT_EQ(rowsShown()[0], "人教版PEP英语三年级上册 三年级一班");
  for (long r = 0; r < 3; ++r) EXPECT_TRUE(cell(r)->deleteButton->isHidden()) << r;

  edit();
  EXPECT_EQ(books->bianJIButton->tag(), KpZJiaoCaiLieBiaoController::kEditing);
  EXPECT_EQ(books->bianJIButton->titleForState(UIControlStateNormal), "保存");
  EXPECT_TRUE(books->tableView->isEditing());
  EXPECT_TRUE(cell(0)->deleteButton->isHidden());  // the class's textbook
  EXPECT_FALSE(cell(1)->deleteButton->isHidden());
  EXPECT_FALSE(cell(2)->deleteButton->isHidden());

  ASSERT_TRUE(driver.tap(cell(1)->deleteButton));
  ASSERT_TRUE(waitForAlert("您确定要删除这本教材吗？"));
  ASSERT_TRUE(driver.pressAlertButton("确定"));
  ASSERT_TRUE(waitForRequests("/TextBook/DeleteMyTextBook", 1));
  EXPECT_EQ(fieldsSentTo("/TextBook/DeleteMyTextBook")[0].at("TextBookItemId"), "2");
  ASSERT_TRUE(runUntil([this] { return books->bookArray.size() == 2; }, 10));
  EXPECT_EQ(itemIds(), (std::vector<std::string>{"1", "3"}));

  ASSERT_TRUE(driver.tap(UILocator::text("保存")));
  settle(0.1);
  EXPECT_EQ(books->bianJIButton->tag(), KpZJiaoCaiLieBiaoController::kNotEditing);
  EXPECT_FALSE(books->tableView->isEditing());
}

// A delete the server never got says "删除失败" and the row stays. One it carried out although
// its reply was lost, and one refused because the book is already gone ("教材不存在"), are done:
// the list is read again, the row goes and no failure is shown.
TEST_F(MyTextbooksTest, AFailedOrRefusedDeleteShowsWhatTheServerHolds) {
  DroppingProxy proxy(server->port());
  proxy.pointAppAtIt();
  struct Case {
    const char* item;
    std::function<void()> spoil;
    const char* says;  // "" : no failure shown
    bool gone;
  };
  const Case cases[] = {
      {"2", [&] { proxy.refuse("/TextBook/DeleteMyTextBook"); }, "删除失败", false},
      {"2", [&] { proxy.drop("/TextBook/DeleteMyTextBook"); }, "", true},
      {"3",
       [&] {
         proxy.forward("/TextBook/DeleteMyTextBook");
         api->sql("DELETE FROM my_textbooks WHERE id = 3");
       },
       "", true},
  };
  edit();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " " + c.says);
    const auto ids = itemIds();
    const auto at = std::find(ids.begin(), ids.end(), c.item);
    ASSERT_NE(at, ids.end());
    c.spoil();
    const auto lists = countSentTo("/TextBook/MyTextBookList");
    ASSERT_TRUE(driver.tap(cell(at - ids.begin())->deleteButton));
    ASSERT_TRUE(waitForAlert("您确定要删除这本教材吗？"));
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    ASSERT_TRUE(waitForRequests("/TextBook/MyTextBookList", lists + 1));
    auto left = ids;
    if (c.gone) left.erase(std::find(left.begin(), left.end(), c.item));
    // The list read again, and what the screen makes of it.
    EXPECT_TRUE(runUntil([&] {
      advance(0.05);
      return *c.says ? toastShows(c.says) : itemIds() == left;
    }, 15));
    settle();
    for (const char* failure : {"删除失败", "教材不存在", "请求失败"}) {
      if (failure != std::string(c.says)) {
        EXPECT_FALSE(toastShows(failure)) << failure;
      }
    }
    EXPECT_EQ(itemIds(), left);
    EXPECT_EQ(books->tableView->numberOfRowsInSection(0), static_cast<long>(left.size()));
    advance(3);  // the toast goes
  }
}

TEST_F(MyTextbooksTest, RowsShowTheWholeTextbookAndClassNameOnBothScreens) {
  for (const CGSize size : {CGSizeMake(375, 667), CGSizeMake(320, 480)}) {
    SCOPED_TRACE(size.width);
    TearDown();
    UIScreen::mainScreen().setSize(size);
    SetUp();
    for (long r = 0; r < 3; ++r) {
      auto name = cell(r)->nameLabel.lock();
      EXPECT_TRUE(showsWholeText(*name)) << name->text();
    }
  }
}

// On the smallest screen a name takes the row's width while the delete button is hidden, and
// keeps its size; in edit mode it ends before the delete button and the grip.
TEST_F(MyTextbooksTest, NamesTakeTheRowWhileTheDeleteButtonIsHidden) {
  TearDown();
  UIScreen::mainScreen().setSize(CGSizeMake(320, 480));
  SetUp();
  const auto inWindow = [](const std::shared_ptr<UIView>& v) { return v->convertRectToView(v->bounds(), nullptr); };
  for (long r = 0; r < 3; ++r) {
    auto name = cell(r)->nameLabel.lock();
    EXPECT_TRUE(showsWholeText(*name)) << name->text();
    EXPECT_DOUBLE_EQ(name->font()->pointSize(), 13) << name->text();
  }
  shot("my-textbooks-320");
  edit();
  for (long r = 0; r < 3; ++r) {
    auto c = cell(r);
    auto name = c->nameLabel.lock();
    EXPECT_TRUE(showsWholeText(*name)) << name->text();
    EXPECT_GE(name->font()->pointSize(), 9) << name->text();
    const double end = CGRectGetMaxX(inWindow(name));
    if (!c->deleteButton->isHidden()) {
      EXPECT_LE(end, inWindow(c->errorImageView.lock()).origin.x) << r;
    }
    if (c->reorderControl()) {
      EXPECT_LE(end, inWindow(c->reorderControl()).origin.x) << r;
    }
  }
  shot("my-textbooks-320-editing");
}

TEST_F(MyTextbooksTest, DraggedOrderIsSavedAtOnce) {
  edit();
  dragFirstBelowLast();
  ASSERT_TRUE(waitForRequests("/TextBook/SaveMyTextBookSort", 1));
  EXPECT_EQ(fieldsSentTo("/TextBook/SaveMyTextBookSort")[0].at("TextBookItemIdWithIndex"), "2_0|3_1|1_2");
  ASSERT_TRUE(runUntil([this] { return itemIds() == std::vector<std::string>{"2", "3", "1"}; }, 10));
  EXPECT_TRUE(books->tableView->isUserInteractionEnabled());
  Value list = api->get("/api/TextBook/MyTextBookList");
  EXPECT_EQ(list["data"][0]["TextBookItemId"], 2);
}

// A save refused because another device changed the list (the third book went meanwhile) puts the
// rows back and reads the list again, so the next drag sends the order of what is there and is
// saved.
TEST_F(MyTextbooksTest, ARefusedSaveReloadsTheListAndTheNextDragIsSaved) {
  api->sql("DELETE FROM my_textbooks WHERE id = 3");
  edit();
  const auto lists = countSentTo("/TextBook/MyTextBookList");
  dragFirstBelowLast();
  ASSERT_TRUE(waitForRequests("/TextBook/SaveMyTextBookSort", 1));
  EXPECT_TRUE(waitForToast("教材排序不正确，请刷新后重试"));
  ASSERT_TRUE(runUntil([this] { return itemIds() == std::vector<std::string>{"1", "2"}; }, 15));
  EXPECT_GT(countSentTo("/TextBook/MyTextBookList"), lists);
  settle();
  EXPECT_EQ(books->tableView->numberOfRowsInSection(0), 2);
  EXPECT_TRUE(books->tableView->isUserInteractionEnabled());

  dragFirstBelowLast();
  ASSERT_TRUE(waitForRequests("/TextBook/SaveMyTextBookSort", 2));
  EXPECT_EQ(fieldsSentTo("/TextBook/SaveMyTextBookSort")[1].at("TextBookItemIdWithIndex"), "2_0|1_1");
  ASSERT_TRUE(runUntil([this] { return itemIds() == std::vector<std::string>{"2", "1"}; }, 10));
  EXPECT_EQ(api->get("/api/TextBook/MyTextBookList")["data"][0]["TextBookItemId"], 2);
}

// A save that gets no reply puts the rows back in the order they had.
TEST_F(MyTextbooksTest, AFailedSaveRestoresTheOrder) {
  const auto shown = rowsShown();
  edit();
  api.reset();
  server.reset();
  dragFirstBelowLast();
  ASSERT_TRUE(runUntil([this] { return countSentTo("/TextBook/SaveMyTextBookSort") == 1; }, 10));
  ASSERT_TRUE(runUntil([this] { return books->tableView->isUserInteractionEnabled(); }, 20));
  settle();
  EXPECT_EQ(itemIds(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(rowsShown(), shown);
}

TEST_F(MyTextbooksTest, ClosingPostsLoadOnce) {
  auto loads = countPosts("load");
  edit();
  driver.tapAt({10, 40});  // the dimmed area above the panel
  settle();
  EXPECT_EQ(*loads, 1);
  EXPECT_FALSE(books->parentViewController());
  EXPECT_FALSE(books->view()->superview());
  EXPECT_FALSE(driver.hasText("我的教材列表"));
}

// A save whose reply is slow: the rows keep the dragged order through 保存 and after the save.
TEST_F(MyTextbooksTest, ASlowSaveKeepsTheDraggedOrder) {
  DroppingProxy proxy(server->port());
  proxy.pointAppAtIt();
  const auto shown = rowsShown();
  const std::vector<std::string> moved = {shown[1], shown[2], shown[0]};
  edit();
  proxy.hold("/TextBook/SaveMyTextBookSort");
  dragFirstBelowLast();
  ASSERT_TRUE(runUntil([&] { return proxy.holding("/TextBook/SaveMyTextBookSort") == 1; }, 10));
  ASSERT_TRUE(driver.tap(UILocator::text("保存")));
  settle(0.1);
  EXPECT_EQ(rowsShown(), moved);
  ASSERT_TRUE(proxy.release("/TextBook/SaveMyTextBookSort"));
  ASSERT_TRUE(runUntil([this] { return books->tableView->isUserInteractionEnabled(); }, 10));
  settle();
  EXPECT_EQ(rowsShown(), moved);
  EXPECT_EQ(itemIds(), (std::vector<std::string>{"2", "3", "1"}));
}

// Closed while a delete is on its way, the panel has the plan reload once the delete has ended,
// not before: the plan then reads the list without the book.
TEST_F(MyTextbooksTest, ClosingWhileADeleteIsOnItsWayReloadsThePlanAfterIt) {
  DroppingProxy proxy(server->port());
  proxy.pointAppAtIt();
  auto loads = countPosts("load");
  edit();
  proxy.hold("/TextBook/DeleteMyTextBook");
  ASSERT_TRUE(driver.tap(cell(1)->deleteButton));
  ASSERT_TRUE(waitForAlert("您确定要删除这本教材吗？"));
  ASSERT_TRUE(driver.pressAlertButton("确定"));
  ASSERT_TRUE(runUntil([&] { return proxy.holding("/TextBook/DeleteMyTextBook") == 1; }, 10));
  books->viewClick();  // the dimmed area, under the loading view
  settle();
  EXPECT_EQ(*loads, 0);
  const auto plans = countSentTo("/TextBook/TeachingPlanWeekList");
  ASSERT_TRUE(proxy.release("/TextBook/DeleteMyTextBook"));
  ASSERT_TRUE(runUntil([&] { return *loads == 1; }, 10));
  ASSERT_TRUE(waitForRequests("/TextBook/TeachingPlanWeekList", plans + 1));
  settle();
  EXPECT_EQ(*loads, 1);
  for (const auto& owner : plan()->classArray) EXPECT_NE(stringValue(owner.ClassTextBookIdOrMyTextBookId), "2");
}

// A book added again from a second chooser while its first add is slow: one add goes out, and
// only its reply speaks ("添加教材成功", never "该教材已在我的教材列表中" before it).
TEST_F(MyTextbooksTest, ABookAddedAgainWhileItsAddIsOnItsWaySendsOneAdd) {
  DroppingProxy proxy(server->port());
  proxy.pointAppAtIt();
  proxy.hold("/TextBook/CreateMyTextBook");
  std::string bookName;
  // 添加, then the cover of a book not in the list (the same one the second time).
  auto addFromANewChooser = [&] {
    ASSERT_TRUE(driver.tap(UILocator::text("添加")));
    auto chooser = books->chooseJiaoCaiView;
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(runUntil([&] { return !chooser->chooseBookarray.empty(); }, 15));
    settle();
    long page = 0;
    const long pages = static_cast<long>(chooser->chooseBookarray.size());
    for (; page < pages; ++page) {
      const std::string id = chooser->chooseBookarray[page].textBookId.value_or("");
      const std::string name = chooser->chooseBookarray[page].name.value_or("");
      const bool mine = std::any_of(books->bookArray.begin(), books->bookArray.end(),
                                    [&](const KpZMyBook& b) { return b.textBookId.value_or("") == id; });
      if (bookName.empty() ? !mine : name == bookName) break;
    }
    ASSERT_LT(page, pages) << "no book to add";
    bookName = chooser->chooseBookarray[page].name.value_or("");
    auto carousel = std::dynamic_pointer_cast<PagedFlowView>(chooser->view()->viewWithTag(KpZChooseJiaoCaiViewController::kCarouselTag));
    ASSERT_TRUE(carousel);
    carousel->scrollToPage(page, false);
    settle(0.1);
    ASSERT_TRUE(runUntil([&] { return driver.tap(UILocator::label(bookName)) || (advance(0.1), false); }, 10));
  };
  addFromANewChooser();
  ASSERT_TRUE(runUntil([&] { return proxy.holding("/TextBook/CreateMyTextBook") == 1; }, 10));
  settle();
  addFromANewChooser();
  settle(1);
  EXPECT_EQ(countSentTo("/TextBook/CreateMyTextBook"), 1u);
  EXPECT_FALSE(toastShows("该教材已在我的教材列表中"));
  ASSERT_TRUE(proxy.release("/TextBook/CreateMyTextBook"));
  EXPECT_TRUE(waitForToast("添加教材成功"));
  EXPECT_EQ(countSentTo("/TextBook/CreateMyTextBook"), 1u);
}

}  // namespace
