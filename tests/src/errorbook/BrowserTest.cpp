// The wrong-question browser against the demo server: the request by kind, the page it opens
// on, the marks of every question kind, titles, paging, music notifications and failures.
#include "ErrorBookFixture.h"

#include <functional>

#include "errorbook/Kp_MyDetailErrorBookViewController.h"
#include "errorbook/MyErrorListViewController.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSRunLoop.h"
#include "foundation/NSUserDefaults.h"
#include "foundation/Settings.h"
#include "questions/resultView.h"
#include "support/KpScreenSlots.h"
#include "exam/KpZGroupPager.h"
#include "questions/KpZTrainYueDuView.h"
#include "questions/KpZBlanksButton.h"
#include "questions/QuestionDragButton.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITextField.h"
#include "quartz/CALayer.h"

namespace {

// Depth-first and parent before children, with subviews in array order. Tests that compare ordered
// vectors gathered through `all` rely on this order.
void walk(const std::shared_ptr<UIView>& v, const std::function<void(const std::shared_ptr<UIView>&)>& f) {
  f(v);
  for (const auto& sub : v->subviews()) walk(sub, f);
}

// Collects every view in the subtree, the root included, that casts to T, in the order `walk`
// visits them.
template <class T>
std::vector<std::shared_ptr<T>> all(const std::shared_ptr<UIView>& root) {
  std::vector<std::shared_ptr<T>> out;
  walk(root, [&](const std::shared_ptr<UIView>& v) {
    if (auto t = std::dynamic_pointer_cast<T>(v)) out.push_back(t);
  });
  return out;
}

// A null image gives the empty string, so a missing picture compares unequal to any expected name
// instead of crashing.
std::string imageName(const std::shared_ptr<UIImage>& image) { return image ? image->name() : std::string(); }

}  // namespace

class Browser : public ErrorBookTest {
 protected:
  // `settle`: lets the push and the toasts finish.
  std::shared_ptr<MyErrorListViewController> open(const Value& args, bool settle = true) {
    // The screen is built by name through the screen slots. If the slot yields something other
    // than this class, nullptr goes back and the caller's ASSERT stops the test.
    auto vc = std::dynamic_pointer_cast<MyErrorListViewController>(KpScreenSlots::make("MyErrorListViewController", args));
    if (!vc) return nullptr;
    nav()->pushViewController(vc, true);
    // Running the loop until idle lets the push's own work happen before polling. The test then
    // waits, with a limit of 20, for the list request to finish. Passing settle=false skips the
    // last wait so that a toast is still on screen for waitForToast.
    NSRunLoop::main().runUntilIdle();
    EXPECT_TRUE(runUntil([&] { return vc->requestDone; }, 20));
    if (settle) advance(1);
    return vc;
  }
  std::shared_ptr<UIView> page(const std::shared_ptr<MyErrorListViewController>& vc, std::size_t p) {
    return vc->pager()->page(p)->view();
  }
  static std::string counter(const std::shared_ptr<MyErrorListViewController>& vc) { return vc->pager()->topLabel->text(); }
  static std::string title(const std::shared_ptr<MyErrorListViewController>& vc) { return vc->pager()->tiMuLabel->text(); }
  void swipe(SwipeDirection d) {
    // Every swipe starts at the same point. The 1.1 that follows lets the page change finish
    // before the counter or currentPage is read.
    driver.swipe(d, UILocator::at(CGPointMake(187, 400)), 120);
    advance(1.1);
  }
  // The formatted fields of the list request's body.
  std::string body() {
    // Only the latest request to the list path counts. With none sent, the empty body makes every
    // hasField check fail instead of indexing an empty vector.
    const auto sent = sentTo("/ShowStudentExaminationQuestionList");
    return sent.empty() ? std::string() : sent.back().body;
  }
  static bool hasField(const std::string& body, const std::string& name) {
    // Matches a whole part name including its quotes. For example, `name="QuestionId"` is not
    // found inside `name="StudentExaminationQuestionId"`, because the opening quote must come
    // right before the Q.
    return body.find("name=\"" + name + "\"") != std::string::npos;
  }
};

