// The teacher's road: the class cards, creating a class and setting its textbook and start
// week, members, class tasks with the chooser and results, and dissolving classes.
#include "ClassFixture.h"
#include "MyClass/KpAddClassView.h"
#include "MyClass/KpMaterialsSelection.h"
#include "MyClass/KpMemberCell.h"
#include "MyClass/KpMemberPage.h"
#include "MyClass/KpMyClassPage.h"
#include "MyClass/KpStartWeek.h"
#include "MyClass/KpTaskChoose.h"
#include "MyClass/KpTaskChooseCell.h"
#include "MyClass/KpTaskInfoCell.h"
#include "MyClass/KpTaskPage.h"
#include "MyClass/KpTeacherClassCell.h"
#include "MyClass/KpZDeleteAlertView.h"
#include "MyClass/Kp_TaskInfo.h"
#include "app/Kp_SliderMainController.h"
#include "study/Kp_ThereController.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UICollectionView.h"
#include "uikit/UIImageView.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UIScreen.h"
#include "uikit/UINavigationController.h"
#include "uikit/UILabel.h"
#include "uikit/UITableView.h"
#include "uikit/UITextField.h"

namespace {

// These helpers read table rows through a pointer to a cell member, so one helper serves every
// cell type.
class TeacherRoadTest : public ClassTest {
 protected:
  // The texts of a table's visible rows' labels of one kind, row by row.
  template <class Cell, class Label>
  static std::vector<std::string> column(const std::shared_ptr<UITableView>& table, Label Cell::*label) {
    std::vector<std::string> out;
    // Only section 0 is read, row by row.
    for (long i = 0; i < table->numberOfRowsInSection(0); ++i) {
      auto cell = std::dynamic_pointer_cast<Cell>(table->cellForRowAtIndexPath(NSIndexPath(0, i)));
      // A row without a cell of the expected type yields "?". The list therefore keeps one entry
      // per row, and a mismatch shows up in the comparison instead of as a crash.
      out.push_back(cell ? ((*cell).*label)->text() : "?");
    }
    return out;
  }
  // The name of the picture a row's image view shows.
  template <class Cell, class View>
  static std::string headImageName(const std::shared_ptr<UITableView>& table, View Cell::*view, long row) {
    auto cell = std::dynamic_pointer_cast<Cell>(table->cellForRowAtIndexPath(NSIndexPath(0, row)));
    auto image = cell ? ((*cell).*view)->image() : nullptr;
    return image ? image->name() : "<none>";
  }
};

// The teacher's whole create flow runs against the server: the empty-name refusal, the class, the
// textbook, the start week, a refused save and finally a saved one.
TEST_F(TeacherRoadTest, CreateAClassThenItsTextbookAndStartWeek) {
  asTeacher();
  EXPECT_EQ(cardNames(), (std::vector<std::string>{"三年级一班", "三年级二班"}));
  ASSERT_TRUE(driver.tap(UILocator::label("add")));
  auto form = tab()->addClsView.lock();
  ASSERT_TRUE(form && !form->isHidden());
  // The form comes filled with the signed-in teacher's mobile and name, and neither field takes
  // input.
  EXPECT_EQ(form->teacherMobile->text(), "13900000001");
  EXPECT_EQ(form->teacherName->text(), "laoshi");
  EXPECT_FALSE(form->teacherMobile->isUserInteractionEnabled());
  EXPECT_FALSE(form->teacherName->isUserInteractionEnabled());
  // An empty name goes out as it is and the server's refusal is shown.
  ASSERT_TRUE(driver.tap(UILocator::text("确定")));
  EXPECT_TRUE(waitForToast("班级名称不能为空"));
  // The last CreateClass request carried the empty name, so the refusal came from the server.
  EXPECT_EQ(fieldsSentTo("/Teacher/CreateClass").back().at("Name"), "");
  EXPECT_TRUE(form->isHidden());

  ASSERT_TRUE(createClass("三年级五班"));
  auto week = waitForTop<KpStartWeek>();
  ASSERT_TRUE(week);
  // The start-week screen got the new class's id from the create reply.
  EXPECT_FALSE(week->clssId.empty());
  EXPECT_EQ(fieldsSentTo("/Teacher/CreateClass").back().at("TeacherMobile"), "13900000001");

  ASSERT_TRUE(driver.tap(UILocator::text("确定")));
  EXPECT_TRUE(waitForToast("请选择教材"));
  // ASSERT inside this void lambda only returns from the lambda. A failed pick does not stop the
  // test, so the checks that follow will fail too.
  auto pickBook = [&](const std::string& tapOn, const std::string& book) {
    ASSERT_TRUE(driver.tap(UILocator::text(tapOn)));
    ASSERT_TRUE(waitForTop<KpMaterialsSelection>());
    ASSERT_TRUE(runUntil([&] { return driver.find(UILocator::label(book)) != nullptr; }, 15)) << book;
    ASSERT_TRUE(driver.tap(UILocator::label(book)));
    ASSERT_TRUE(waitForTop<KpStartWeek>());
    // The count is taken after returning to the start-week screen, and the wait is for that many
    // plan-list requests.
    const auto plans = countSentTo("/Teacher/WeekTeachingPlanList");
    ASSERT_TRUE(waitForRequests("/Teacher/WeekTeachingPlanList", plans));
  };
  pickBook("选择教材", "人教版PEP英语三年级上册");
  // The fourth week's row appearing shows that the first book's plan has loaded.
  ASSERT_TRUE(waitFor("第4周"));
  // The button shows the whole name, on two lines.
  EXPECT_EQ(week->lbl1->text(), "人教版PEP英语三年级上册");
  EXPECT_TRUE(showsWholeText(*week->lbl1));
  expectSent("/Teacher/WeekTeachingPlanList", {{"LearningMode", "1"}, {"TextBookId", "1"}});
  EXPECT_EQ(week->tableView->numberOfRowsInSection(0), 4);
  ASSERT_TRUE(driver.tap(UILocator::text("确定")));
  EXPECT_TRUE(waitForToast("请选择起始周"));
  ASSERT_TRUE(driver.tap(UILocator::text("第4周")));
  // Tapping a row stores its week number in weekId.
  EXPECT_EQ(intValue(week->weekId), 4);

  // The second book has no fourth week: the choice goes with the first book's plan.
  pickBook("人教版PEP英语三年级上册", "人教版PEP英语三年级下册");
  // The second book's plan has three rows, so the earlier choice of week 4 is cleared.
  ASSERT_TRUE(runUntil([&] { return week->tableView->numberOfRowsInSection(0) == 3; }, 15));
  EXPECT_TRUE(week->weekId.is_null());
  ASSERT_TRUE(driver.tap(UILocator::text("确定")));
  EXPECT_TRUE(waitForToast("请选择起始周"));
  ASSERT_TRUE(driver.tap(UILocator::text("第2周")));

  // A refused save keeps the screen and its choices and says why.
  api->sql("UPDATE classes SET teacher_id = 2002 WHERE id = " + week->clssId);
  ASSERT_TRUE(driver.tap(UILocator::text("确定")));
  ASSERT_TRUE(waitForAlert("确认以第2周为本班的起始周吗？"));
  ASSERT_TRUE(driver.pressAlertButton("确定"));
  EXPECT_TRUE(waitForToast("没有找到这个班级"));
  EXPECT_EQ(topAs<KpStartWeek>(), week);
  EXPECT_EQ(intValue(week->weekId), 2);
  // The OK item is enabled again after the refusal, so the save can be retried.
  EXPECT_TRUE(week->okItem->enabled);

  // Giving the class back to its teacher lets the next save go through.
  api->sql("UPDATE classes SET teacher_id = 2001 WHERE id = " + week->clssId);
  ASSERT_TRUE(driver.tap(UILocator::text("确定")));
  ASSERT_TRUE(waitForAlert("确认以第2周为本班的起始周吗？"));
  ASSERT_TRUE(driver.pressAlertButton("确定"));
  // After a successful save the app returns to the slider main controller.
  ASSERT_TRUE(runUntil([&] { return topAs<Kp_SliderMainController>() != nullptr; }, 15));
  // TextBookId is 2, from the second pick, and WeekIndex 2 comes from the last tapped row.
  expectSent("/Teacher/SaveClassTextBookStartWeek", {
                {"ClassId", week->clssId}, {"LearningMode", "1"}, {"TextBookId", "2"}, {"WeekIndex", "2"}});
  settle();
  // The new class appears as the last card.
  EXPECT_EQ(cardNames(), (std::vector<std::string>{"三年级一班", "三年级二班", "三年级五班"}));
}

// The create form on both phone sizes: in the middle, and with the keyboard up the class name
// being typed and OK stay between the top of the screen and the keyboard.
class CreateFormTest : public ClassTest, public ::testing::WithParamInterface<CGSize> {
 protected:
  // The screen size is set before the fixture's own setup, so everything built there uses it.
  void SetUp() override {
    UIScreen::mainScreen().setSize(GetParam());
    ClassTest::SetUp();
  }
  // A nil target view converts the rect into window coordinates.
  static CGRect inWindow(const std::shared_ptr<UIView>& v) { return v->convertRectToView(v->bounds(), nullptr); }
};

TEST_P(CreateFormTest, TheFormIsCentredAndTheNameStaysAboveTheKeyboard) {
  const double width = GetParam().width;
  asTeacher();
  ASSERT_TRUE(driver.tap(UILocator::label("add")));
  auto form = tab()->addClsView.lock();
  ASSERT_TRUE(form && !form->isHidden());
  const CGRect ok = inWindow(form->okBtn), cancel = inWindow(form->canclelBtn);
  // The point midway between OK's left edge and cancel's right edge must lie at the screen's
  // centre, within half a point: 160 on the narrow screen, 187.5 on the wide one.
  EXPECT_NEAR((ok.origin.x + CGRectGetMaxX(cancel)) / 2, width / 2, 0.5);
  EXPECT_GE(CGRectGetMinX(inWindow(form->classNameField)), 0);
  EXPECT_LE(CGRectGetMaxX(inWindow(form->classNameField)), width);

  ASSERT_TRUE(driver.tap(form->classNameField));
  // 0.6 seconds lets the keyboard finish coming up before its frame is read.
  advance(0.6);
  auto keyboard = UIKeyboard::shared();
  ASSERT_TRUE(keyboard->isVisible());
  const double keyboardTop = keyboard->frameInWindow().origin.y;
  EXPECT_GE(inWindow(form->classNameField).origin.y, 20);  // below the status bar
  // Both the name field and OK must end above the keyboard's top edge.
  EXPECT_LE(CGRectGetMaxY(inWindow(form->classNameField)), keyboardTop);
  EXPECT_LE(CGRectGetMaxY(inWindow(form->okBtn)), keyboardTop);
  ASSERT_TRUE(driver.type("三年级五班"));
  ASSERT_TRUE(driver.tap(form->okBtn));
  EXPECT_TRUE(waitForTop<KpStartWeek>());
  // The typed name goes out together with the teacher's mobile.
  expectSent("/Teacher/CreateClass", {{"Name", "三年级五班"}, {"TeacherMobile", "13900000001"}});
}

// A refused create takes the form and its keyboard away together: nothing stays up over the
// cards and the tab bar.
TEST_P(CreateFormTest, ARefusedCreatePutsTheKeyboardAwayWithTheForm) {
  asTeacher();
  ASSERT_TRUE(driver.tap(UILocator::label("add")));
  auto form = tab()->addClsView.lock();
  ASSERT_TRUE(form);
  ASSERT_TRUE(driver.tap(form->classNameField));
  advance(0.6);
  auto keyboard = UIKeyboard::shared();
  ASSERT_TRUE(keyboard->isVisible());
  ASSERT_TRUE(driver.tap(form->okBtn));  // an empty name, which the server refuses
  EXPECT_TRUE(waitForToast("班级名称不能为空"));
  // The wait lets the form and the keyboard finish going away.
  advance(0.6);
  EXPECT_TRUE(form->isHidden());
  EXPECT_FALSE(keyboard->isVisible());
  // The tab's view is back at the top, not left shifted up for the keyboard.
  EXPECT_EQ(tab()->view()->frame().origin.y, 0.0);
}

// Each instance is named by the screen width, 320 or 375.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, CreateFormTest, ::testing::Values(CGSize{320, 480}, CGSize{375, 667}),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param.width)); });

// The textbook's name on the start-week button takes a second line before its font gives way.
class StartWeekBookTest : public CreateFormTest {};

// This class reuses CreateFormTest's setup, so the parameter sets the screen size before login.
TEST_P(StartWeekBookTest, TheTextbookNameWrapsBeforeItShrinks) {
  asTeacher();
  auto week = pushStartWeek("1");
  ASSERT_TRUE(driver.tap(UILocator::text("选择教材")));
  ASSERT_TRUE(waitForTop<KpMaterialsSelection>());
  ASSERT_TRUE(runUntil([&] { return driver.find(UILocator::label("人教版PEP英语三年级上册")) != nullptr; }, 15));
  ASSERT_TRUE(driver.tap(UILocator::label("人教版PEP英语三年级上册")));
  // The pick returns to the same start-week screen instead of a new one.
  ASSERT_EQ(waitForTop<KpStartWeek>(), week);
  EXPECT_EQ(week->lbl1->text(), "人教版PEP英语三年级上册");
  EXPECT_TRUE(showsWholeText(*week->lbl1));
  // The name may shrink, but not below 11 points.
  EXPECT_GE(week->lbl1->font()->pointSize(), 11);
  shot("start-week-" + std::to_string(static_cast<int>(GetParam().width)));
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, StartWeekBookTest, ::testing::Values(CGSize{320, 480}, CGSize{375, 667}),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param.width)); });

