// The video screen's controls through the driver: hiding and showing, taps that do not toggle,
// the double tap, the picture sizes, seeking and the volume.
#include <gtest/gtest.h>

#include <algorithm>

#include "Lib/VideoPlayer/DWCustomPlayerViewController.h"
#include "Lib/VideoPlayer/DWPlayerMenuView.h"
#include "Lib/VideoPlayer/DWTableView.h"
#include "VideoFixture.h"
#include "foundation/NSRunLoop.h"
#include "media/MPMoviePlayerController.h"
#include "media/MPMusicPlayerController.h"
#include "sdk/VideoCloudMoviePlayer.h"
#include "uikit/NSIndexPath.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UISlider.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UIView.h"

namespace {

bool controlsHidden(const DWCustomPlayerViewController& p) {
  return p.hiddenAll && p.headerView->isHidden() && p.footerView->isHidden() && p.playbackButton->isHidden() &&
         p.durationSlider->isHidden() && p.volumeSlider->isHidden() && p.qualityButton->isHidden();
}

bool controlsShown(const DWCustomPlayerViewController& p) {
  return !p.hiddenAll && !p.headerView->isHidden() && !p.footerView->isHidden() && !p.playbackButton->isHidden() &&
         !p.durationSlider->isHidden() && !p.volumeSlider->isHidden() && !p.qualityButton->isHidden();
}

// An empty spot of the overlay (between the status text and the volume box), in window points.
CGPoint emptySpot(const DWCustomPlayerViewController& p) {
  return p.overlayView->convertPointToView(CGPointMake(150, 200), nullptr);
}

// The width `text` takes in `font`, on one line.
double textWidth(const std::shared_ptr<UIFont>& font, const std::string& text) {
  auto probe = UILabel::create(CGRectZero);
  probe->setFont(font);
  probe->setText(text);
  return probe->sizeThatFits(CGSizeMake(1000, 100)).width;
}

}  // namespace

// The two smaller phones: the screen turned to landscape still holds every control apart from
// its neighbours, the menus open on the screen and every text fits its control.
class PlayerOnPhoneTest : public VideoTest, public ::testing::WithParamInterface<CGSize> {
 protected:
  void SetUp() override {
    screenSize = GetParam();
    VideoTest::SetUp();
  }
};

TEST_P(PlayerOnPhoneTest, ControlsAndTextsFitTheLandscapeScreen) {
  const CGSize phone = GetParam();
  auto player = openPlayer(Value{{"videoId", "KPV0001"}, {"videoTitle", ""}});
  ASSERT_TRUE(player);
  const double ow = phone.height, oh = phone.width;
  EXPECT_TRUE(player->view()->bounds() == CGRectMake(0, 0, ow, oh));
  // Turned, it covers the portrait window.
  const CGRect onWindow = player->view()->convertRectToView(player->view()->bounds(), nullptr);
  EXPECT_NEAR(onWindow.origin.x, 0, 0.01);
  EXPECT_NEAR(onWindow.origin.y, 0, 0.01);
  EXPECT_NEAR(onWindow.size.width, phone.width, 0.01);
  EXPECT_NEAR(onWindow.size.height, phone.height, 0.01);

  // Along the footer, left to right; along the header.
  const std::vector<std::shared_ptr<UIView>> footer = {player->playbackButton, player->currentPlaybackTimeLabel,
                                                       player->durationSlider, player->durationLabel,
                                                       player->screenSizeButton};
  for (std::size_t i = 0; i + 1 < footer.size(); ++i) {
    EXPECT_LE(CGRectGetMaxX(footer[i]->frame()), CGRectGetMinX(footer[i + 1]->frame())) << i;
  }
  EXPECT_GE(CGRectGetMinX(footer.front()->frame()), 0);
  EXPECT_LE(CGRectGetMaxX(footer.back()->frame()), ow);
  EXPECT_LE(CGRectGetMaxX(player->backButton->frame()), CGRectGetMinX(player->qualityButton->frame()));
  EXPECT_LE(CGRectGetMaxX(player->qualityButton->frame()), ow);
  EXPECT_LE(CGRectGetMaxY(player->volumeView->frame()), CGRectGetMinY(player->footerView->frame()));
  for (const auto& menu : {std::static_pointer_cast<UIView>(player->qualityView),
                           std::static_pointer_cast<UIView>(player->screenSizeView)}) {
    const CGRect f = menu->frame();
    EXPECT_TRUE(CGRectGetMinX(f) >= 0 && CGRectGetMinY(f) >= 0 && CGRectGetMaxX(f) <= ow && CGRectGetMaxY(f) <= oh)
        << f.origin.x << "," << f.origin.y << " " << f.size.width << "x" << f.size.height;
  }

  const auto fits = [](const std::shared_ptr<UIFont>& font, const std::string& text, const std::shared_ptr<UIView>& v) {
    EXPECT_LE(textWidth(font, text), v->frame().size.width) << text;
  };
  for (const auto& label : {player->currentPlaybackTimeLabel, player->durationLabel}) fits(label->font(), "00:00:00", label);
  for (const char* status : {"正在加载...", "暂停", "加载中。。。", "加载失败"}) {
    fits(player->videoStatusLabel->font(), status, player->videoStatusLabel);
  }
  fits(player->screenSizeButton->titleLabel()->font(), "画面尺寸", player->screenSizeButton);
  for (const auto& name : player->qualityDescription) fits(player->qualityButton->titleLabel()->font(), name, player->qualityButton);
}