TEST_F(Browser, ADayQuestionOpensTheBrowserAtItsGroup) {
  openMenuRow("我的错题库");
  ASSERT_TRUE(settle([&] { return driver.hasText("2026-11-17"); }));
  ASSERT_TRUE(driver.tap(UILocator::text("2026-11-17")));
  advance(0.5);
  auto day = topAs<Kp_MyDetailErrorBookViewController>();
  ASSERT_TRUE(day);
  ASSERT_TRUE(settle([&] { return day->requestState; }));
  // Five wrong questions in five groups; the fourth is the grammar fill-in's.
  ASSERT_EQ(day->errortitlearray.size(), 5u);
  const std::string fourth = stringValue(day->errortitlearray[3].questioncontent);
  // Each wrong question sits in a section of its own, so row 0 of section 3 is the fourth
  // question.
  ASSERT_TRUE(driver.tap(day->maintable->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 3))));
  auto vc = topAs<MyErrorListViewController>();
  ASSERT_TRUE(vc);
  ASSERT_TRUE(runUntil([&] { return vc->requestDone; }, 20));
  advance(1);
  const std::string b = body();
  // A browser opened from a day is of type 2. Its body carries the date and the pupil's question
  // id, but no field named QuestionId in either case.
  for (const char* f : {"Type", "ErrorDateTime", "StudentExaminationQuestionId"}) EXPECT_TRUE(hasField(b, f)) << f;
  EXPECT_FALSE(hasField(b, "QuestionId"));
  EXPECT_FALSE(hasField(b, "questionid"));
  // Pages are zero-based while the counter and title are one-based, so page 3 shows "4/5" and
  // "4.".
  EXPECT_EQ(vc->currentPage(), 3);
  EXPECT_EQ(counter(vc), "4/5");
  EXPECT_EQ(title(vc), "4.语法填空");
}

// requestFields is checked without any request being sent. A type with no case of its own, such as
// "9", gives only Type.
TEST_F(Browser, RequestFieldsFollowTheKind) {
  struct Case {
    const char* type;
    std::vector<std::string> fields;
  };
  for (const Case& c : {Case{"2", {"Type", "ErrorDateTime", "StudentExaminationQuestionId"}},
                        Case{"3", {"Type", "KnowledgePointCategoryId"}},
                        Case{"4", {"Type", "StudentExaminationId", "KnowledgePointCategoryId", "StudentExaminationQuestionId"}},
                        Case{"5", {"Type", "StudentExaminationId", "StudentExaminationQuestionId"}}, Case{"9", {"Type"}}}) {
    auto vc = MyErrorListViewController::create();
    vc->type = c.type;
    const Value f = vc->requestFields();
    std::vector<std::string> keys;
    for (auto it = f.begin(); it != f.end(); ++it) keys.push_back(it.key());
    // Both lists are sorted so that the order in which the Value yields its keys does not matter.
    std::sort(keys.begin(), keys.end());
    auto expected = c.fields;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected) << c.type;
  }
}

