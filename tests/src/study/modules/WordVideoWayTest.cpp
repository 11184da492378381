// The energy-gated way to a word card's video, one at a time: a tap while the question or the
// unlock is on its way starts nothing more, so one alert asks and one player opens.
#include <gtest/gtest.h>

#include "ExerciseFixture.h"
#include "buttons/KpZ_Button.h"
#include "study/modules/KpWordViewController.h"
#include "study/modules/KpZWordView.h"

namespace {

using WordVideoWayTest = ExerciseTest;

std::shared_ptr<KpZ_Button> cardVideoButton(const std::shared_ptr<KpZWordView>& card) {
  return std::dynamic_pointer_cast<KpZ_Button>(labelled(card, "视频"));
}

}  // namespace

TEST_F(WordVideoWayTest, ATapWhileTheWayIsOnItsWayStartsNothing) {
  auto page = pageInPlayer<KpWordViewController>(2);
  ASSERT_TRUE(page);
  auto card = page->cards().at(0);
  auto video = cardVideoButton(card);
  ASSERT_TRUE(video);
  setEnergy(3);

  server->pause();
  card->GOGO(video);
  ASSERT_TRUE(runUntil([&] { return sentTo("/Video/playVideo").size() == 1; }));
  card->GOGO(video);
  EXPECT_TRUE(card->isAskingForVideo());
  server->resume();
  ASSERT_TRUE(runUntil([&] { return driver.alertTexts().size() > 0; }));
  advance(1);
  EXPECT_EQ(sentTo("/Video/playVideo").size(), 1u);

  server->pause();
  ASSERT_TRUE(driver.pressAlertButton("确定"));
  ASSERT_TRUE(runUntil([&] { return sentTo("/Video/VideoUnlock").size() == 1; }));
  card->GOGO(video);
  server->resume();
  ASSERT_TRUE(runUntil([&] { return screens.size() == 1; }));
  advance(1);
  EXPECT_EQ(screens.size(), 1u);
  EXPECT_EQ(sentTo("/Video/playVideo").size(), 1u);
  EXPECT_EQ(energy(), 1);
  EXPECT_FALSE(card->isAskingForVideo());
}
