// The reading-passage view: its stem rule, the drawer's limits, its numbering and read-only
// marks, and the picture viewer it opens.
#include "TrainingFixture.h"

#include "Lib/PvZoomPicture.h"
#include "exam/KpZGroupPager.h"
#include "questions/KpZTrainYueDuView.h"
#include "training/KpZTrainingViewController.h"
#include "uikit/UIButton.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"

namespace {

// Gathers the text of each visible UILabel under v, v itself included, depth first in subview
// order. A hidden label is skipped, but its subviews are still walked, so a visible label nested
// inside a hidden one is still collected.
std::vector<std::string> labelTexts(const std::shared_ptr<UIView>& v) {
  std::vector<std::string> out;
  // Declared as std::function so the lambda can call itself. It captures out by reference, so
  // every level of the walk appends to the same vector.
  std::function<void(const std::shared_ptr<UIView>&)> walk = [&](const std::shared_ptr<UIView>& view) {
    if (auto l = std::dynamic_pointer_cast<UILabel>(view); l && !l->isHidden()) out.push_back(l->text());
    for (const auto& s : view->subviews()) walk(s);
  };
  walk(v);
  return out;
}

// Exact whole-string match only: "3." does not match "3", and "" matches only an empty label.
bool has(const std::vector<std::string>& texts, const std::string& t) {
  return std::find(texts.begin(), texts.end(), t) != texts.end();
}

// Builds a question with the given type, a placeholder text and an analysis. The keys in extra are
// merged in afterwards; the blank-row test depends on a QuestionContent passed here replacing
// "Question?", because it then looks for a label holding exactly that text.
KpZTestTrainQuestion question(long long type, const Value& extra = Value::object()) {
  Value q{{"QuestionType", type}, {"QuestionContent", "Question?"}, {"Analysis", "Because."}};
  q.update(extra);
  return KpZTestTrainQuestion::initWithDictionary(q);
}

}  // namespace

// A stem has any length: the rule reads 1 MB in one pass (a backtracking pattern overflowed the
// stack on some 50 KB), and a whole view builds round a stem past that size.
TEST(ReadingStem, AMegabyteStemIsReadInOnePass) {
  // 1 << 20 is 1,048,576 bytes of 'a', so every call below hands the rule a stem of more than a
  // megabyte.
  const std::string mb(1 << 20, 'a');
  EXPECT_TRUE(KpZTrainYueDuView::stemIsHTML("<p>" + mb + "</p>"));
  EXPECT_TRUE(KpZTrainYueDuView::stemIsHTML("<" + mb + "/>"));
  // Each false case can be decided only by looking past the long body: a newline just before the
  // closing tag, a tag that never closes, or text in front of the first tag.
  EXPECT_FALSE(KpZTrainYueDuView::stemIsHTML("<p>" + mb + "\n</p>"));
  EXPECT_FALSE(KpZTrainYueDuView::stemIsHTML("<" + mb));
  EXPECT_FALSE(KpZTrainYueDuView::stemIsHTML(mb + "<p></p>"));
  // Repeats a 28-character sentence until the text reaches at least 65,536 bytes. The loop then
  // builds one view from the tag-wrapped stem and one from the plain text, so both results of the
  // stem rule get laid out.
  std::string words;
  while (words.size() < 64 * 1024) words += "Tom reads a book every day. ";
  for (const std::string& stem : {"<p>" + words + "</p>", words}) {
    KpZTestTrainGroup group;
    group.questionStemType = 7;
    group.questionStemContent = stem;
    auto view = KpZTrainYueDuView::initWithData(group, false);
    // The frame is set before makeView so the layout has a 375-point width to wrap the stem
    // against.
    view->setFrame(CGRectMake(0, 0, 375, 600));
    view->makeView();
    ASSERT_TRUE(view->yuedu_titleScroll);
    // More than 64 KB of wrapped text must be far taller than 1000 points. This checks that the
    // stem was actually laid out, not only that a scroll view exists.
    EXPECT_GT(view->yuedu_titleScroll->contentSize().height, 1000);
  }
}