TEST_F(Browser, MarksOfChoicesDragsAndBlanksFollowTheStoredAnswers) {
  auto vc = open(Value{{"type", "5"}, {"StudentExaminationId", "9101"}});
  ASSERT_TRUE(vc && vc->testTrain());
  ASSERT_EQ(vc->pager()->pageCount(), 10u);
  EXPECT_EQ(counter(vc), "1/10");
  EXPECT_EQ(title(vc), "1.听力题");

  // Page 0: q1 answered wrongly (its chosen option "error", the right one "dui"), q2 left open.
  const auto& g0 = vc->testTrain()->questionGroupListArray[0];
  // Maps each button's tag to its normal image. Options are tagged 10010+a for the first question
  // and 10020+a for the second. If two buttons shared a tag, the later one in tree order would
  // win.
  auto buttons = all<UIButton>(page(vc, 0));
  std::map<int, std::string> images;
  for (const auto& b : buttons) images[b->tag()] = imageName(b->imageForState(UIControlStateNormal));
  const auto& q1 = g0.qusetionListArray[0];
  for (int a = 0; a < static_cast<int>(q1.questionAnswerListArray.size()); ++a) {
    const auto& o = q1.questionAnswerListArray[static_cast<std::size_t>(a)];
    // The correct option shows "dui", the wrongly chosen one "error", and any other option
    // "choose" plus its index. For example, an untouched third option shows "choose2".
    const std::string expected = o.isCorrect == 1 ? "dui" : o.questionAnswerId == q1.myAnswer ? "error" : "choose" + std::to_string(a);
    EXPECT_EQ(images[10010 + a], expected) << a;
  }
  const auto& q2 = g0.qusetionListArray[1];
  ASSERT_TRUE(q2.myAnswer.empty());
  for (int a = 0; a < static_cast<int>(q2.questionAnswerListArray.size()); ++a) {
    // An unanswered question marks its correct option but no "error", since myAnswer matches no
    // option.
    EXPECT_EQ(images[10020 + a], q2.questionAnswerListArray[static_cast<std::size_t>(a)].isCorrect == 1 ? "dui" : "choose" + std::to_string(a));
  }
  std::vector<std::string> marks;
  for (const auto& l : all<UILabel>(page(vc, 0))) {
    // Only the unanswered second question carries the "未做" mark, so exactly one such label is
    // expected.
    if (l->text() == "未做") marks.push_back(l->text());
  }
  EXPECT_EQ(marks.size(), 1u);
  // Three picture options stack 180 apart.
  EXPECT_DOUBLE_EQ(page(vc, 0)->viewWithTag(10011)->y() - page(vc, 0)->viewWithTag(10010)->y(), 180);
  EXPECT_DOUBLE_EQ(page(vc, 0)->viewWithTag(10012)->y() - page(vc, 0)->viewWithTag(10011)->y(), 180);

  // A tap on an option reaches nothing: no answer goes out, no judging sound.
  const auto journal = audio->journal().size();
  // Tag 10021 is an option of the open question q2. Even there, a tap submits nothing and plays no
  // "ui_yes".
  driver.tap(page(vc, 0)->viewWithTag(10021));
  advance(0.5);
  EXPECT_TRUE(sentTo("/SubmitStudentExaminationQuestion").empty());
  for (std::size_t i = journal; i < audio->journal().size(); ++i) {
    EXPECT_EQ(audio->journal()[i].find("ui_yes"), std::string::npos);
  }

  // Page 1: the fill-in is judged as the test judged it: "apples" for "apple^apples" is right
  // (one of its accepted answers, shown as words), "Is" for "is" wrong (case), "red" right.
  std::vector<std::string> blankMarks;
  // The outer loop over tags 100..102 puts the marks in blank order, whatever order the tree holds
  // them in.
  for (int t = 100; t < 103; ++t) {
    for (const auto& b : all<KpZBlanksButton>(page(vc, 1))) {
      if (b->tag() == t) blankMarks.push_back(imageName(b->backgroundImageForState(UIControlStateNormal)));
    }
  }
  EXPECT_EQ(blankMarks, (std::vector<std::string>{"dui", "error", "dui"}));
  std::vector<std::string> accepted;
  for (const auto& l : all<UILabel>(page(vc, 1))) {
    // Labels tagged 300 to 302 show each blank's accepted answers. The stored "apple^apples"
    // appears as "apple,apples".
    if (l->tag() >= 300 && l->tag() < 303) accepted.push_back(l->text());
  }
  EXPECT_EQ(accepted, (std::vector<std::string>{"apple,apples", "is", "red"}));
  std::vector<std::string> typed;
  // The text fields are read in tree order, which gives the pupil's typed answers blank by blank,
  // case kept.
  for (const auto& f : all<UITextField>(page(vc, 1))) typed.push_back(f->text());
  EXPECT_EQ(typed, (std::vector<std::string>{"apples", "Is", "red"}));

  // Page 2: the drags; the chip placed wrong is red, the right chips on "button2".
  const auto& g2 = vc->testTrain()->questionGroupListArray[2];
  for (const auto& chip : all<QuestionDragButton>(page(vc, 2))) {
    ASSERT_TRUE(chip->answer && chip->question);
    // The chip background follows the option's correctness only. The title is red (red above 0.9,
    // green below 0.1) only on the option chosen for a question answered wrongly.
    EXPECT_EQ(imageName(chip->backgroundImageForState(UIControlStateNormal)), chip->answer->isCorrect == 1 ? "button2" : "button1");
    const bool red = chip->question->isCorrect != 1 && chip->answer->questionAnswerId == chip->question->myAnswer;
    auto colour = chip->titleColorForState(UIControlStateNormal);
    EXPECT_EQ(colour && colour->red() > 0.9 && colour->green() < 0.1, red) << chip->answer->content;
  }
  EXPECT_FALSE(g2.qusetionListArray[0].myAnswer.empty());
  // Every question view takes no touches.
  for (std::size_t p = 0; p < 5; ++p) {
    for (const auto& b : all<UIButton>(page(vc, p))) {
      // The video button (tag 100001) is the one control that must stay tappable, so tags from
      // 100000 up are skipped.
      if (b->tag() >= 100000) continue;  // the video button
      bool blocked = false;
      for (auto v = b->superview(); v; v = v->superview()) blocked = blocked || !v->isUserInteractionEnabled();
      EXPECT_TRUE(blocked || !b->isUserInteractionEnabled()) << p << " " << b->tag();
    }
  }
  // Reading groups use the reading view; the task-based reading group (19) does not.
  EXPECT_EQ(all<KpZTrainYueDuView>(page(vc, 5)).size(), 1u);
  EXPECT_EQ(all<KpZTrainYueDuView>(page(vc, 6)).size(), 1u);
  EXPECT_TRUE(all<KpZTrainYueDuView>(page(vc, 8)).empty());
  EXPECT_FALSE(all<UIButton>(page(vc, 8)).empty());

  // The fill-in's video: the page's button opens the player (animated); back on the screen
  // the background was not laid over the title bar again.
  const auto layers = vc->view()->layer()->sublayers().size();
  auto videoButton = page(vc, 1)->viewWithTag(100001);
  ASSERT_TRUE(videoButton);
  // Swiping left brings page 1, which holds the video button, onto the screen.
  swipe(SwipeDirection::Left);
  ASSERT_EQ(vc->currentPage(), 1);
  vc->pager()->scrollView->layoutIfNeeded();
  for (auto v = videoButton->superview(); v; v = v->superview()) {
    // Scrolling the page's tag-99987 scroller to its bottom brings the video button into view. The
    // max with 0 keeps the offset from going negative when the content is shorter than the
    // scroller.
    if (auto scroller = std::dynamic_pointer_cast<UIScrollView>(v); scroller && scroller->tag() == 99987) {
      scroller->setContentOffset(CGPointMake(0, std::max(0.0, scroller->contentSize().height - scroller->height())));
    }
  }
  ASSERT_TRUE(driver.tap(videoButton));
  // The player's slot is recorded, so the tap lands in `opened` with the video id instead of
  // pushing a real player.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].className, "DWCustomPlayerViewController");
  EXPECT_EQ(opened[0].args["videoId"], "KPV0001");
  advance(1);
  nav()->popViewControllerAnimated(false);
  advance(1);
  EXPECT_EQ(vc->view()->layer()->sublayers().size(), layers);
  // After the pop the browser is still on the page it left, so the counter still reads "2/10".
  EXPECT_EQ(counter(vc), "2/10");
}