// The quality menu marks the row that plays, as the button names it: the default "清晰" at first,
// then the row tapped.
TEST_P(PlayerOnPhoneTest, TheQualityMenuMarksTheRowThatPlays) {
  auto player = openPlayer(Value{{"videoId", "KPV0001"}, {"videoTitle", ""}});
  ASSERT_TRUE(player);
  auto marked = [&] {
    std::vector<std::string> out;
    for (long row = 0; row < 3; ++row) {
      auto cell = player->qualityTable->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0));
      if (!cell) continue;
      auto colour = cell->textLabel()->textColor();
      // White rows are unmarked; the marked one is warm yellow.
      if (colour && colour->blue() < 0.5) out.push_back(cell->textLabel()->text());
    }
    return out;
  };
  EXPECT_EQ(player->qualityButton->titleForState(UIControlStateNormal), "清晰");
  ASSERT_TRUE(driver.tap(player->qualityButton));
  advance(0.5);
  ASSERT_FALSE(player->qualityView->isHidden());
  shot("player-quality-menu-" + std::to_string(int(GetParam().width)));
  EXPECT_EQ(marked(), std::vector<std::string>{"清晰"});
  ASSERT_TRUE(driver.tap(player->qualityTable->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0))));
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(player->qualityButton->titleForState(UIControlStateNormal), "高清");
  EXPECT_EQ(marked(), std::vector<std::string>{"高清"});
}

INSTANTIATE_TEST_SUITE_P(SmallPhones, PlayerOnPhoneTest, ::testing::Values(CGSizeMake(320, 480), CGSizeMake(375, 667)),
                         [](const ::testing::TestParamInfo<CGSize>& info) {
                           return std::to_string(int(info.param.width)) + "x" + std::to_string(int(info.param.height));
                         });