// A class name as long as the server takes shows whole on the teacher's card, above its QR
// picture, on both phone sizes: on a second line, then smaller. Two names that differ only at
// their end read apart.
class TeacherCardNameTest : public CreateFormTest {};

// Both 30-character names sit on the cards in the tab's middle slot, one after the other.
TEST_P(TeacherCardNameTest, ALongNameShowsWholeAboveTheQrPicture) {
  const std::string names[] = {"实验小学三年级二班英语拓展阅读兴趣小组春季学期第一组",
                               "实验小学三年级二班英语拓展阅读兴趣小组春季学期第二组"};  // 30 characters
  api->sql("UPDATE classes SET name = '" + names[0] + "' WHERE id = 1");
  api->sql("UPDATE classes SET name = '" + names[1] + "' WHERE id = 2");
  asTeacher();
  for (long i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    auto card = std::dynamic_pointer_cast<KpTeacherClassCell>(middleCard(i));
    ASSERT_TRUE(card);
    const auto& label = card->classNameLabel;
    EXPECT_EQ(label->text(), names[i]);
    EXPECT_TRUE(showsWholeText(*label));
    EXPECT_GE(label->font()->pointSize(), 11);
    // The name ends above the QR picture and does not overlap it.
    EXPECT_LE(CGRectGetMaxY(label->frame()), card->imgQRCode->frame().origin.y);
    EXPECT_GE(label->frame().origin.y, 0);
    shot("teacher-card-" + std::to_string(static_cast<int>(GetParam().width)) + "-" + std::to_string(i));
  }
  // A short name keeps the card's full size on one line.
  api->sql("UPDATE classes SET name = '三年级一班' WHERE id = 1");
  auto nav = tab()->navigationController();
  ASSERT_TRUE(nav);
  const auto lists = countSentTo("/Teacher/ClassList");
  // Pushing and popping a blank controller makes the tab reappear, which asks for the class list
  // again. The wait is for that one extra request.
  nav->pushViewController(std::make_shared<UIViewController>(), false);
  settle();
  nav->popViewControllerAnimated(false);
  ASSERT_TRUE(waitForRequests("/Teacher/ClassList", lists + 1));
  auto card = std::dynamic_pointer_cast<KpTeacherClassCell>(middleCard(0));
  ASSERT_TRUE(card);
  EXPECT_EQ(card->classNameLabel->text(), "三年级一班");
  // A short name keeps the full 17-point font.
  EXPECT_EQ(card->classNameLabel->font()->pointSize(), 17);
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, TeacherCardNameTest, ::testing::Values(CGSize{320, 480}, CGSize{375, 667}),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param.width)); });