TEST_F(Browser, DictationWordsShowTheirAnswersInTheResultView) {
  auto vc = open(Value{{"type", "5"}, {"StudentExaminationId", "9105"}});
  ASSERT_TRUE(vc && vc->testTrain());
  ASSERT_EQ(vc->pager()->pageCount(), 1u);
  auto results = all<resultView>(page(vc, 0));
  ASSERT_EQ(results.size(), 4u);
  // A word without an answer entry: nothing typed, no accepted answer, marked wrong.
  EXPECT_EQ(results[3]->myanswer.lock()->text(), "");
  EXPECT_EQ(results[3]->analysis.lock()->attributedText()->string(), "正确答案: |n.;猫\n解析:本题考查：听写：猫");
  EXPECT_EQ(imageName(results[3]->judge.lock()->image()), "error");
  std::size_t captions = 0;
  for (const auto& l : all<UILabel>(page(vc, 0))) {
    // Four dictation words share one visible "听写题" caption.
    if (l->text() == "听写题" && !l->isHidden()) ++captions;
  }
  EXPECT_EQ(captions, 1u);
  struct Case {
    const char* answer;
    const char* text;
    const char* judge;
  };
  const Case cases[] = {{"aple", "正确答案: apple|n.;苹果\n解析:本题考查：听写：苹果", "error"},
                        {"run", "正确答案: run;跑\n解析:本题考查：听写：跑", "dui"},
                        {"bok", "正确答案: book|n.;书\n解析:本题考查：听写：书", "error"}};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& r = results[i];
    EXPECT_EQ(r->num.lock()->text(), std::to_string(i + 1) + ".");
    EXPECT_EQ(r->myanswer.lock()->text(), cases[i].answer);
    auto analysis = r->analysis.lock();
    ASSERT_TRUE(analysis->attributedText());
    const auto& text = *analysis->attributedText();
    EXPECT_EQ(text.string(), cases[i].text);
    EXPECT_EQ(imageName(r->judge.lock()->image()), cases[i].judge);
    // Black: the caption and "解析:"; red: the rest.
    auto colourAt = [&](std::size_t at) { return text.attributesAtIndex(at).foregroundColor; };
    EXPECT_LT(colourAt(0)->red(), 0.1);
    EXPECT_LT(colourAt(5)->red(), 0.1);
    EXPECT_GT(colourAt(6)->red(), 0.9);
    // The start of the analysis text is counted back from the end. For case 0, "本题考查：听写：苹果" is 10
    // units. Cases 1 and 2 end in a one-character word, so 2 - 1 = 1 is added back, which gives
    // the length minus 9.
    const std::size_t analysisAt = text.length() - utf16Length("本题考查：听写：苹果") + (i == 1 ? utf16Length("苹果") - utf16Length("跑") : 0) +
                                   (i == 2 ? utf16Length("苹果") - utf16Length("书") : 0);
    // The unit before the analysis is the ':' of "解析:" (black). Four units back is the newline
    // ending the red answer, so only "解析:" is black there.
    EXPECT_LT(colourAt(analysisAt - 1)->red(), 0.1);
    EXPECT_GT(colourAt(analysisAt)->red(), 0.9);
    EXPECT_GT(colourAt(analysisAt - 4)->red(), 0.9);
    // The frame is the larger of the text's height + 15 and 70; the view ends 20 below it.
    auto box = r->kuang.lock();
    // For example, an analysis 40 high gives a frame of max(55, 70) = 70, while one 60 high gives
    // 75.
    EXPECT_DOUBLE_EQ(box->height(), std::max(analysis->height() + 15, 70.0));
    EXPECT_DOUBLE_EQ(r->height(), CGRectGetMaxY(box->frame()) + 20);
  }
}