TEST(ReadingStem, HtmlOnlyWhenTheWholeStemMatchesTheTagPattern) {
  struct Case {
    const char* stem;
    bool html;
  };
  // Only stems that are tags from end to end count as HTML. An inline tag in the middle of text, a
  // newline inside a tag's body, plain text and the empty string all read as non-HTML.
  for (const Case& c : {Case{"<p>It is a fine day.</p>", true}, Case{"<br/>", true},
                        Case{"It is <b>fine</b>.", false}, Case{"<p>Line one\nline two</p>", false},
                        Case{"plain text", false}, Case{"", false}}) {
    EXPECT_EQ(KpZTrainYueDuView::stemIsHTML(c.stem), c.html) << c.stem;
  }
}

TEST(ReadingPages, NumberingByGroupKindAndReadOnlyMarks) {
  struct Case {
    long long type;
    bool cloze, readOnly;
    std::string number;      // the number label ("" when empty or hidden)
    std::string blankNumber; // the first blank's number ("" when none)
  };
  // Each row gives the question type, the cloze switch, read-only mode, the one number label
  // expected, and the first blank's number. The page is built at index 2, so "3." and blank "3"
  // are that index plus one; the other rows expect "1" or no number label at all.
  const Case cases[] = {
      {1, false, false, "选择题", ""},  {1, true, false, "选择题", ""},
      {11, true, false, "", ""},         {11, false, false, "3.", ""},
      {3, false, false, "填空题", "1"},  {3, true, false, "填空题", "1"},
      {15, true, false, "", "1"},        {15, false, false, "", "3"},
      {15, true, true, "", "1"},         {15, false, true, "3.", "1"},
  };
  for (const auto& c : cases) {
    auto view = KpZTrainYueDuView::initWithData(KpZTestTrainGroup{}, c.readOnly);
    // The string "true" in grammerAndFill puts the view into its cloze numbering. The rows show
    // the effect: type 11 loses its "3.", and an editable type 15 numbers its blank 1 instead of
    // 3.
    if (c.cloze) view->grammerAndFill = "true";
    // One answer, "go^goes", so each fill-in type gets exactly one blank.
    const auto q = question(c.type, {{"apiQuestionAnswerList", {{{"Content", "go^goes"}, {"QuestionAnswerId", "1"}}}}});
    auto page = view->daAnJiheViewWithQuestionList(q, 2);
    const auto texts = labelTexts(page);
    // All three candidates are checked in every row. A row expecting one label therefore also
    // asserts that the other two are absent, and a row expecting "" asserts that none of them
    // appears.
    for (const char* n : {"选择题", "填空题", "3."}) {
      EXPECT_EQ(has(texts, n), c.number == n) << c.type << " cloze " << c.cloze << " readOnly " << c.readOnly << " " << n;
    }
    // An empty blankNumber means nothing is checked; it does not assert that there is no blank
    // number.
    if (!c.blankNumber.empty()) {
      EXPECT_TRUE(has(texts, c.blankNumber)) << c.type << " cloze " << c.cloze << " readOnly " << c.readOnly;
    }
    // Every page is 20 points narrower than the screen, whatever its type or mode.
    EXPECT_EQ(page->width(), UIScreen::mainScreen().bounds().size.width - 20);
  }
  // Read-only marks: a wrong answer marks the pupil's option and the right one; none, "未做".
  auto readOnly = KpZTrainYueDuView::initWithData(KpZTestTrainGroup{}, true);
  // Two options: id "1" (A) is wrong and id "2" (B) is correct.
  const Value options = {{{"QuestionAnswerId", "1"}, {"Content", "A"}, {"IsCorrect", 0}},
                         {{"QuestionAnswerId", "2"}, {"Content", "B"}, {"IsCorrect", 1}}};
  auto imageOf = [](const std::shared_ptr<UIView>& page, int option) {
    // The tag is 10010 + 10 × question index + option. With index 0 this gives 10010 for A and
    // 10011 for B. The lambda returns "" when there is no such button or it has no image.
    auto b = std::dynamic_pointer_cast<UIButton>(page->viewWithTag(10010 + 10 * 0 + option));
    return b && b->currentImage() ? b->currentImage()->name() : std::string();
  };
  // The pupil chose id "1" (A), which is wrong: A is marked "error" and the correct B is marked
  // "dui".
  const auto wrongly = question(11, {{"MyAnswer", "1"}, {"IsCorrect", 0}, {"apiQuestionAnswerList", options}});
  auto page = readOnly->daAnJiheViewWithQuestionList(wrongly, 0);
  EXPECT_EQ(imageOf(page, 0), "error");
  EXPECT_EQ(imageOf(page, 1), "dui");
  // A read-only page takes no touches at all, and it shows the analysis heading.
  EXPECT_FALSE(page->isUserInteractionEnabled());
  EXPECT_TRUE(has(labelTexts(page), "题目解析"));
  // With an empty MyAnswer, A keeps its plain "choose0" image, B is still marked correct, and "未做"
  // is shown.
  const auto unanswered = question(11, {{"MyAnswer", ""}, {"apiQuestionAnswerList", options}});
  page = readOnly->daAnJiheViewWithQuestionList(unanswered, 0);
  EXPECT_EQ(imageOf(page, 0), "choose0");
  EXPECT_EQ(imageOf(page, 1), "dui");
  EXPECT_TRUE(has(labelTexts(page), "未做"));
  // A stored blank is marked by the rule that scored it: each piece one of the accepted answers.
  for (const auto& [mine, mark] : std::vector<std::pair<std::string, std::string>>{
           {"Go", "error"}, {"go", "dui"}, {"goes", "dui"}, {"go^goes", "dui"}, {"went", "error"}}) {
    // MyAnswer is set both on the answer entry and on the question itself.
    const auto blank = question(15, {{"apiQuestionAnswerList", {{{"Content", "go^goes"}, {"MyAnswer", mine}}}}, {"MyAnswer", mine}});
    page = readOnly->daAnJiheViewWithQuestionList(blank, 0);
    std::string shown;
    // Only the page's direct subviews are scanned, and the last "dui" or "error" image wins. If no
    // mark is found, shown stays "" and the expectation fails.
    for (const auto& v : page->subviews()) {
      auto image = std::dynamic_pointer_cast<UIImageView>(v);
      if (image && image->image() && (image->image()->name() == "dui" || image->image()->name() == "error")) {
        shown = image->image()->name();
      }
    }
    EXPECT_EQ(shown, mark) << mine;
  }
}

