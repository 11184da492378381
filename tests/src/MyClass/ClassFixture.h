#pragma once
// The app against the demo server, logged in as a teacher or a pupil and standing on the
// my-class tab. The screens of other parts of the app that the class pages open and that are
// not wanted whole here (the task-item player, the training screen) are recording builders.
#include <memory>
#include <string>

#include "../study/StudyFixture.h"

class KpMyClassPage;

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
  // Waits until the screen on top is of this class.
  template <class T>
  std::shared_ptr<T> waitForTop(double timeout = 15) {
    std::shared_ptr<T> top;
    runUntil([&] { return (top = topAs<T>()) != nullptr; }, timeout);
    settle();
    return top;
  }
  bool openedSlot(const std::string& name, Value* args = nullptr) const;
  // The last request to the path carried these fields (beside the common ones).
  void expectSent(const std::string& path, const std::map<std::string, std::string>& want) {
    const auto all = fieldsSentTo(path);
    ASSERT_FALSE(all.empty()) << path;
    std::map<std::string, std::string> got;
    for (const auto& [k, v] : want) got[k] = all.back().count(k) ? all.back().at(k) : "<missing>";
    EXPECT_EQ(got, want) << path;
  }
};