// The first group here has stem type 13. It opens titled just "1." and gets its full cloze title
// only after a page change brings it back.
TEST_F(Browser, AClozeFirstPageIsTitledPlainlyUntilPagedBackTo) {
  auto vc = open(Value{{"type", "4"}, {"StudentExaminationId", "9106"}, {"knowledgepointid", "KPC001"}});
  ASSERT_TRUE(vc && vc->testTrain());
  ASSERT_EQ(vc->pager()->pageCount(), 2u);
  EXPECT_EQ(vc->testTrain()->questionGroupListArray[0].questionStemType, 13);
  EXPECT_EQ(title(vc), "1.");
  swipe(SwipeDirection::Left);
  EXPECT_EQ(vc->currentPage(), 1);
  EXPECT_EQ(title(vc), "2.语法填空");
  EXPECT_EQ(counter(vc), "2/2");
  swipe(SwipeDirection::Right);
  EXPECT_EQ(vc->currentPage(), 0);
  EXPECT_EQ(title(vc), "1.完形填空");
  // At the first page a swipe right plays the page sound and stays.
  const auto before = audio->journal().size();
  // Swiping right on the first page keeps page 0 but still plays the page sound.
  swipe(SwipeDirection::Right);
  EXPECT_EQ(vc->currentPage(), 0);
  const auto journal = audio->journal();
  bool paged = false;
  for (std::size_t i = before; i < journal.size(); ++i) paged = paged || journal[i].find("ui_page") != std::string::npos;
  EXPECT_TRUE(paged) << ::testing::PrintToString(std::vector<std::string>(journal.begin() + static_cast<long>(before) - 3, journal.end()));
}

