// Challenges: classmates and the challenge button, the two lists with their result stamps,
// answering an open challenge, and the record filled key by key.
#include "ClassFixture.h"
#include "MyClass/KpZChallengeCell.h"
#include "MyClass/KpZChallengeModel.h"
#include "MyClass/KpZMemberCell.h"
#include "MyClass/KpZMemberViewController.h"
#include "MyClass/KpZMyChallenge.h"
#include "study/KpZChooseJiaoCaiViewController.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScrollView.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UITableView.h"

namespace {

// Tests the challenge model filled from JSON key by key, and the stamp KpZMyChallenge chooses from
// a challenge's state and scores. It then drives the class tab as a pupil through the ClassTest
// fixture. The first page test goes from a class card to the classmates list, where the challenge
// button stores the classmate and opens the textbook chooser. The second loads the challenges
// page, where the issued list is requested first and the received list only after it. That test
// checks the two sections' layout, each row's stamp and texts, and what selecting a row does.
// challenge() parses a JSON text and fills a model through setValuesForKeysWithDictionary.
// stamps() reads each row's shown image name.
KpZChallengeModel challenge(const std::string& json) {
  KpZChallengeModel m;
  m.setValuesForKeysWithDictionary(parseJSON(json).value());
  return m;
}

TEST(ChallengeRecord, ResultStampByStateAndScores) {
  struct Case {
    const char* json;
    const char* stamp;
  };
  // State 2 gives ping for equal scores, fall for a lower student score (79.5 against 80) and win
  // for a higher one. State 0, as a number or as the string "0", gives no stamp whatever the
  // scores. State 1 with equal string scores also gives ping.
  const Case cases[] = {
      {R"({"ChallengeState": 2, "StudentScore": 80, "ChallengerScore": 80})", "my_cha_ping"},
      {R"({"ChallengeState": 2, "StudentScore": 79.5, "ChallengerScore": 80})", "my_cha_fall"},
      {R"({"ChallengeState": 2, "StudentScore": 95, "ChallengerScore": 70})", "my_cha_win"},
      {R"({"ChallengeState": 0, "StudentScore": 90, "ChallengerScore": 10})", ""},
      {R"({"ChallengeState": "0", "StudentScore": 90, "ChallengerScore": null})", ""},
      {R"({"ChallengeState": 1, "StudentScore": "88.5", "ChallengerScore": "88.5"})", "my_cha_ping"},
  };
  for (const auto& c : cases) EXPECT_EQ(KpZMyChallenge::resultImageName(challenge(c.json)), c.stamp) << c.json;
}

TEST(ChallengeRecord, UnknownKeysAreDroppedAndNullsLeftEmpty) {
  auto m = challenge(R"({"ChallengeId": "7", "Nonsense": 1, "ChallengerScore": null, "StudentScore": 81.5,
                         "TextBookName": "书", "ChallengerName": 3})");
  // Keys the model lacks are dropped. A JSON null leaves its field null. A key that is never sent
  // also stays null. A number sent for a name field reads back as the text "3".
  EXPECT_EQ(m.ChallengeId, "7");
  EXPECT_TRUE(m.ChallengerScore.is_null());
  EXPECT_EQ(stringValue(m.StudentScore), "81.5");
  EXPECT_EQ(stringValue(m.ChallengerName), "3");
  EXPECT_TRUE(m.ChallengeState.is_null());
}

class ChallengeTest : public ClassTest {
 protected:
  // Empty text stands for a row that is not a KpZChallengeCell or shows no image, so the result
  // always has one entry per row of section 0.
  std::vector<std::string> stamps(const std::shared_ptr<UITableView>& table) {
    std::vector<std::string> out;
    for (long i = 0; i < table->numberOfRowsInSection(0); ++i) {
      auto cell = std::dynamic_pointer_cast<KpZChallengeCell>(table->cellForRowAtIndexPath(NSIndexPath(0, i)));
      auto image = cell ? cell->resultImg->image() : nullptr;
      out.push_back(image ? image->name() : "");
    }
    return out;
  }
};

TEST_F(ChallengeTest, TheChallengeButtonRemembersTheClassmateAndOpensTheClassTextbook) {
  asPupil();
  ASSERT_TRUE(tapCardButton("三年级一班", "我的同学"));
  auto mates = waitForTop<KpZMemberViewController>();
  ASSERT_TRUE(mates);
  EXPECT_EQ(mates->title(), "三年级一班");
  // The members list must be titled with the class name and reach two rows within 15 s.
  ASSERT_TRUE(runUntil([&] { return mates->tableView->numberOfRowsInSection(0) == 2; }, 15));
  EXPECT_TRUE(driver.hasText("小刚"));
  EXPECT_TRUE(driver.hasText("小丽"));
  // Taps the match at index 1 for this label. That stores StudentId 1004 in the defaults and opens
  // the chooser with flag set and challenge 3.
  ASSERT_TRUE(driver.tap(UILocator::text("挑战", 1)));
  EXPECT_EQ(defaults("StudentId"), "1004");
  auto books = waitForTop<KpZChooseJiaoCaiViewController>();
  ASSERT_TRUE(books);
  EXPECT_TRUE(books->flag);
  EXPECT_EQ(books->challenge, 3);
  ASSERT_TRUE(waitForRequests("/Student/GetTextBook", 1));
  // The chooser's textbook request carries the class id 1.
  EXPECT_EQ(fieldsSentTo("/Student/GetTextBook").back().at("ClassId"), "1");
}