// Calling sendJiaoCaiName and sendModleIndex directly skips the book and mode screens; both load
// the plan again.
TEST_F(TeacherRoadTest, AWeekWithoutTasksTakesTheLeastHeight) {
  asTeacher();
  auto week = pushStartWeek("2");
  week->sendJiaoCaiName("人教版PEP英语四年级上册", "4");
  ASSERT_TRUE(runUntil([&] { return week->tableView->numberOfRowsInSection(0) == 3; }, 15));
  week->sendModleIndex("2");
  // The wait ends only once the reloaded list has three weeks and the middle week has no task
  // lines.
  ASSERT_TRUE(runUntil([&] { return week->_listkArry.size() == 3 && KpStartWeek::taskLines(week->_listkArry[1]).empty(); }, 15));
  // Mode index "2" shows the label text checked here.
  EXPECT_EQ(week->lbl2->text(), "慢跑模式");
  // A week with no tasks gets the base row height of 44.
  EXPECT_DOUBLE_EQ(week->tableView_heightForRowAtIndexPath(week->tableView, NSIndexPath(0, 1)), 44);
  // Task lines are numbered "1.  " with two spaces and joined by newlines; a week without tasks
  // gives an empty string.
  EXPECT_EQ(KpStartWeek::taskLines(week->_listkArry[0]), "1.  单词与句型\n2.  单元习题");
  EXPECT_EQ(KpStartWeek::taskLines(week->_listkArry[1]), "");
}

