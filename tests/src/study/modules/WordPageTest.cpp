// The word page: its cards against the text engine's measurements, the syllable rows, the taps
// (audio, toasts, the video player, test training) and the energy-gated video way of a card.
#include <gtest/gtest.h>

#include "ExerciseFixture.h"
#include "Lib/audio/AudioPlayer.h"
#include "buttons/KpZ_Button.h"
#include "study/modules/KpWordCell.h"
#include "study/modules/KpWordViewController.h"
#include "study/modules/KpZWordView.h"
#include "study/modules/YinJie.h"
#include "uikit/UIStoryboard.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UILabel.h"
#include "uikit/UIScrollView.h"
#include "uikit/UIWindow.h"

namespace {

// The height the text engine gives a meaning label of a card of width cw.
double meaningHeight(const std::string& text, double cw) {
  auto l = UILabel::create(CGRectMake(10, 0, cw - 20, 30));
  l->setFont(UIFont::systemFontOfSize(15));
  l->setNumberOfLines(0);
  l->setText(text);
  l->sizeToFit();
  return l->frame().size.height;
}

// The card's syllable buttons, left to right.
std::vector<std::shared_ptr<KpZ_Button>> syllables(const std::shared_ptr<KpZWordView>& card) {
  std::vector<std::shared_ptr<KpZ_Button>> out;
  for (const auto& v : card->subviews()) {
    auto b = std::dynamic_pointer_cast<KpZ_Button>(v);
    const std::string bg = backgroundName(b);
    if (b && (bg == "onebtn" || bg == "anleft" || bg == "mid" || bg == "anright")) out.push_back(b);
  }
  return out;
}

std::shared_ptr<KpZ_Button> videoButton(const std::shared_ptr<KpZWordView>& card) {
  return std::dynamic_pointer_cast<KpZ_Button>(labelled(card, "视频"));
}

using WordPageTest = ExerciseTest;

}  // namespace