TEST_F(ChallengeTest, BothListsWithTheirStampsAndAnOpenChallengeIsAnswered) {
  asPupil();
  ASSERT_TRUE(tapCardButton("三年级一班", "我的挑战"));
  auto page = waitForTop<KpZMyChallenge>();
  ASSERT_TRUE(page);
  ASSERT_TRUE(runUntil([&] { return page->challengedArry.size() == 2; }, 15));
  settle();
  // The received list is asked for after the issued one answered.
  const auto all = sent();
  std::vector<std::string> order;
  // The substring GetChallenge matches both endpoints, so GetChallenged is tested next to tell
  // received from issued.
  for (const auto& r : all) {
    if (r.url.find("/Student/GetChallenge") != std::string::npos) {
      order.push_back(r.url.find("/Student/GetChallenged") != std::string::npos ? "received" : "issued");
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{"issued", "received"}));
  EXPECT_FALSE(page->myView->isHidden());
  EXPECT_FALSE(page->getView->isHidden());
  // The two sections share the room between the (opaque) navigation bar and the screen's bottom.
  auto bar = page->navigationController()->navigationBar();
  const CGRect issued = page->myView->convertRectToView(page->myView->bounds(), nullptr);
  const CGRect received = page->getView->convertRectToView(page->getView->bounds(), nullptr);
  // Both rects are in window coordinates: the issued section starts at the bar's bottom and the
  // received one ends at the screen's bottom.
  EXPECT_DOUBLE_EQ(issued.origin.y, CGRectGetMaxY(bar->convertRectToView(bar->bounds(), nullptr)));
  EXPECT_DOUBLE_EQ(CGRectGetMaxY(received), UIScreen::mainScreen().bounds().size.height);
  // Row 0 of the issued list carries no stamp. Its later rows show fall and then ping.
  EXPECT_EQ(stamps(page->tableView), (std::vector<std::string>{"", "my_cha_fall", "my_cha_ping"}));
  EXPECT_EQ(stamps(page->tableView2), (std::vector<std::string>{"my_cha_win", ""}));
  auto first = std::dynamic_pointer_cast<KpZChallengeCell>(page->tableView->cellForRowAtIndexPath(NSIndexPath(0, 2)));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->myname->text(), "小明");
  EXPECT_EQ(first->otherNmae->text(), "小刚");
  EXPECT_EQ(first->mysocre->text(), "80");
  EXPECT_EQ(first->bookName->text(), "人教版PEP英语三年级上册-Unit 1 Hello!-单元习题");

  // An issued challenge does nothing; a decided received one says so; an open one is answered.
  page->tableView_didSelectRowAtIndexPath(page->tableView, NSIndexPath(0, 0));
  settle();
  // Selecting an issued row records no opening of the training screen.
  EXPECT_FALSE(openedSlot("KpZTrainingViewController"));
  page->tableView_didSelectRowAtIndexPath(page->tableView2, NSIndexPath(0, 0));
  EXPECT_TRUE(waitForToast("该挑战已完成"));
  page->tableView_didSelectRowAtIndexPath(page->tableView2, NSIndexPath(0, 1));
  Value args;
  ASSERT_TRUE(runUntil([&] { return openedSlot("KpZTrainingViewController", &args); }, 5));
  // The open received challenge opens the training slot with type 3 and its ChallengeId 4.
  EXPECT_EQ(args, (Value{{"type", "3"}, {"ChallengeId", "4"}}));
}

TEST_F(ChallengeTest, WithoutIssuedChallengesTheReceivedSectionMovesUpAndScrolls) {
  asPupil("13800000004", "xiaoli");
  ASSERT_TRUE(tapCardButton("三年级一班", "我的挑战"));
  auto page = waitForTop<KpZMyChallenge>();
  ASSERT_TRUE(page);
  ASSERT_TRUE(runUntil([&] { return page->challengedArry.size() == 1; }, 15));
  settle();
  EXPECT_TRUE(page->myView->isHidden());
  EXPECT_FALSE(page->getView->isHidden());
  // With no issued challenges, the issued section is hidden and the received one takes its frame.
  // The scroll content is then exactly as tall as that section, and scrolling is on.
  EXPECT_EQ(page->getView->frame(), page->myView->frame());
  EXPECT_DOUBLE_EQ(page->scrollView->contentSize().height, page->getView->height());
  EXPECT_TRUE(page->scrollView->scrollEnabled);
  // 小丽 has no picture: the placeholder shows.
  auto row = std::dynamic_pointer_cast<KpZChallengeCell>(page->tableView2->cellForRowAtIndexPath(NSIndexPath(0, 0)));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->myname->text(), "小丽");
  EXPECT_EQ(row->othersocer->text(), "90");
  // The pupil's own score is empty in this open received challenge; only the other side's 90
  // shows.
  EXPECT_EQ(row->mysocre->text(), "");
}

}  // namespace
