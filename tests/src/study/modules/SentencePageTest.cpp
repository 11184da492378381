// The sentence-pattern page: the example shown first, the word buttons, the flight of a tapped
// word with its audio at once and the swap at the end, the two layouts and their audio order.
#include <gtest/gtest.h>

#include "ExerciseFixture.h"
#include "Lib/audio/AudioPlayer.h"
#include "study/modules/KpSentenceViewController.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"

namespace {

using SentencePageTest = ExerciseTest;

std::vector<int> buttonTags(const std::shared_ptr<KpSentenceViewController>& page) {
  std::vector<int> tags;
  for (const auto& v : page->showView->subviews()) {
    if (std::dynamic_pointer_cast<UIButton>(v)) tags.push_back(v->tag());
  }
  return tags;
}

// The upper box's scroll area starts under its title strip, so no line hides behind the strip.
::testing::AssertionResult clearOfTheStrip(const std::shared_ptr<KpSentenceViewController>& page) {
  for (const auto& v : page->shangSC->superview()->subviews()) {
    auto image = std::dynamic_pointer_cast<UIImageView>(v);
    if (!image || !image->image() || image->image()->name() != "classTitleBg") continue;
    if (page->shangSC->frame().origin.y >= maxY(image->frame())) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "scroll area at " << page->shangSC->frame().origin.y << ", strip to "
                                         << maxY(image->frame());
  }
  return ::testing::AssertionFailure() << "no title strip";
}

bool blueAt(const std::shared_ptr<UILabel>& label, std::size_t index) {
  auto c = label->attributedText()->attributesAtIndex(index).foregroundColor;
  return c && c->isEqual(*UIColor::blueColor());
}

Value example(const std::string& word, int isDefault, const std::string& couplet = "Me too!") {
  return Value{{"Word", word},
               {"WordTranslate", word + "译"},
               {"Couplet", couplet},
               {"Translate", "译文"},
               {"Audio", "http://127.0.0.1:9/" + word + ".wav"},
               {"CoupletAudio", "http://127.0.0.1:9/" + word + "-couplet.wav"},
               {"IsDefault", isDefault}};
}

KpSentence sentenceWith(const std::string& structure, const Value& examples, const std::string& before = "I have a") {
  return KpSentence::initWithDictionary(Value{{"Name", "I have a ..."},
                                              {"Structure", structure},
                                              {"SentenceBefore", before},
                                              {"SentenceBlank", "blank"},
                                              {"SentenceAfter", "."},
                                              {"TeachingTaskSentenceItemList", examples}});
}

}  // namespace

TEST_F(SentencePageTest, ATappedWordFliesIntoTheBlankInThePlayer) {
  auto page = pageInPlayer<KpSentenceViewController>(3);
  ASSERT_TRUE(page);
  shot("sentence-page");
  const auto& ex = page->sentence.sentenceArray;
  ASSERT_EQ(ex.size(), 4u);
  const std::string before = *page->sentence.sentenceBefore;
  EXPECT_EQ(page->sentenceLabel()->text(), before + " " + *ex[1].word + " .");
  EXPECT_TRUE(blueAt(page->sentenceLabel(), before.size()));
  EXPECT_FALSE(blueAt(page->sentenceLabel(), before.size() - 1));
  EXPECT_EQ(page->tiHuanLabel()->text(), *ex[1].WordTranslate);
  ASSERT_EQ(buttonTags(page), (std::vector<int>{10, 12, 13}));
  EXPECT_TRUE(clearOfTheStrip(page));

  // The third button drawn stands in column one of row two.
  auto book = std::dynamic_pointer_cast<UIButton>(page->showView->viewWithTag(13));
  const double w = (page->shangSC->frame().size.width - 40) / 2;
  EXPECT_TRUE(nearRect(book->frame(), CGRectMake(10, 10 + page->zi->frame().size.height + 35, w, 30)));

  // The audio starts with the flight; the texts swap when it ends.
  page->shangSC->scrollRectToVisible(page->showView->frame(), false);
  NSRunLoop::main().runUntilIdle();
  ASSERT_TRUE(driver.tap(book));
  EXPECT_EQ(loads("book.wav"), 1);
  EXPECT_FALSE(page->tmpAnimateLabel->isHidden());
  EXPECT_EQ(page->tiHuanLabel()->text(), *ex[1].WordTranslate);
  advance(0.6);
  EXPECT_TRUE(page->tmpAnimateLabel->isHidden());
  EXPECT_EQ(page->sentenceLabel()->text(), before + " book .");
  EXPECT_EQ(page->tiHuanLabel()->text(), "书");
  EXPECT_EQ(page->index, 3u);
  EXPECT_EQ(buttonTags(page), (std::vector<int>{10, 11, 12}));
  EXPECT_DOUBLE_EQ(page->tiHuanLabel()->frame().origin.y, maxY(page->sentenceLabel()->frame()) + 10);

  // Layout 1 plays the pattern, then the answering line.
  ASSERT_TRUE(driver.tap(UILocator::text(KpSentenceViewController::kListenTitle)));
  EXPECT_EQ(loads("book.wav"), 2);
  // The stream of the pattern's clip (another stream, such as a screen sound, may be newer),
  // streamed or read from the cache.
  auto pattern = audio->streamForUrl(*ex[3].audioURL);
  if (!pattern) pattern = audio->streamForUrl(AudioPlayer::cacheFileForURL(*ex[3].audioURL));
  ASSERT_TRUE(pattern);
  pattern->fireReady(1);
  pattern->fireEnded();
  ASSERT_TRUE(runUntil([&] { return loads("metoo.wav") == 1; }));
}