TEST(ReadingPages, EachCorrectAnswerStandsOnItsCaptionsLine) {
  // The caption is one line centred in its 30-point label (smaller on a read-only page); the
  // answer beside it is sized to its text: their centres meet on one line.
  for (bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly);
    auto view = KpZTrainYueDuView::initWithData(KpZTestTrainGroup{}, readOnly);
    const auto q = question(3, {{"apiQuestionAnswerList", {{{"Content", "go^goes"}, {"QuestionAnswerId", "1"}},
                                                           {{"Content", "went"}, {"QuestionAnswerId", "2"}}}}});
    auto page = view->daAnJiheViewWithQuestionList(q, 0);
    for (int j = 0; j < 2; ++j) {
      // Captions carry tags 200 + j and the correct answers beside them carry 300 + j, one pair
      // for each of the two answers.
      auto caption = std::dynamic_pointer_cast<UILabel>(page->viewWithTag(200 + j));
      auto answer = std::dynamic_pointer_cast<UILabel>(page->viewWithTag(300 + j));
      ASSERT_TRUE(caption && answer);
      // Being shorter than 30 points shows the answer label is sized to its text and not to the
      // caption's box. Its midpoint must still equal the caption's midpoint to within 0.01.
      ASSERT_LT(answer->height(), 30);
      EXPECT_NEAR(CGRectGetMidY(caption->frame()), CGRectGetMidY(answer->frame()), 0.01) << j;
    }
  }
}

