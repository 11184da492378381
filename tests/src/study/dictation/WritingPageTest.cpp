// The writing page: drops judged against where `getAnswerWithNumber:` puts each blank's marker
// (own blank, another open blank, the widened edge, above the line, outside), the blanks tried
// for a chip without one of its own, a drag the system cancels, and chips that are done.
#include <gtest/gtest.h>
#include <pango/pango.h>

#include "PagesFixture.h"
#include "foundation/NSRunLoop.h"
#include "study/DragButton.h"
#include "study/modules/KpWriteController.h"
#include "uikit/TextLayout.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"

namespace {

Value writingRecord(const std::string& text, const std::vector<std::pair<std::string, std::string>>& answers) {
  Value list = Value::array();
  for (const auto& [blank, content] : answers) list.push_back(Value{{"BlankIndex", blank}, {"Content", content}});
  return Value{{"Name", "写一写"}, {"Norm", "拖一拖"}, {"Refer", "I have ..."}, {"TrainingQuestion", text},
               {"TeachingTaskWritingAnswerList", list}};
}

class WritingPageTest : public PagesTest {
 protected:
  std::shared_ptr<KpWriteController> push(const Value& record) {
    auto page = KpWriteController::create();
    page->setWriting(KpWriting::initWithDictionary(record));
    nav()->pushViewController(page, false);
    finish();
    return page;
  }
  std::shared_ptr<DragButton> chip(const std::shared_ptr<KpWriteController>& page, const std::string& title) {
    for (const auto& v : page->trainingBox->subviews()) {
      auto c = std::dynamic_pointer_cast<DragButton>(v);
      if (c && c->titleForState(UIControlStateNormal) == title) return c;
    }
    return nullptr;
  }
  // Drags the chip so that its marker's centre ends at `at` (training-box coordinates).
  void dropAt(const std::shared_ptr<KpWriteController>& page, const std::shared_ptr<DragButton>& c, CGPoint at,
              bool cancel = false) {
    const CGPoint from = c->superview()->convertPointToView(c->center(), nullptr);
    const CGPoint to = page->trainingBox->convertPointToView(at, nullptr);
    if (cancel) driver.dragCancelled(from, to, 0.4, 8);
    else driver.drag(from, to, 0.4, 8, true);
    NSRunLoop::main().runUntilIdle();
  }
  static CGPoint centre(CGRect r) { return CGPointMake(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2); }
  static bool markerLeft(const std::shared_ptr<KpWriteController>& page) {
    return page->selectview && page->selectview->superview();
  }
};

TEST_F(WritingPageTest, SampleItemInThePlayer) {
  auto player = openModule(102, 6);
  ASSERT_TRUE(player);
  auto page = this->page<KpWriteController>(player);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->questionLabel->text(), "I have a ⑴ in my bag. It is ⑵. My ⑶ is ⑷. I like my ⑴ very much.");
  shot("writing-page");
  // The chip without a BlankIndex belongs to the first blank, which stands twice.
  auto own = chip(page, "red");
  ASSERT_TRUE(own);
  dropAt(page, own, centre(page->getAnswerWithNumber(1)));
  EXPECT_TRUE(own->isSelected());
  EXPECT_EQ(page->questionLabel->text(), "I have a red in my bag. It is ⑵. My ⑶ is ⑷. I like my red very much.");
  shot("writing-dropped");
}