TEST_F(SentencePageTest, TheExampleShownFirst) {
  struct Case {
    const char* name;
    Value examples;
    std::string blank;
    std::vector<int> tags;
    bool lowerBox;
  };
  const Case cases[] = {
      {"none marked", Value::array({example("cat", 0), example("dog", 0)}), "blank", {10, 11}, true},
      {"one marked", Value::array({example("cat", 0), example("dog", 1)}), "dog", {10}, true},
      {"two marked", Value::array({example("cat", 1), example("dog", 1), example("pig", 0)}), "dog", {12}, true},
      {"no answering line", Value::array({example("cat", 1, "")}), "cat", {}, false},
      {"empty list", Value::array(), "blank", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = KpSentenceViewController::create();
    page->sentence = sentenceWith("1", c.examples);
    push(page);
    EXPECT_EQ(*page->sentence.sentenceBlank, c.blank);
    EXPECT_EQ(buttonTags(page), c.tags);
    EXPECT_EQ(page->lowerBox() != nullptr, c.lowerBox);
    if (c.tags.empty()) { EXPECT_EQ(page->showView->frame().size.height, 40); }
    appNav()->popViewControllerAnimated(false);
    NSRunLoop::main().runUntilIdle();
  }

  // Without an example, the audio buttons have nothing to play.
  auto empty = KpSentenceViewController::create();
  empty->sentence = sentenceWith("1", Value::array());
  push(empty);
  ASSERT_TRUE(driver.tap(UILocator::label("句型音频")));
  EXPECT_TRUE(toastShows(KpSentenceViewController::kNoAudioToast));
}

TEST_F(SentencePageTest, LayoutTwoPutsTheAnsweringLineFirst) {
  auto page = KpSentenceViewController::create();
  // Text beyond the basic plane before the blank: the blue range counts UTF-16 units.
  const std::string before = "😀 I have a";
  page->sentence = sentenceWith("2", Value::array({example("cat", 1), example("dog", 0)}), before);
  push(page);
  shot("sentence-layout-2");
  EXPECT_EQ(page->bottomSentenceLabel()->superview(), page->shangSC);
  EXPECT_EQ(page->sentenceLabel()->superview(), page->xiaSC);
  EXPECT_EQ(page->showView->superview(), page->xiaSC);
  EXPECT_TRUE(clearOfTheStrip(page));
  const std::size_t at = utf16Length(before);
  EXPECT_TRUE(blueAt(page->sentenceLabel(), at));
  EXPECT_TRUE(blueAt(page->sentenceLabel(), at + 3));
  EXPECT_FALSE(blueAt(page->sentenceLabel(), at - 1));
  EXPECT_FALSE(blueAt(page->sentenceLabel(), at + 4));

  ASSERT_TRUE(driver.tap(UILocator::text(KpSentenceViewController::kListenTitle)));
  ASSERT_FALSE(audio->loadedUrls().empty());
  EXPECT_EQ(audio->loadedUrls().back(), "http://127.0.0.1:9/cat-couplet.wav");

  // Any other layout value shows only the background.
  auto none = KpSentenceViewController::create();
  none->sentence = sentenceWith("3", Value::array({example("cat", 1)}));
  push(none);
  EXPECT_FALSE(none->upperBox());
  EXPECT_EQ(none->view()->subviews().size(), 1u);
}

// Each substitution word shows whole, or not at all until its box is scrolled to it; where the
// other box has room to spare, all of them show at once.
TEST_F(SentencePageTest, SubstitutionWordsShowWhole) {
  struct Case {
    CGSize size;
    const char* structure;
    std::size_t words;
    bool allAtOnce;
  };
  const Case cases[] = {{CGSizeMake(320, 480), "1", 4, true},
                        {CGSizeMake(375, 667), "1", 4, true},
                        {CGSizeMake(375, 667), "2", 4, true},
                        {CGSizeMake(320, 480), "1", 9, false}};
  const char* const names[] = {"pen", "ruler", "eraser", "schoolbag", "book", "desk", "chair", "crayon", "notebook"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.size.width)) + " layout " + c.structure + ", words " + std::to_string(c.words));
    UIScreen::mainScreen().setSize(c.size);
    auto page = KpSentenceViewController::create();
    Value examples = Value::array({example("pencil", 1)});
    for (std::size_t i = 0; i < c.words; ++i) examples.push_back(example(names[i], 0));
    page->sentence = sentenceWith(c.structure, examples);
    push(page);
    shot("sentence-words-" + std::to_string(int(c.size.width)) + "-" + c.structure + "-" + std::to_string(c.words));
    const auto tags = buttonTags(page);
    ASSERT_EQ(tags.size(), c.words);
    auto area = std::dynamic_pointer_cast<UIScrollView>(page->showView->superview());
    ASSERT_TRUE(area);
    for (const bool scrolled : {false, true}) {
      for (const int tag : tags) {
        SCOPED_TRACE(std::to_string(tag) + (scrolled ? " scrolled to" : " at first"));
        auto pill = page->showView->viewWithTag(tag);
        if (scrolled) {
          area->scrollRectToVisible(page->showView->convertRectToView(pill->frame(), area), false);
          NSRunLoop::main().runUntilIdle();
        }
        const CGRect whole = pill->convertRectToView(pill->bounds(), nullptr);
        const CGRect seen = driver.visibleRect(pill);
        const bool shown = seen.size.height >= whole.size.height - 0.5 && seen.size.width >= whole.size.width - 0.5;
        if (scrolled || c.allAtOnce) { EXPECT_TRUE(shown); }
        else EXPECT_TRUE(shown || seen.size.height < 0.5) << "cut to " << seen.size.height;
      }
    }
    appNav()->popViewControllerAnimated(false);
    NSRunLoop::main().runUntilIdle();
  }
  UIScreen::mainScreen().setSize(UIScreen::kDefaultSize);
}
