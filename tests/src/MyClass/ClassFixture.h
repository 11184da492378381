#pragma once
// The app against the demo server, logged in as a teacher or a pupil and standing on the
// my-class tab. The screens of other parts of the app that the class pages open and that are
// not wanted whole here (the task-item player, the training screen) are recording builders.
#include <memory>
#include <string>

#include "../study/StudyFixture.h"

class KpMyClassPage;
class KpStartWeek;
class KpStudentAddClass;
class KpTaskChoose;
class Kp_TaskInfo;
class UITableView;
class UIViewController;

class ClassTest : public StudyTest {
 protected:
  // Logs in (role "老师" or "学生") and opens the my-class tab; waits for its cards.
  void openTab(const std::string& role, const std::string& mobile, const std::string& userName);
  void asTeacher(const std::string& mobile = "13900000001", const std::string& userName = "laoshi") {
    openTab("老师", mobile, userName);
  }
  void asPupil(const std::string& mobile = "13800000001", const std::string& userName = "xiaoming") {
    openTab("学生", mobile, userName);
  }
  std::shared_ptr<KpMyClassPage> tab() const;
  // The names on the tab's cards, in order.
  std::vector<std::string> cardNames();
  // Brings card `index` to the middle; the card a person then sees there.
  std::shared_ptr<UIView> middleCard(long index);
  // The card in the middle where the cards rest now (null when none is there).
  std::shared_ptr<UIView> shownCard();
  static std::string cardName(const std::shared_ptr<UIView>& card);
  // Brings the card with this class name to the middle and taps its button.
  bool tapCardButton(const std::string& className, const std::string& button);
  bool waitFor(const std::string& text, double timeout = 15) { return driver.waitForText(text, timeout); }
  // Taps what the locator finds once a person could reach it. A toast lies over the whole window
  // for its time; the screen's clock stands still while the test waits in real time, so a tap
  // that does not reach lets that time pass before the next try.
  bool press(const UILocator& locator, double timeout = 10);
  bool fillIn(const UILocator& field, const std::string& text, double timeout = 10);
  // The tab's add button, the class name typed into the create form, and "确定".
  bool createClass(const std::string& name);
  // The pupil's join screen, opened with the tab's add button (null when it did not open).
  std::shared_ptr<KpStudentAddClass> openJoin();
  // Types `key` into the join screen's search field and presses search.
  bool searchFor(const std::string& key);
  // The start-week screen of the teacher's class `classId`, pushed over the tab.
  std::shared_ptr<KpStartWeek> pushStartWeek(const std::string& classId);
  // From the class card to the results of the class task titled `title`, once its pupils' rows
  // are there (null when any step fails).
  std::shared_ptr<Kp_TaskInfo> openTaskResults(const std::string& className, const std::string& title, long rows);
  // The task chooser of a textbook unit for the teacher's class `classId`, pushed over the tab as
  // the unit choice pushes it, once its rows are there (null otherwise).
  std::shared_ptr<KpTaskChoose> openChooser(const std::string& classId, const std::string& unitId);
  // The names of the chooser's rows marked as tasks the class has: "已添加" shown, the tick drawn
  // set and closed to taps.
  static std::vector<std::string> markedTasks(const std::shared_ptr<KpTaskChoose>& chooser);
  // Waits until the screen on top is of this class.
  template <class T>
  std::shared_ptr<T> waitForTop(double timeout = 15) {
    std::shared_ptr<T> top;
    runUntil([&] { return (top = topAs<T>()) != nullptr; }, timeout);
    settle();
    return top;
  }
  bool openedSlot(const std::string& name, Value* args = nullptr) const;
  // How far below the navigation bar's bottom edge the table's first row starts on the screen.
  static double firstRowBelowBar(const std::shared_ptr<UIViewController>& screen, const std::shared_ptr<UITableView>& table);
  // The last request to the path carried these fields (beside the common ones).
  void expectSent(const std::string& path, const std::map<std::string, std::string>& want) {
    const auto all = fieldsSentTo(path);
    ASSERT_FALSE(all.empty()) << path;
    std::map<std::string, std::string> got;
    for (const auto& [k, v] : want) got[k] = all.back().count(k) ? all.back().at(k) : "<missing>";
    EXPECT_EQ(got, want) << path;
  }
};