TEST_F(Browser, MusicNotificationsFollowTheSwitch) {
  std::vector<std::string> posted;
  // The int only gives the observers an owner to be registered under. It lives until the test
  // ends.
  auto token = std::make_shared<int>(0);
  // Each observer appends its own name, so `posted` keeps the order in which the notifications
  // arrive.
  for (const char* name : {"audiostop", "audioplay", "audiostop2", "audioplay3", "audiostop3"}) {
    NSNotificationCenter::defaultCenter().addObserver(std::weak_ptr<const void>(token), name,
                                                      [&posted, name](const NSNotification&) { posted.push_back(name); });
  }
  struct Case {
    const char* switchs;
    std::vector<std::string> appearing, leaving;
  };
  // With the switch at "1", appearing and leaving each post three notifications. With "0",
  // appearing posts two and leaving posts none.
  for (const Case& c : {Case{"1", {"audiostop", "audiostop2", "audioplay3"}, {"audioplay", "audiostop2", "audiostop3"}},
                        Case{"0", {"audiostop", "audiostop2"}, {}}}) {
    // The switch is written before each case opens a fresh screen, and `posted` is cleared first,
    // so only that screen's posts are compared.
    NSUserDefaults::standardUserDefaults().setObject(c.switchs, "switchs");
    posted.clear();
    auto vc = open(Value{{"type", "5"}, {"StudentExaminationId", "9105"}});
    ASSERT_TRUE(vc);
    EXPECT_EQ(posted, c.appearing) << c.switchs;
    posted.clear();
    ASSERT_TRUE(driver.tap(UILocator::label("返回")));
    advance(1);
    EXPECT_EQ(posted, c.leaving) << c.switchs;
    // Going back leaves the navigation bar shown.
    EXPECT_FALSE(nav()->isNavigationBarHidden());
  }
}

TEST_F(Browser, ARefusalShowsItsMessageAndATransportFailureStopsTheLoader) {
  // Passing settle=false skips the one-second wait, so the refusal toast is still up to be read.
  auto refused = open(Value{{"type", "5"}, {"StudentExaminationId", "9150"}}, false);
  ASSERT_TRUE(refused);
  EXPECT_TRUE(waitForToast("没有找到这次练习"));
  EXPECT_EQ(refused->pager()->pageCount(), 0u);
  // With no pages the counter still shows position 1 over a total of 0.
  EXPECT_EQ(counter(refused), "1/0");
  nav()->popViewControllerAnimated(false);
  advance(1);

  // Port 9 on the local host makes the request fail in transport. The real host is restored right
  // after open has waited for the request, so later steps talk to the server again.
  Settings::shared().set("api.host", std::string("127.0.0.1:9"));
  auto failed = open(Value{{"type", "3"}, {"knowledgepointid", "KPC005"}}, false);
  Settings::shared().set("api.host", server->hostPort());
  ASSERT_TRUE(failed);
  EXPECT_TRUE(waitForToast("加载失败"));
  // A failed load builds no scroll view and leaves no loading circle on screen.
  EXPECT_FALSE(failed->pager()->scrollView);
  EXPECT_FALSE(driver.find(UILocator::className("CircleLoadingView")));
  advance(1);
  ASSERT_TRUE(driver.tap(UILocator::label("返回")));
  advance(1);
  // The back button still works after the failure and takes the browser off the top.
  EXPECT_NE(topScreen(), std::static_pointer_cast<UIViewController>(failed));
}