TEST_F(VideoTest, ControlsHideOnTheTenthTickAndASingleTapToggles) {
  auto player = openPlayer(Value{{"videoId", "KPV0001"}, {"videoTitle", ""}});
  ASSERT_TRUE(player);
  ASSERT_TRUE(controlsShown(*player));
  advance(9.0);
  EXPECT_TRUE(controlsShown(*player));
  advance(1.0);
  EXPECT_TRUE(controlsHidden(*player));
  EXPECT_EQ(player->hiddenDelaySeconds, 0);

  // With no hide pending they stay hidden; a single tap shows them and starts the count again.
  advance(15.0);
  driver.tapAt(emptySpot(*player));
  advance(0.5);  // the single tap waits for the double tap to fail
  EXPECT_TRUE(controlsShown(*player));
  EXPECT_EQ(player->hiddenDelaySeconds, 10);
  driver.tapAt(emptySpot(*player));
  advance(0.5);
  EXPECT_TRUE(controlsHidden(*player));
  EXPECT_EQ(player->hiddenDelaySeconds, 0);
  advance(20.0);
  EXPECT_TRUE(controlsHidden(*player));
  driver.tapAt(emptySpot(*player));
  advance(0.5);
  ASSERT_TRUE(controlsShown(*player));

  // Hiding closes an open menu.
  ASSERT_TRUE(driver.tap(player->screenSizeButton));
  advance(0.5);
  ASSERT_FALSE(player->screenSizeView->isHidden());
  advance(10.0);
  EXPECT_TRUE(controlsHidden(*player));
  EXPECT_TRUE(player->screenSizeView->isHidden());
}

TEST_F(VideoTest, TapsOnControlsDoNotToggleAndADoubleTapLeaves) {
  auto player = openPlayer(Value{{"videoId", "KPV0001"}, {"videoTitle", ""}});
  ASSERT_TRUE(player);
  // A button, a slider and a menu row: each does its own thing and leaves the controls shown.
  ASSERT_TRUE(driver.tap(player->qualityButton));
  advance(0.5);
  EXPECT_FALSE(player->qualityView->isHidden());
  EXPECT_TRUE(controlsShown(*player));
  auto cell = player->qualityTable->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
  ASSERT_TRUE(cell);
  ASSERT_TRUE(driver.tap(cell));
  advance(0.5);
  EXPECT_TRUE(controlsShown(*player));
  EXPECT_FALSE(player->qualityView->isHidden());  // the menu stays open
  EXPECT_EQ(player->currentQualityStatus, 0);
  ASSERT_TRUE(driver.tap(player->volumeSlider));
  advance(0.5);
  EXPECT_TRUE(controlsShown(*player));

  // Opening the other menu closes this one.
  ASSERT_TRUE(driver.tap(player->screenSizeButton));
  advance(0.5);
  EXPECT_FALSE(player->screenSizeView->isHidden());
  EXPECT_TRUE(player->qualityView->isHidden());
  ASSERT_TRUE(driver.tap(player->screenSizeButton));
  advance(0.5);
  EXPECT_TRUE(player->screenSizeView->isHidden());

  // Two quick taps at different places are two taps, not a double tap: a button and then the
  // picture, and the picture at two spots.
  ASSERT_TRUE(driver.tap(player->playbackButton));
  advance(0.1);
  driver.tapAt(emptySpot(*player));
  advance(0.5);
  EXPECT_EQ(topScreen(), player);
  EXPECT_TRUE(controlsHidden(*player));
  driver.tapAt(emptySpot(*player));
  advance(0.1);
  driver.tapAt(player->overlayView->convertPointToView(CGPointMake(300, 150), nullptr));
  advance(0.5);
  EXPECT_EQ(topScreen(), player);
  EXPECT_TRUE(controlsHidden(*player));  // shown by the first, hidden by the second

  // A double tap anywhere pops the screen.
  driver.doubleTapAt(emptySpot(*player));
  advance(1.0);
  EXPECT_NE(topScreen(), player);
  EXPECT_FALSE(player->timer);
}