// Where the marker's centre lands, relative to the frame of the chip's own blank ⑵.
TEST_F(WritingPageTest, DropsAgainstTheMarkersFrame) {
  struct Case {
    const char* what;
    double dx, dy;  // from the frame's origin, in frame widths / heights
    bool fills;
  };
  const Case cases[] = {
      {"centre", 0.5, 0.5, true},
      {"just left, within one width", -0.9, 0.5, true},
      {"just right, within one width", 1.9, 0.5, true},
      {"left beyond one width", -1.1, 0.5, false},
      {"above the line", 0.5, -0.2, false},
      {"below the line", 0.5, 1.2, false},
  };
  for (const auto& c : cases) {
    auto page = push(writingRecord("Tom has a cat. It is ⑵ and very ⑴.", {{"0", "small"}, {"1", "black"}}));
    const CGRect r = page->getAnswerWithNumber(2);
    ASSERT_GT(r.size.width, 0) << c.what;
    auto black = chip(page, "black");
    dropAt(page, black, CGPointMake(r.origin.x + c.dx * r.size.width, r.origin.y + c.dy * r.size.height));
    EXPECT_EQ(black->isSelected(), c.fills) << c.what;
    EXPECT_EQ(page->questionLabel->text().find("⑵") == std::string::npos, c.fills) << c.what;
    EXPECT_FALSE(markerLeft(page)) << c.what;
    nav()->popViewControllerAnimated(false);
    finish();
  }
}

TEST_F(WritingPageTest, OtherBlanksDisableTheChip) {
  auto page = push(writingRecord("A ⑴ B ⑵ C ⑶ D ⑷", {{"0", "one"}, {"2", "three"}, {"9", "nine"}}));
  // "three" dropped on the open ⑴: it fills ⑴ and is disabled with a red title.
  auto three = chip(page, "three");
  dropAt(page, three, centre(page->getAnswerWithNumber(1)));
  EXPECT_FALSE(three->isEnabled());
  EXPECT_FALSE(three->isSelected());
  EXPECT_EQ(page->questionLabel->text(), "A three B ⑵ C ⑶ D ⑷");
  // Its own ⑴ gone, "one" can only land on another open blank.
  auto one = chip(page, "one");
  dropAt(page, one, centre(page->getAnswerWithNumber(2)));
  EXPECT_FALSE(one->isEnabled());
  EXPECT_EQ(page->questionLabel->text(), "A three B one C ⑶ D ⑷");
  // With three chips only ⑴..⑶ are tried: "nine" (no blank of its own) does not land on ⑷.
  auto nine = chip(page, "nine");
  dropAt(page, nine, centre(page->getAnswerWithNumber(4)));
  EXPECT_TRUE(nine->isEnabled());
  EXPECT_EQ(page->questionLabel->text(), "A three B one C ⑶ D ⑷");
  dropAt(page, nine, centre(page->getAnswerWithNumber(3)));
  EXPECT_EQ(page->questionLabel->text(), "A three B one C nine D ⑷");
  // A disabled chip takes no drag: no marker, nothing filled.
  const std::string before = page->questionLabel->text();
  driver.drag(three->superview()->convertPointToView(three->center(), nullptr), CGPointMake(10, 10), 0.4, 8);
  EXPECT_FALSE(markerLeft(page));
  EXPECT_EQ(page->questionLabel->text(), before);
}

TEST_F(WritingPageTest, SelectedChipsAndCancelledDragsChangeNothing) {
  auto page = push(writingRecord("I like ⑴.", {{"0", "apples"}}));
  auto apples = chip(page, "apples");
  // The system takes the touch away: the marker goes, the blank stays open.
  dropAt(page, apples, centre(page->getAnswerWithNumber(1)), true);
  EXPECT_FALSE(markerLeft(page));
  EXPECT_EQ(page->questionLabel->text(), "I like ⑴.");
  dropAt(page, apples, centre(page->getAnswerWithNumber(1)));
  EXPECT_TRUE(apples->isSelected());
  // A selected chip ignores every later drag: no marker comes.
  const CGPoint from = apples->superview()->convertPointToView(apples->center(), nullptr);
  driver.drag(from, CGPointMake(from.x, from.y - 80), 0.4, 8);
  EXPECT_FALSE(page->selectview);
  EXPECT_EQ(page->questionLabel->text(), "I like apples.");
}

}  // namespace