TEST_F(TeacherRoadTest, MembersAreRemovedBySwipeOnlyWhenConfirmed) {
  asTeacher();
  ASSERT_TRUE(tapCardButton("三年级一班", "班级成员"));
  // Opening the members page writes the class id to the defaults.
  EXPECT_EQ(defaults("classId"), "1");
  auto page = waitForTop<KpMemberPage>();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->title(), "三年级一班");
  auto table = page->tableView.lock();
  ASSERT_TRUE(runUntil([&] { return table->numberOfRowsInSection(0) == 3; }, 15));
  // 小丽 has no picture (a null avatar): her row keeps her name and time beside "userIcon".
  EXPECT_EQ(column(table, &KpMemberCell::nameLbl), (std::vector<std::string>{"小刚", "小丽", "小明"}));
  for (const auto& time : column(table, &KpMemberCell::timeLbl)) EXPECT_FALSE(time.empty());
  // Row 1, 小丽's, falls back to the "userIcon" picture.
  EXPECT_EQ(headImageName(table, &KpMemberCell::headImg, 1), "userIcon");
  // The first row starts right at the bar.
  EXPECT_DOUBLE_EQ(firstRowBelowBar(page, table), 0);

  ASSERT_TRUE(driver.swipe(SwipeDirection::Left, UILocator::text("小刚")));
  ASSERT_TRUE(driver.tap(UILocator::text("移除")));
  ASSERT_TRUE(waitForAlert("你确定要移除吗?"));
  ASSERT_TRUE(driver.pressAlertButton("取消"));
  settle();
  // Cancelling sends no remove request and leaves all three rows.
  EXPECT_EQ(countSentTo("/Teacher/RemvoeStudent"), 0u);
  EXPECT_EQ(table->numberOfRowsInSection(0), 3);

  // Editing is ended so the second swipe starts from a closed row.
  table->setEditing(false);
  ASSERT_TRUE(driver.swipe(SwipeDirection::Left, UILocator::text("小刚")));
  ASSERT_TRUE(driver.tap(UILocator::text("移除")));
  ASSERT_TRUE(waitForAlert("你确定要移除吗?"));
  ASSERT_TRUE(driver.pressAlertButton("确定"));
  EXPECT_TRUE(waitForToast("删除成功"));
  // The request carries the class id and 小刚's student id, 1003.
  expectSent("/Teacher/RemvoeStudent", {{"ClassId", "1"}, {"StudentId", "1003"}});
  EXPECT_EQ(column(table, &KpMemberCell::nameLbl), (std::vector<std::string>{"小丽", "小明"}));
}