TEST_F(VideoTest, PictureSizeRows) {
  auto player = openPlayer(Value{{"videoId", "KPV0001"}, {"videoTitle", ""}});
  ASSERT_TRUE(player);
  struct Case {
    long row;
    MPMovieScalingMode scaling;
    CGRect frame;
  };
  const Case cases[] = {
      {2, MPMovieScalingModeAspectFit, CGRectMake(71, 40, 426, 240)},
      {3, MPMovieScalingModeAspectFit, CGRectMake(142, 80, 284, 160)},
      {0, MPMovieScalingModeFill, CGRectMake(0, 0, 568, 320)},
      {1, MPMovieScalingModeAspectFit, CGRectMake(0, 0, 568, 320)},
  };
  ASSERT_TRUE(driver.tap(player->screenSizeButton));
  for (const auto& c : cases) {
    advance(0.5);
    auto cell = player->screenSizeTable->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(c.row, 0));
    ASSERT_TRUE(cell && driver.tap(cell)) << c.row;
    advance(0.5);
    EXPECT_EQ(player->player->scalingMode(), c.scaling) << c.row;
    const CGRect f = player->player->view()->frame();
    EXPECT_TRUE(f == c.frame) << c.row << ": " << f.origin.x << "," << f.origin.y << " " << f.size.width
                                              << "x" << f.size.height;
    EXPECT_EQ(player->currentScreenSizeStatus, c.row);
    // The marked row reads over the menu's dark glass.
    auto marked = player->screenSizeTable->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(c.row, 0));
    ASSERT_TRUE(marked);
    EXPECT_GE(contrastRatio(*marked->textLabel()->textColor(), *UIColor::colorWithRed(0.12, 0.16, 0.2, 1)), 4.5);
    EXPECT_FALSE(player->screenSizeView->isHidden());
    EXPECT_TRUE(player->videoBackgroundView->frame() == CGRectMake(0, 0, 568, 320));
  }
}

TEST_F(VideoTest, SeekingPausesAndReleasingPlaysAndTheVolumeFollowsItsSlider) {
  auto player = openPlayer(Value{{"videoId", "KPV0001"}, {"videoTitle", ""}});
  ASSERT_TRUE(player);
  auto stream = streamEndingWith("clip1-180.mkv");
  ASSERT_TRUE(stream);
  stream->fireReady(4.0);
  NSRunLoop::main().runUntilIdle();
  EXPECT_FLOAT_EQ(player->durationSlider->maximumValue(), 4.0f);
  EXPECT_EQ(player->durationLabel->text(), "00:00:04");

  // Dragging along the seek slider (also when the clip was paused before), then letting go.
  for (bool pausedBefore : {false, true}) {
    if (pausedBefore) {
      player->player->pause();
      NSRunLoop::main().runUntilIdle();
    }
    const CGRect track = player->durationSlider->frame();
    const CGPoint from = player->overlayView->convertPointToView(CGPointMake(track.origin.x + 2, track.origin.y + 15), nullptr);
    const CGPoint to = player->overlayView->convertPointToView(
        CGPointMake(track.origin.x + track.size.width * 0.75, track.origin.y + 15), nullptr);
    advance(0.5);
    driver.drag(from, to, 0.3, 6);
    advance(0.5);
    stream->fireSeekCompleted();
    NSRunLoop::main().runUntilIdle();
    EXPECT_EQ(player->player->playbackState(), MPMoviePlaybackStatePlaying) << pausedBefore;
    EXPECT_GT(player->historyPlaybackTime, 2.0) << pausedBefore;
    EXPECT_EQ(player->currentPlaybackTimeLabel->text(), "00:00:0" + std::to_string(int(player->historyPlaybackTime)));
    const auto actions = stream->actions();
    EXPECT_TRUE(std::any_of(actions.begin(), actions.end(), [](const std::string& a) { return a.rfind("seek ", 0) == 0; }));
  }

  // The volume slider sets the application music player's volume, which the clip follows.
  player->volumeSlider->setValue(0.25f);
  player->volumeSlider->sendActionsForControlEvents(UIControlEventValueChanged);
  EXPECT_FLOAT_EQ(MPMusicPlayerController::applicationMusicPlayer().volume(), 0.25f);
  EXPECT_DOUBLE_EQ(stream->volume(), 0.25);
  MPMusicPlayerController::applicationMusicPlayer().setVolume(1.0f);
}