TEST_F(WordPageTest, CardsSyllablesAndTapsInThePlayer) {
  auto page = pageInPlayer<KpWordViewController>(2);
  ASSERT_TRUE(page);
  shot("word-page");
  const auto& cards = page->cards();
  ASSERT_EQ(cards.size(), 3u);
  const double W = 375, cw = W - 20;

  // Cards: the meaning's height + 100, 50 apart; the content 100 below the last gap.
  double y = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const KpWord& w = page->wordarray[i];
    const double h = meaningHeight("[n.]" + *w.analysis, cw) + 100;
    EXPECT_TRUE(nearRect(cards[i]->frame(), CGRectMake(0, y, cw, h))) << i;
    y += h + 50;
  }
  EXPECT_EQ(page->scrollView()->contentSize(), CGSizeMake(W, y + 100));

  // Three syllables, the nameless one hidden in its place; one syllable; the syllable text alone.
  auto row = syllables(cards[0]);
  ASSERT_EQ(row.size(), 3u);
  EXPECT_EQ(backgroundName(row[0]), "anleft");
  EXPECT_EQ(backgroundName(row[1]), "mid");
  EXPECT_EQ(backgroundName(row[2]), "anright");
  EXPECT_TRUE(row[1]->isHidden());
  EXPECT_EQ(row[0]->frame().origin, CGPointMake(10, 45));
  EXPECT_DOUBLE_EQ(row[1]->frame().origin.x, maxX(row[0]->frame()) + 2);
  EXPECT_DOUBLE_EQ(row[2]->frame().origin.x, maxX(row[1]->frame()) + 2);
  ASSERT_EQ(syllables(cards[1]).size(), 1u);
  EXPECT_EQ(backgroundName(syllables(cards[1])[0]), "onebtn");
  auto lone = syllables(cards[2]);
  ASSERT_EQ(lone.size(), 1u);
  EXPECT_EQ(lone[0]->currentTitle(), *page->wordarray[2].yinJie);
  EXPECT_EQ(lone[0]->audio, "");

  // The meaning stands 10 under the syllable row, also when its last syllable has no name.
  for (const auto& card : cards) {
    double rowBottom = 0;
    for (const auto& b : syllables(card)) rowBottom = std::max(rowBottom, maxY(b->frame()));
    std::shared_ptr<UILabel> meaning;
    for (const auto& v : card->subviews()) {
      auto l = std::dynamic_pointer_cast<UILabel>(v);
      if (l && l->text().rfind("[", 0) == 0) meaning = l;
    }
    ASSERT_TRUE(meaning);
    EXPECT_DOUBLE_EQ(meaning->frame().origin.y, rowBottom + 10) << meaning->text();
  }

  // The page arrows lie over the cards' edges and take a touch there themselves (doing nothing
  // with it): what lies under them does not get it.
  for (int tag : {KpTaskItemController::kLeftArrowTag, KpTaskItemController::kRightArrowTag}) {
    auto arrows = tagged(player, tag);
    ASSERT_EQ(arrows.size(), 1u) << tag;
    const CGRect f = arrows[0]->frame();
    auto hit = player->view()->window()->hitTest(
        player->view()->convertPointToView(CGPointMake(f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2), nullptr), nullptr);
    ASSERT_TRUE(hit) << tag;
    EXPECT_EQ(hit, arrows[0]) << tag;
    EXPECT_FALSE(hit->isDescendantOfView(page->view())) << tag;
  }

  // Without a phonetic symbol the headword stands alone, all bold brown.
  auto head = labelled(cards[1], *page->wordarray[1].name);
  ASSERT_TRUE(head);
  auto headLabel = std::dynamic_pointer_cast<UILabel>(head->subviews()[0]);
  ASSERT_TRUE(headLabel);
  EXPECT_EQ(headLabel->text(), *page->wordarray[1].name);
  const NSTextAttributes last = headLabel->attributedText()->attributesAtIndex(headLabel->text().size() - 1);
  EXPECT_TRUE(last.foregroundColor->isEqual(*UIColor::colorWithRed(110 / 255.0, 54 / 255.0, 17 / 255.0, 1)));
  EXPECT_TRUE(last.font->isBold());

  // Only the first word has a video.
  EXPECT_FALSE(videoButton(cards[0])->isHidden());
  EXPECT_TRUE(videoButton(cards[1])->isHidden());
  EXPECT_TRUE(videoButton(cards[2])->isHidden());

  // The headword plays its audio through the shared player, pausing the music once.
  const std::string word0 = *page->wordarray[0].name;
  ASSERT_TRUE(driver.tap(labelled(cards[0], word0)));
  EXPECT_EQ(loads(word0 + ".wav"), 1);
  EXPECT_EQ(audioPauses, 1);
  ASSERT_TRUE(driver.tap(lone[0]));
  EXPECT_TRUE(toastShows(KpZWordView::kNoAudioToast));
  EXPECT_EQ(audioPauses, 1);
  letToastGo();

  ASSERT_TRUE(driver.tap(videoButton(cards[0])));
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0].slot, "DWCustomPlayerViewController");
  EXPECT_EQ(screens[0].args, (Value{{"videoId", "KPV0003"}, {"videoTitle", ""}}));
  EXPECT_TRUE(screens[0].screen->hidesBottomBarWhenPushed);
  EXPECT_EQ(screens[0].screen->appearedAnimated, false);
  appNav()->popViewControllerAnimated(false);
  NSRunLoop::main().runUntilIdle();

  ASSERT_TRUE(driver.tap(UILocator::label("进入训练")));
  ASSERT_EQ(screens.size(), 2u);
  const KpWord& first = page->wordarray[0];
  EXPECT_EQ(screens[1].args, (Value{{"where", "renwuliebiao"},
                                    {"type", "5"},
                                    {"teachingTaskId", *first.teachingTaskId},
                                    {"teachingTaskItemId", *first.teachingTaskItemId},
                                    {"ClassTextBookIdOrMyTextBookId", *first.ClassTextBookIdOrMyTextBookId},
                                    {"freiarbeitId", first.freiarbeitId.value_or("")}}));
  EXPECT_EQ(screens[1].args["teachingTaskItemId"], "11112");
  EXPECT_EQ(screens[1].screen->appearedAnimated, true);
  // Leaving the page stopped the lesson audio.
  EXPECT_FALSE(AudioPlayer::sharedInstance()->isProcessing());
}