// At both phone sizes no text of a page sits half across a frame picture: a label lies inside
// a frame or clear of it (the dictation caption under the stem's frame, the fill-in rows in
// their answer frame). A whole paper covers every question kind; the dictation set its caption.
TEST_F(Browser, NoTextStraddlesAFrameAtEitherPhoneSize) {
  // A view counts as shown only if neither it nor any ancestor below the page root is hidden or
  // fully transparent.
  auto visible = [](const std::shared_ptr<UIView>& v, const std::shared_ptr<UIView>& root) {
    for (auto a = v; a && a != root; a = a->superview()) {
      if (a->isHidden() || a->alpha() <= 0) return false;
    }
    return true;
  };
  // Each phone size opens both attempts, which between them cover every question kind, and checks
  // every page.
  for (const CGSize size : {CGSizeMake(320, 480), CGSizeMake(375, 667)}) {
    UIScreen::mainScreen().setSize(size);
    for (const char* attempt : {"9101", "9105"}) {
      auto vc = open(Value{{"type", "5"}, {"StudentExaminationId", attempt}});
      ASSERT_TRUE(vc && vc->testTrain());
      for (std::size_t p = 0; p < vc->pager()->pageCount(); ++p) {
        auto root = page(vc, p);
        // Pages with a reading view are skipped, because that view lays itself out.
        if (!all<KpZTrainYueDuView>(root).empty()) continue;  // the reading view lays itself out
        std::vector<std::pair<std::shared_ptr<UILabel>, CGRect>> labels;
        std::vector<CGRect> frames;
        walk(root, [&](const std::shared_ptr<UIView>& v) {
          if (!visible(v, root)) return;
          CGRect r = v->convertRectToView(v->bounds(), root);
          if (auto l = std::dynamic_pointer_cast<UILabel>(v); l && !l->text().empty()) {
            // A label centres its text: what shows is the text's height, not the label's.
            const double text = std::min(l->sizeThatFits(CGSizeMake(r.size.width, 100000)).height, r.size.height);
            labels.emplace_back(l, CGRectMake(r.origin.x, r.origin.y + (r.size.height - text) / 2, r.size.width, text));
          }
          // Only image views showing "kuang" count as frames.
          if (auto i = std::dynamic_pointer_cast<UIImageView>(v); i && imageName(i->image()) == "kuang") frames.push_back(r);
        });
        for (const auto& [l, r] : labels) {
          for (const CGRect& f : frames) {
            const CGRect cut = CGRectIntersection(r, f);
            // A label straddles when it overlaps a frame by more than half a point both ways yet
            // lies outside the frame widened by 0.5. For example, a label at y 95..115 against a
            // frame at 100..200 overlaps by 15 and fails.
            const bool straddles = cut.size.width > 0.5 && cut.size.height > 0.5 && !CGRectContainsRect(CGRectInset(f, -0.5, -0.5), r);
            EXPECT_FALSE(straddles) << size.width << "x" << size.height << " attempt " << attempt << " page " << p << ": \""
                                    << l->text() << "\" at y " << r.origin.y << ".." << CGRectGetMaxY(r) << ", frame y "
                                    << f.origin.y << ".." << CGRectGetMaxY(f);
          }
        }
      }
      // Popping and waiting leaves the stack as it was, so the next open pushes onto the same
      // base.
      nav()->popViewControllerAnimated(false);
      advance(1);
    }
  }
}