// The chooser flow runs end to end: first picks, a second visit with marks, an empty choice, a
// task another device added, and a class that went meanwhile.
TEST_F(TeacherRoadTest, TasksAreChosenSavedAndShownWithTheirResults) {
  asTeacher();
  ASSERT_TRUE(tapCardButton("三年级二班", "班级任务"));
  auto page = waitForTop<KpTaskPage>();
  ASSERT_TRUE(page);
  EXPECT_TRUE(waitForToast("该班级还未添加任务"));
  // EXPECT is used because the lambda returns a value. Failures are recorded and a null chooser is
  // caught by the ASSERT after each call.
  auto choose = [&]() -> std::shared_ptr<KpTaskChoose> {
    EXPECT_TRUE(driver.tap(UILocator::label("addBtn")));
    EXPECT_TRUE(waitForTop<KpMaterialsSelection>());
    EXPECT_TRUE(runUntil([&] { return driver.find(UILocator::label("人教版PEP英语三年级上册")) != nullptr; }, 15));
    EXPECT_TRUE(driver.tap(UILocator::label("人教版PEP英语三年级上册")));
    EXPECT_TRUE(waitForTop<Kp_ThereController>());
    EXPECT_TRUE(runUntil([&] { return driver.find(UILocator::label("Unit 1 Hello!")) != nullptr; }, 15));
    EXPECT_TRUE(driver.tap(UILocator::label("Unit 1 Hello!")));
    auto chooser = waitForTop<KpTaskChoose>();
    EXPECT_TRUE(chooser && waitFor("第1周 单元习题"));
    return chooser;
  };
  auto chooser = choose();
  ASSERT_TRUE(chooser);
  // The chooser's task list is asked for by unit 101 with Type 1.
  expectSent("/TextBook/GetTeachingTaskList", {{"TextBookUnitId", "101"}, {"Type", "1"}});
  // The rows start right under the navigation bar, at the table's own distance from it.
  EXPECT_DOUBLE_EQ(firstRowBelowBar(chooser, chooser->tableView), chooser->tableView->frame().origin.y);
  EXPECT_TRUE(markedTasks(chooser).empty());
  ASSERT_TRUE(driver.tap(UILocator::text("第1周 单元习题")));
  ASSERT_TRUE(driver.tap(UILocator::text("第1周 单词与句型")));
  ASSERT_TRUE(driver.tap(UILocator::text("确定")));
  ASSERT_TRUE(runUntil([&] { return topAs<KpTaskPage>() == page; }, 15));
  // Both chosen task ids go out in one request, joined by a bar.
  expectSent("/Teacher/SaveClassTask", {{"ClassId", "2"}, {"TeachingTaskId", "1111|1113"}});
  ASSERT_TRUE(runUntil([&] { return page->teacherTasks.size() == 2; }, 15));
  EXPECT_TRUE(waitFor("第1周 单词与句型"));

  // Once more: the tasks the class has are marked and take no tick.
  chooser = choose();
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(runUntil([&] { return markedTasks(chooser) == std::vector<std::string>{"第1周 单词与句型", "第1周 单元习题"}; }, 15));
  // On the second visit the chooser reads the class's existing tasks to mark them.
  expectSent("/Teacher/ClassTaskList", {{"ClassId", "2"}});
  ASSERT_TRUE(driver.tap(UILocator::text("第1周 单词与句型")));
  // Tapping a marked task changes nothing.
  EXPECT_EQ(markedTasks(chooser), (std::vector<std::string>{"第1周 单词与句型", "第1周 单元习题"}));
  // A tick taken off again: nothing is sent.
  const auto saves = countSentTo("/Teacher/SaveClassTask");
  ASSERT_TRUE(driver.tap(UILocator::text("第1周 知识点")));
  ASSERT_TRUE(driver.tap(UILocator::text("第1周 知识点")));
  ASSERT_TRUE(driver.tap(UILocator::text("确定")));
  EXPECT_TRUE(waitForToast("选择任务不能为空"));
  EXPECT_EQ(countSentTo("/Teacher/SaveClassTask"), saves);
  // The class got the ticked task from another device meanwhile: the refusal names it, the
  // chooser stays and marks it; the marked tasks were not sent.
  ASSERT_TRUE(driver.tap(UILocator::text("第1周 知识点")));
  // The same task is saved directly through the API, so the class already has it when the app's
  // request arrives.
  ASSERT_EQ(api->post("/api/Teacher/SaveClassTask", {{"ClassId", "2"}, {"TeachingTaskId", "1112"}})["success"], true);
  ASSERT_TRUE(driver.tap(UILocator::text("确定")));
  EXPECT_TRUE(waitForToast("该任务已存在：第1周 知识点"));
  // Only the ticked task's id is sent; the two marked tasks are left out.
  expectSent("/Teacher/SaveClassTask", {{"ClassId", "2"}, {"TeachingTaskId", "1112"}});
  EXPECT_EQ(topAs<KpTaskChoose>(), chooser);
  // After the refusal the chooser reloads and marks the third task as well.
  EXPECT_TRUE(runUntil([&] { return markedTasks(chooser).size() == 3; }, 15));

  // Any other refusal says what it is: the class went meanwhile.
  chooser->doBack();
  ASSERT_TRUE(waitForTop<Kp_ThereController>());
  ASSERT_TRUE(press(UILocator::label("Unit 2 Colours")));
  chooser = waitForTop<KpTaskChoose>();
  ASSERT_TRUE(chooser && waitFor("第2周 单元习题"));
  // Dissolving class 2 through the API makes the next save fail for a reason other than a
  // duplicate.
  ASSERT_EQ(api->post("/api/Teacher/DissolutionClass", {{"ClassId", "2"}})["success"], true);
  ASSERT_TRUE(driver.tap(UILocator::text("第2周 知识点")));
  ASSERT_TRUE(driver.tap(UILocator::text("确定")));
  EXPECT_TRUE(waitForToast("没有找到这个班级"));
  EXPECT_EQ(topAs<KpTaskChoose>(), chooser);
}