// The blanks of a fill-in question stand below the question, whose text holds the "___" they
// fill, at both phone sizes and in both modes; a long question only moves them further down.
TEST(ReadingPages, TheBlankRowsStandBelowTheirQuestion) {
  // Restores the shared main screen size when the test ends, even after a failed ASSERT returns
  // early, so later tests start at the earlier size.
  struct RestoreScreen {
    CGSize size = UIScreen::mainScreen().bounds().size;
    ~RestoreScreen() { UIScreen::mainScreen().setSize(size); }
  } restore;
  // Two sizes × two types × two modes × two texts make 16 pages. The longer text is there to wrap
  // over more lines at the 320-point width.
  for (const CGSize size : {CGSizeMake(320, 480), CGSizeMake(375, 667)}) {
    UIScreen::mainScreen().setSize(size);
    for (const long long type : {15LL, 3LL}) {
      for (const bool readOnly : {false, true}) {
        for (const std::string content : {"She ___ to school every day.",
                                          "On Sundays my grandmother and I often ___ to the big park near the river."}) {
          SCOPED_TRACE(std::to_string(size.width) + " type " + std::to_string(type) + " readOnly " +
                       std::to_string(readOnly) + " " + content);
          auto view = KpZTrainYueDuView::initWithData(KpZTestTrainGroup{}, readOnly);
          const auto q = question(type, {{"QuestionContent", content},
                                         {"apiQuestionAnswerList", {{{"Content", "goes"}, {"QuestionAnswerId", "1"}},
                                                                    {{"Content", "go"}, {"QuestionAnswerId", "2"}}}}});
          auto page = view->daAnJiheViewWithQuestionList(q, 0);
          std::shared_ptr<UIView> text;
          // Finds the label whose text is exactly the question, at any depth under the page; if
          // several match, the last one wins.
          std::function<void(const std::shared_ptr<UIView>&)> find = [&](const std::shared_ptr<UIView>& v) {
            if (auto l = std::dynamic_pointer_cast<UILabel>(v); l && l->text() == content) text = l;
            for (const auto& s : v->subviews()) find(s);
          };
          find(page);
          ASSERT_TRUE(text);
          // The label may sit inside nested views, so its bounds are converted into the page's
          // coordinates before the bottom is taken.
          const double questionBottom = CGRectGetMaxY(text->convertRectToView(text->bounds(), page));
          for (int j = 0; j < 2; ++j) {
            // Blank fields carry tags 100 + j; the correct-answer labels reuse 300 + j as in the
            // caption test.
            auto field = page->viewWithTag(100 + j);
            ASSERT_TRUE(field);
            EXPECT_GE(field->y(), questionBottom) << "blank " << j;
            EXPECT_GE(page->viewWithTag(300 + j)->y(), questionBottom) << "right answer " << j;
          }
          // The page must be at least as tall as the bottom of the second blank (tag 101), so no
          // blank is clipped off the page.
          EXPECT_GE(page->height(), CGRectGetMaxY(page->viewWithTag(101)->frame()));
        }
      }
    }
  }
}

class ReadingViewTest : public TrainingTest {};