namespace {

// A blank at the very start of the text or of a later line sits on that line, whichever break
// the label starts the line at.
TEST_F(WritingPageTest, MarkerFramesSitOnTheirLine) {
  for (const char* lineBreak : {"\n", "\r\n", "\r", "\u2028", "\u2029"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(lineBreak)));
    auto page = push(writingRecord(std::string("⑴ is red.") + lineBreak + "⑵ is blue.", {{"0", "Apple"}, {"1", "Sky"}}));
    const CGRect label = page->questionLabel->frame();
    const CGRect first = page->getAnswerWithNumber(1);
    const CGRect second = page->getAnswerWithNumber(2);
    EXPECT_DOUBLE_EQ(first.origin.x, label.origin.x);
    EXPECT_DOUBLE_EQ(first.origin.y, label.origin.y);
    EXPECT_NEAR(second.origin.x, label.origin.x, 0.5);
    EXPECT_NEAR(second.origin.y, label.origin.y + first.size.height, 0.5);
    EXPECT_EQ(page->getAnswerWithNumber(3).size.width, 0);
    nav()->popViewControllerAnimated(false);
    finish();
  }
}

}  // namespace

namespace {

// On a narrow screen the passage breaks between words, never inside one, and every chip still
// lands on its own blank wherever the line breaks put it.
TEST_F(WritingPageTest, ThePassageBreaksBetweenWordsAndItsBlanksFollow) {
  const std::string passage = "I have a ⑴ in my bag. It is ⑵. My ⑶ is ⑷. I like my ⑴ very much.";
  for (const CGSize size : {CGSizeMake(320, 480), CGSizeMake(375, 667)}) {
    SCOPED_TRACE(size.width);
    UIScreen::mainScreen().setSize(size);
    auto page = push(writingRecord(passage, {{"", "pen"}, {"1", "blue"}, {"2", "pencil"}, {"3", "new"}}));
    EXPECT_TRUE(showsWholeText(*page->questionLabel));
    shot("writing-" + std::to_string(int(size.width)));
    page->scrollView->scrollRectToVisible(page->trainingBox->frame(), false);
    NSRunLoop::main().runUntilIdle();
    const std::pair<const char*, long long> drops[] = {{"blue", 2}, {"pencil", 3}, {"new", 4}, {"pen", 1}};
    for (const auto& [word, blank] : drops) {
      SCOPED_TRACE(word);
      auto c = chip(page, word);
      ASSERT_TRUE(c);
      dropAt(page, c, centre(page->getAnswerWithNumber(blank)));
      EXPECT_TRUE(c->isSelected());
    }
    EXPECT_EQ(page->questionLabel->text(), "I have a pen in my bag. It is blue. My pencil is new. I like my pen very much.");
    nav()->popViewControllerAnimated(false);
    finish();
  }
  UIScreen::mainScreen().setSize(UIScreen::kDefaultSize);
}

}  // namespace

namespace {

// Wherever the label's word wrapping puts a blank (inside a line, pushed to the next line's
// start, after a line break, among Chinese text), its frame is where the label draws its marker.
TEST_F(WritingPageTest, MarkerFramesFollowTheDrawnLayout) {
  auto page = push(writingRecord("⑴", {{"0", "one"}}));
  const auto& label = page->questionLabel;
  std::vector<std::string> texts;
  std::string filler;
  for (int words = 0; words < 24; ++words) {
    texts.push_back(filler + "⑴ end.");
    filler += words % 3 ? "is " : "pencil ";
  }
  texts.push_back("我有一支新铅笔，它是蓝色的。我的书包里有⑴和一本书。");
  texts.push_back("Line one.\nThen a much longer second line that wraps before (⑴) ends it.");
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    label->setText(text);
    label->setHeight(label->sizeThatFits(CGSizeMake(label->frame().size.width, 1e6)).height);
    auto layout = TextLayout::makeLayout(NSAttributedString(text), label->layoutOptions());
    PangoRectangle at;
    pango_layout_index_to_pos(layout.get(), static_cast<int>(text.find("⑴")), &at);
    const CGRect r = page->getAnswerWithNumber(1);
    EXPECT_NEAR(r.origin.x, label->frame().origin.x + at.x / double(PANGO_SCALE), 1);
    EXPECT_NEAR(r.origin.y, label->frame().origin.y + at.y / double(PANGO_SCALE), 1);
  }
}

}  // namespace