TEST_F(TeacherRoadTest, ChooserNamesBreakBetweenWordsOnTheSmallestScreen) {
  // The size is set before login so the tab and the chooser are built at 320 by 480.
  UIScreen::mainScreen().setSize(CGSizeMake(320, 480));
  asTeacher();
  ASSERT_TRUE(tapCardButton("三年级二班", "班级任务"));
  ASSERT_TRUE(waitForTop<KpTaskPage>());
  EXPECT_TRUE(waitForToast("该班级还未添加任务"));
  ASSERT_TRUE(driver.tap(UILocator::label("addBtn")));
  ASSERT_TRUE(waitForTop<KpMaterialsSelection>());
  ASSERT_TRUE(runUntil([&] { return driver.find(UILocator::label("人教版PEP英语三年级上册")) != nullptr; }, 15));
  ASSERT_TRUE(driver.tap(UILocator::label("人教版PEP英语三年级上册")));
  ASSERT_TRUE(waitForTop<Kp_ThereController>());
  ASSERT_TRUE(runUntil([&] { return driver.find(UILocator::label("Unit 2 Colours")) != nullptr; }, 15));
  ASSERT_TRUE(driver.tap(UILocator::label("Unit 2 Colours")));
  auto chooser = waitForTop<KpTaskChoose>();
  ASSERT_TRUE(chooser && waitFor("第2周 单元习题"));
  const long rows = chooser->tableView->numberOfRowsInSection(0);
  bool sawLong = false;
  for (long r = 0; r < rows; ++r) {
    auto cell = std::dynamic_pointer_cast<KpTaskChooseCell>(chooser->tableView->cellForRowAtIndexPath(NSIndexPath(0, r)));
    auto name = cell ? cell->nameLbl.lock() : nullptr;
    ASSERT_TRUE(name);
    // At least one row must hold "Let's talk", so the test cannot pass on short names alone.
    sawLong = sawLong || name->text().find("Let's talk") != std::string::npos;
    EXPECT_TRUE(showsWholeText(*name)) << name->text();
  }
  EXPECT_TRUE(sawLong);
}