TEST_F(WordPageTest, TheEnergyGatedWayAsksUnlocksAndRefuses) {
  auto page = pageInPlayer<KpWordViewController>(2);
  ASSERT_TRUE(page);
  auto card = page->cards().at(0);
  auto video = videoButton(card);
  setEnergy(3);

  card->GOGO(video);
  ASSERT_TRUE(runUntil([&] { return driver.alertTexts().size() > 0; }));
  EXPECT_TRUE(driver.hasText(KpZWordView::kUnlockMessage));
  ASSERT_TRUE(driver.pressAlertButton("确定"));
  ASSERT_TRUE(runUntil([&] { return screens.size() == 1; }));
  EXPECT_EQ(screens[0].args["videoId"], "KPV0003");
  EXPECT_EQ(energy(), 1);
  appNav()->popViewControllerAnimated(false);
  NSRunLoop::main().runUntilIdle();

  // Unlocked: it plays at once, without asking or paying again.
  card->GOGO(video);
  ASSERT_TRUE(runUntil([&] { return screens.size() == 2; }));
  EXPECT_TRUE(driver.alertTexts().empty());
  EXPECT_EQ(energy(), 1);
  appNav()->popViewControllerAnimated(false);
  NSRunLoop::main().runUntilIdle();

  // Too little energy for another costly video: the server's message, nothing pushed.
  auto other = KpZ_Button::buttonWithType(UIButtonType::Custom);
  other->video = "KPV0004";
  other->videoType = "1";
  card->GOGO(other);
  ASSERT_TRUE(runUntil([&] { return driver.alertTexts().size() > 0; }));
  ASSERT_TRUE(driver.pressAlertButton("确定"));
  ASSERT_TRUE(runUntil([&] { return toastShows("能量块不足"); }));
  EXPECT_EQ(screens.size(), 2u);
  EXPECT_EQ(energy(), 1);
}

TEST_F(WordPageTest, NoWordsShowNoCardAndTrainNowhere) {
  auto page = KpWordViewController::create();
  push(page);
  EXPECT_TRUE(page->cards().empty());
  EXPECT_EQ(page->scrollView()->contentSize().height, 100);
  // The page says there is nothing to practise, and so does its button.
  EXPECT_TRUE(driver.isVisible(driver.find(UILocator::text("暂无可练习的内容"))));
  shot("word-page-without-words");
  ASSERT_TRUE(driver.tap(UILocator::label("进入训练")));
  EXPECT_TRUE(screens.empty());
  EXPECT_TRUE(toastShows("暂无可练习的内容"));
}

TEST_F(WordPageTest, TheWordListNibsLoadWithTheirOutlets) {
  auto yinJie = YinJie::viewFromNIB();
  ASSERT_TRUE(yinJie);
  EXPECT_TRUE(yinJie->name.lock() && yinJie->url.lock() && yinJie->line.lock());
  auto objects = UINib::loadNibNamed("KpWordCell");
  ASSERT_EQ(objects.size(), 1u);
  auto cell = std::dynamic_pointer_cast<KpWordCell>(objects[0]);
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->wordNameLabel.lock() && cell->yinBiaoLabel.lock() && cell->yunJieLabel.lock() &&
              cell->ciXingLabel.lock() && cell->videoButton.lock());
}
