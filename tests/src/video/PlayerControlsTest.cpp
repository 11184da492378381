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
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UISlider.h"
#include "uikit/UITableViewCell.h"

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

}  // namespace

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