TEST_F(TeacherRoadTest, ResultsShowEachPupilsState) {
  asTeacher();
  auto info = openTaskResults("三年级一班", "第1周 单词与句型", 3);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->taskName->text(), "第1周 单词与句型");
  // The states come out in the same row order as the names on the next line.
  EXPECT_EQ(column(info->tableView, &KpTaskInfoCell::stateLbl), (std::vector<std::string>{"已完成", "进行中", "未完成"}));
  EXPECT_EQ(column(info->tableView, &KpTaskInfoCell::nameLbl), (std::vector<std::string>{"小刚", "小丽", "小明"}));
  for (const auto& time : column(info->tableView, &KpTaskInfoCell::timeLbl)) EXPECT_FALSE(time.empty());
  // Row 1 has no avatar and shows "userIcon".
  EXPECT_EQ(headImageName(info->tableView, &KpTaskInfoCell::headImgVirw, 1), "userIcon");
  // The results request names both the class and the class task.
  expectSent("/Teacher/ClassTaskInfoList", {{"ClassId", "1"}, {"ClassTaskId", "1"}});
}

TEST_F(TeacherRoadTest, DissolvingAMiddleCardStaysLocalTheLastOfSeveralReloads) {
  asTeacher();
  // A third class is added through the API. viewWillAppear makes the tab fetch the list again so
  // its card appears.
  Value made = api->post("/api/Teacher/CreateClass", {{"Name", "三年级三班"}});
  ASSERT_EQ(made["success"], true);
  tab()->viewWillAppear(false);
  ASSERT_TRUE(runUntil([&] { return tab()->teacherClasses.size() == 3; }, 15));
  settle();
  // "再想想" leaves the card; the key was written all the same.
  ASSERT_TRUE(tapCardButton("三年级二班", "解散班级"));
  // Tapping the dissolve button writes the class id to the defaults before the alert asks.
  EXPECT_EQ(defaults("classId"), "2");
  ASSERT_TRUE(waitForAlert("确定解散该班级？"));
  ASSERT_TRUE(driver.pressAlertButton("再想想"));
  settle();
  // Cancelling sends no dissolve request.
  EXPECT_EQ(countSentTo("/Teacher/DissolutionClass"), 0u);

  // card is the class to dissolve, reloads is whether a class-list request must follow, and after
  // is the names left, with the last one shown.
  struct Case {
    const char* card;
    bool reloads;
    std::vector<std::string> after;
  };
  // Dissolving 三年级二班 out of three cards stays local. Dissolving 三年级三班 out of the two left triggers
  // one reload.
  const Case cases[] = {{"三年级二班", false, {"三年级一班", "三年级三班"}}, {"三年级三班", true, {"三年级一班"}}};
  for (const auto& c : cases) {
    const auto lists = countSentTo("/Teacher/ClassList");
    ASSERT_TRUE(tapCardButton(c.card, "解散班级")) << c.card;
    ASSERT_TRUE(waitForAlert("确定解散该班级？"));
    ASSERT_TRUE(driver.pressAlertButton("解散"));
    EXPECT_TRUE(waitForToast("班级已解散")) << c.card;
    settle();
    EXPECT_EQ(countSentTo("/Teacher/ClassList"), lists + (c.reloads ? 1 : 0)) << c.card;
    // The cards left rest with one of them in the middle.
    EXPECT_EQ(cardName(shownCard()), c.after.back()) << c.card;
    EXPECT_EQ(cardNames(), c.after) << c.card;
  }
  // A reply for a card that is no longer on the tab asks for the list anew.
  const auto lists = countSentTo("/Teacher/ClassList");
  // A hand-made alert with tag 10 and class id "1" is answered with button index 1, "解散", after
  // the tab's class list has been cleared, so no card matches the reply.
  auto stale = std::make_shared<KpZDeleteAlertView>("提示！", "确定解散该班级？", std::weak_ptr<UIAlertViewDelegate>(), "再想想",
                                                    std::vector<std::string>{"解散"});
  stale->setTag(10);
  stale->classId = "1";
  tab()->teacherClasses.clear();
  tab()->alertView_clickedButtonAtIndex(*stale, 1);
  ASSERT_TRUE(waitForRequests("/Teacher/ClassList", lists + 1));
  // Both the tab's class list and the cards must end up empty.
  ASSERT_TRUE(runUntil([&] { return tab()->teacherClasses.empty() && cardNames().empty(); }, 15));
}

TEST_F(TeacherRoadTest, DissolvingTheOnlyCardLeavesAnEmptyTab) {
  // The second teacher has one class only.
  asTeacher("13900000002", "zhanglaoshi");
  EXPECT_EQ(cardNames(), (std::vector<std::string>{"四年级三班"}));
  const auto lists = countSentTo("/Teacher/ClassList");
  ASSERT_TRUE(tapCardButton("四年级三班", "解散班级"));
  ASSERT_TRUE(waitForAlert("确定解散该班级？"));
  ASSERT_TRUE(driver.pressAlertButton("解散"));
  EXPECT_TRUE(waitForToast("班级已解散"));
  settle();
  // Dissolving the only card asks for no new list.
  EXPECT_EQ(countSentTo("/Teacher/ClassList"), lists);
  EXPECT_TRUE(cardNames().empty());
  // The add button still works.
  ASSERT_TRUE(driver.tap(UILocator::label("add")));
  EXPECT_FALSE(tab()->addClsView.lock()->isHidden());
}

}  // namespace