TEST_F(ReadingViewTest, DrawerLimitsAndThePictureViewer) {
  auto vc = openWeeklyTest();
  ASSERT_TRUE(vc->testTrain());
  // After resuming at page 5, the test expects a reading view to be on screen.
  vc->pager()->resumeAt(5);
  finishAnimations();
  auto reading = std::dynamic_pointer_cast<KpZTrainYueDuView>(driver.find(UILocator::className("KpZTrainYueDuView")));
  ASSERT_TRUE(reading);
  // H and the box's natural height are read before any drag, because dragging changes both the
  // panel's and the box's heights.
  const double H = reading->height();
  const float natural = reading->oriTopHeight;
  // Collapsed means the panel's top sits 44 points above the view's bottom.
  EXPECT_DOUBLE_EQ(reading->buttonView->y(), H - 44);  // collapsed: only the handle shows
  auto handle = driver.find(UILocator::label("menu_1"));
  // Starts at point (60, 18) of the handle, in window coordinates. The drag moves by the distance
  // from the panel's current top to the requested top, so successive calls can aim at absolute
  // positions.
  auto dragHandleTo = [&](double top) {
    const CGPoint from = handle->convertPointToView(CGPointMake(60, 18), nullptr);
    const double dy = top - reading->buttonView->y();
    driver.drag(from, CGPointMake(from.x, from.y + dy), 0.5, 10, true);
    finishAnimations();
  };
  // At top 80 the panel fills the remaining H − 80 points and the stem box shrinks to 44.
  dragHandleTo(80);
  EXPECT_DOUBLE_EQ(reading->buttonView->y(), 80);
  EXPECT_DOUBLE_EQ(reading->buttonView->height(), H - 80);
  EXPECT_DOUBLE_EQ(reading->yuedu_tiganView->height(), 44);
  // One point above the limit: the drag is refused and the top stays at 80.
  dragHandleTo(79);  // beyond the upper limit: the panel stays
  EXPECT_DOUBLE_EQ(reading->buttonView->y(), 80);
  dragHandleTo(natural + 36 + 40);  // below the box's natural bottom: the box is whole again, no taller
  EXPECT_DOUBLE_EQ(reading->yuedu_tiganView->height(), natural);

  // The passage picture opens the viewer over the frontmost screen; it zooms and closes.
  dragHandleTo(H - 44);
  ASSERT_TRUE(driver.tap(UILocator::label("passage picture")));
  auto viewer = std::dynamic_pointer_cast<PvZoomPicture>(driver.find(UILocator::className("PvZoomPicture")));
  ASSERT_TRUE(viewer);
  // The viewer covers the whole screen in both dimensions.
  EXPECT_EQ(viewer->frame().size.width, UIScreen::mainScreen().bounds().size.width);
  EXPECT_EQ(viewer->frame().size.height, UIScreen::mainScreen().bounds().size.height);
  shot("training-picture");
  // The first double tap zooms to 2×, the second returns to 1×, and a single tap takes the viewer
  // off the screen.
  driver.doubleTapAt(CGPointMake(187, 333));
  finishAnimations();
  EXPECT_DOUBLE_EQ(viewer->zoomScale(), 2.0);
  driver.doubleTapAt(CGPointMake(187, 333));
  finishAnimations();
  EXPECT_DOUBLE_EQ(viewer->zoomScale(), 1.0);
  driver.tapAt(CGPointMake(187, 333));
  finishAnimations();
  EXPECT_FALSE(viewer->superview());
}

// On the screen at both phone sizes: the reading drawer pulled up on the fill-in question, its
// blank's field and OK stand below the question's text, whose "___" stays in sight.
TEST_F(ReadingViewTest, TheFillInRowLeavesTheQuestionsBlankInSight) {
  for (const CGSize size : {CGSizeMake(320, 480), CGSizeMake(375, 667)}) {
    SCOPED_TRACE(size.width);
    // TearDown, then the new size, then SetUp: the fixture is rebuilt after each size change, so
    // the screens are laid out at that size.
    TearDown();
    UIScreen::mainScreen().setSize(size);
    SetUp();
    auto vc = openWeeklyTest();
    ASSERT_TRUE(vc && vc->testTrain());
    vc->pager()->resumeAt(5);
    finishAnimations();
    auto reading = pullReadingDrawerTo(80);
    ASSERT_TRUE(reading);
    // Each reading page is the screen width minus 20 wide, so an offset of twice that shows the
    // third page.
    reading->yuedu_Sc->setContentOffset(CGPointMake((size.width - 20) * 2, 0));
    finishAnimations();
    auto question = driver.find(UILocator::text("Tom plays ___ in the park."));
    ASSERT_TRUE(question);
    EXPECT_TRUE(driver.isVisible(question));
    // The question label's grandparent is the page whose direct subviews hold the blank's
    // controls.
    auto page = question->superview()->superview();
    std::vector<std::shared_ptr<UIView>> row;  // the blank's field and its OK
    for (const auto& v : page->subviews()) {
      // The blank's field and its OK button both carry tag 100, which is why exactly two are
      // expected.
      if (v->tag() == 100) row.push_back(v);
    }
    ASSERT_EQ(row.size(), 2u);
    // Both rectangles are converted to window coordinates (nullptr), so they can be compared even
    // though the views sit at different depths.
    const CGRect text = question->convertRectToView(question->bounds(), nullptr);
    for (const auto& control : row) {
      const CGRect r = control->convertRectToView(control->bounds(), nullptr);
      EXPECT_FALSE(CGRectIntersectsRect(r, text)) << control->className();
      EXPECT_GE(CGRectGetMinY(r), CGRectGetMaxY(text)) << control->className();
    }
    shot("reading-fill-in-" + std::to_string(static_cast<int>(size.width)));
  }
}
