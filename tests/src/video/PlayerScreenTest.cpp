// The video screen against the demo server's video cloud: opening in landscape, the play
// information and its failures, the mirrors of the player's states, quality switching, leaving.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

#include "Lib/VideoPlayer/DWCustomPlayerViewController.h"
#include "Lib/VideoPlayer/DWPlayerMenuView.h"
#include "Lib/VideoPlayer/DWTableView.h"
#include "VideoFixture.h"
#include "foundation/NSRunLoop.h"
#include "foundation/Settings.h"
#include "media/AudioBackend.h"
#include "media/MPMoviePlayerController.h"
#include "sdk/VideoCloudMoviePlayer.h"
#include "uikit/UIApplication.h"
#include "uikit/UIButton.h"
#include "uikit/UIImage.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UISlider.h"
#include "uikit/UIWindow.h"
#include "uikit/NSIndexPath.h"

namespace {

// Used to check the quarter turns of transforms, read back as angles through std::atan2.
constexpr double kPi = 3.14159265358979323846;

// A null button or a button with no normal-state image gives the empty string instead of a crash,
// so the comparison just fails.
std::string imageName(const std::shared_ptr<UIButton>& b) {
  auto image = b ? b->imageForState(UIControlStateNormal) : nullptr;
  return image ? image->name() : "";
}

// Folds visibility into the text, so a hidden label reads "<hidden>" whatever text it still holds;
// the end of the state test depends on a visible label keeping its old text.
std::string statusText(const DWCustomPlayerViewController& p) {
  return p.videoStatusLabel->isHidden() ? "<hidden>" : p.videoStatusLabel->text();
}

// A person taps a row of an open menu, a moment after the last tap.
bool tapRow(UIDriver& driver, const std::shared_ptr<DWTableView>& table, long row) {
  // Half a second of driver time passes before the tap, so two taps made through this helper are
  // spaced apart.
  driver.advance(0.5);
  // A null table, or a row for which the table returns no cell, gives false and no tap is made.
  auto cell = table ? table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)) : nullptr;
  return cell && driver.tap(cell);
}

// Each of the four fields may differ by up to 0.01, which absorbs rounding from transforms and
// conversions between coordinate spaces.
bool sameRect(CGRect a, CGRect b) {
  return std::abs(a.origin.x - b.origin.x) < 0.01 && std::abs(a.origin.y - b.origin.y) < 0.01 &&
         std::abs(a.size.width - b.size.width) < 0.01 && std::abs(a.size.height - b.size.height) < 0.01;
}

// Only used in failure messages; std::to_string prints each value with six decimals.
std::string describeRect(CGRect r) {
  return "(" + std::to_string(r.origin.x) + ", " + std::to_string(r.origin.y) + ", " + std::to_string(r.size.width) +
         ", " + std::to_string(r.size.height) + ")";
}

}  // namespace

TEST_F(VideoTest, OpensInLandscapeAndPlaysTheDefaultQuality) {
  auto player = openPlayer(Value{{"videoId", "KPV0001"}, {"videoTitle", ""}});
  ASSERT_TRUE(player);
  auto root = player->view();
  EXPECT_TRUE(sameRect(root->bounds(), CGRectMake(0, 0, 568, 320))) << describeRect(root->bounds());
  const auto t = root->transform();
  // std::atan2(b, a) is the rotation angle of the affine transform, so +pi/2 is a quarter turn;
  // with the centre at (160, 284), the middle of a 320 x 568 window, the 568 x 320 view covers
  // that window once it is turned.
  EXPECT_NEAR(std::atan2(t.b, t.a), kPi / 2, 1e-9);
  EXPECT_NEAR(root->center().x, 160, 1e-9);
  EXPECT_NEAR(root->center().y, 284, 1e-9);
  auto& app = UIApplication::sharedApplication();
  EXPECT_EQ(app.statusBarOrientation, UIInterfaceOrientationLandscapeRight);
  EXPECT_TRUE(app.statusBarHidden);
  // The recorded notification names must be exactly these three, in this order, with no others.
  EXPECT_EQ(posted, (std::vector<std::string>{"audiostop", "audiostop2", "audiostop3"}));

  // The cloud's qualities come sorted; the default (20) plays first, under its own name.
  ASSERT_FALSE(videoLoads().empty());
  // The last load is the 180 clip, which the lines below tie to "清晰", the middle one of the three
  // sorted names.
  EXPECT_EQ(videoLoads().back(), server->baseUrl() + "/media/video/clip1-180.mkv");
  EXPECT_EQ(player->qualityDescription, (std::vector<std::string>{"普通", "清晰", "高清"}));
  EXPECT_EQ(player->currentQuality, "清晰");
  EXPECT_EQ(player->qualityButton->titleForState(UIControlStateNormal), "清晰");
  EXPECT_EQ(player->player->playbackState(), MPMoviePlaybackStatePlaying);

  // The controls of a 568 x 320 landscape screen.
  struct Case {
    const char* name;
    std::shared_ptr<UIView> view;
    CGRect frame;
  };
  // Neighbours leave set gaps: the current time ends at 62 + 55 = 117, the seek slider runs from
  // 127 to 127 + 285 = 412, and the duration label starts at 422, so each gap is 10 points.
  const Case cases[] = {
      {"header", player->headerView, CGRectMake(0, 10, 568, 38)},
      {"quality button", player->qualityButton, CGRectMake(498, 19, 50, 20)},
      {"quality menu", player->qualityView, CGRectMake(490, 40, 60, 98)},
      {"back button", player->backButton, CGRectMake(16, 14, 200, 30)},
      {"footer", player->footerView, CGRectMake(0, 276, 568, 64)},
      {"play button", player->playbackButton, CGRectMake(22, 292, 30, 30)},
      {"current time", player->currentPlaybackTimeLabel, CGRectMake(62, 292, 55, 20)},
      {"picture size button", player->screenSizeButton, CGRectMake(493, 290, 70, 20)},
      {"picture size menu", player->screenSizeView, CGRectMake(480, 156, 70, 128)},
      {"duration", player->durationLabel, CGRectMake(422, 292, 55, 20)},
      {"seek slider", player->durationSlider, CGRectMake(127, 292, 285, 30)},
      {"volume box", player->volumeView, CGRectMake(16, 70, 30, 170)},
      {"status", player->videoStatusLabel, CGRectMake(234, 140, 100, 40)},
      {"video background", player->videoBackgroundView, CGRectMake(0, 0, 568, 320)},
      {"overlay", player->overlayView, CGRectMake(0, 0, 568, 320)},
  };
  for (const auto& c : cases) {
    // ASSERT ends the test on a null view before frame() is called on it.
    ASSERT_TRUE(c.view) << c.name;
    EXPECT_TRUE(sameRect(c.view->frame(), c.frame)) << c.name << " " << describeRect(c.view->frame());
  }
  // The slider is 140 x 30 before its turn of -pi/2, so upright around (31, 150) it covers x 16 to
  // 46 and y 80 to 220, inside the volume box's 16 to 46 by 70 to 240.
  EXPECT_TRUE(sameRect(player->volumeSlider->bounds(), CGRectMake(0, 0, 140, 30)));
  EXPECT_NEAR(player->volumeSlider->center().x, 31, 1e-9);
  EXPECT_NEAR(player->volumeSlider->center().y, 150, 1e-9);
  EXPECT_NEAR(std::atan2(player->volumeSlider->transform().b, player->volumeSlider->transform().a), -kPi / 2, 1e-9);

  // The screenshots are only taken when this variable names a directory to write them to.
  if (const char* dir = std::getenv("KP_VIDEO_SHOTS")) {
    auto stream = streamEndingWith(".mkv");
    stream->fireReady(4.0);
    // Waits until the duration label shows the 4 seconds from fireReady, with 5 as the limit
    // passed to settle.
    settle([&] { return player->durationLabel->text() == "00:00:04"; }, 5);
    driver.screenshot(std::string(dir) + "/player.png");
    driver.tap(player->qualityButton);
    NSRunLoop::main().runUntilIdle();
    driver.screenshot(std::string(dir) + "/player-quality.png");
    // The same screen over a real picture (GStreamer into the null sink).
    nav()->popViewControllerAnimated(false);
    // Done before openPlayer, so the second screen is created after the shared backend has been
    // cleared.
    AudioBackend::setShared(nullptr);
    auto real = openPlayer(Value{{"videoId", "KPV0002"}, {"videoTitle", ""}}, false);
    // Waits, with 20 as the limit, until a decoded frame has a nonzero width and more than one
    // second has played.
    runUntil([&] { return real->player->currentFrame().width > 0 && real->player->currentPlaybackTime() > 1.0; }, 20);
    advance(0.1);
    driver.screenshot(std::string(dir) + "/player-real.png");
    nav()->popViewControllerAnimated(false);
    NSRunLoop::main().runUntilIdle();
  }
}

TEST_F(VideoTest, LeavingStopsEverythingAndALateReplyDoesNothing) {
  auto player = openPlayer(Value{{"videoId", "KPV0002"}, {"videoTitle", ""}});
  ASSERT_TRUE(player);
  auto stream = streamEndingWith(".mkv");
  ASSERT_TRUE(stream);
  // Cleared so that only the names posted by leaving are compared; leaving must post just
  // "audioplay".
  posted.clear();
  nav()->popViewControllerAnimated(false);
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(posted, std::vector<std::string>{"audioplay"});
  const auto actions = stream->actions();
  EXPECT_NE(std::find(actions.begin(), actions.end(), "stop"), actions.end());
  // Either the backend no longer has a stream for the URL, or the stream it has is not playing.
  EXPECT_TRUE(audio->streamForUrl(stream->url()) == nullptr || !stream->isPlaying());
  EXPECT_EQ(UIApplication::sharedApplication().statusBarOrientation, UIInterfaceOrientationPortrait);
  EXPECT_FALSE(UIApplication::sharedApplication().statusBarHidden);
  EXPECT_FALSE(player->timer);

  // Leaving while the play information is on its way: nothing loads afterwards.
  server->pause();
  auto second = openPlayer(Value{{"videoId", "KPV0003"}, {"videoTitle", ""}}, false);
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->player->isRequesting());
  const std::size_t loads = videoLoads().size();
  nav()->popViewControllerAnimated(false);
  NSRunLoop::main().runUntilIdle();
  // Leaving ends the pending request; after the server resumes and a second passes, the load count
  // is unchanged and playUrls is still null.
  EXPECT_FALSE(second->player->isRequesting());
  server->resume();
  pump(1.0);
  EXPECT_EQ(videoLoads().size(), loads);
  EXPECT_TRUE(second->playUrls.is_null());
}

TEST_F(VideoTest, PlayerStatesAreMirroredByThePlayButtonAndTheStatusText) {
  auto player = openPlayer(Value{{"videoId", "KPV0001"}, {"videoTitle", ""}});
  ASSERT_TRUE(player);
  auto stream = streamEndingWith(".mkv");
  ASSERT_TRUE(stream);
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* image;   // "" = not checked
    const char* status;  // "<hidden>" or the text
  };
  // The steps run in order and each one starts from the state the one before left, e.g. "ready"
  // comes while paused, so the button and the "暂停" text stay as they were.
  const Step steps[] = {
      {"buffering (load state 4)", [&] { stream->fireBuffering(true); }, "player-pausebutton", "正在加载..."},
      {"buffered (load state 1)", [&] { stream->fireBuffering(false); }, "player-pausebutton", "<hidden>"},
      {"paused (2)", [&] { player->player->pause(); }, "player-playbutton", "暂停"},
      {"ready (load state 3) changes nothing", [&] { stream->fireReady(4.0); }, "player-playbutton", "暂停"},
      {"playing (1)", [&] { player->player->play(); }, "player-pausebutton", "<hidden>"},
      {"interrupted (3)", [&] { stream->fireInterrupted(); }, "player-playbutton", "加载中。。。"},
      {"paused again", [&] { player->player->pause(); }, "player-playbutton", "暂停"},
      {"seeking (4) hides the text", [&] { player->player->setCurrentPlaybackTime(3); }, "player-playbutton", "<hidden>"},
      {"seek landed: paused again", [&] { stream->fireSeekCompleted(); }, "player-playbutton", "暂停"},
      {"seeking back (5)", [&] { player->player->setCurrentPlaybackTime(1); }, "player-playbutton", "<hidden>"},
      {"playing", [&] { stream->fireSeekCompleted(); player->player->play(); }, "player-pausebutton", "<hidden>"},
      {"playback error (reason 1)", [&] { stream->fireFailed(); }, "player-playbutton", "加载失败"},
  };
  // Each action is followed by draining the run loop, so queued state notifications reach the
  // screen before the image and the text are read.
  for (const auto& s : steps) {
    s.act();
    NSRunLoop::main().runUntilIdle();
    EXPECT_EQ(imageName(player->playbackButton), s.image) << s.what;
    EXPECT_EQ(statusText(*player), s.status) << s.what;
  }
  // After the failure step the player's load state reads 0.
  EXPECT_EQ(player->player->loadState(), 0);

  // The end of the clip (reason 0) hides the text; stopping (reason 2, user exit) leaves it.
  auto again = openPlayer(Value{{"videoId", "KPV0001"}, {"videoTitle", ""}});
  auto s2 = streamEndingWith(".mkv");
  s2->fireReady(4.0);
  NSRunLoop::main().runUntilIdle();
  // Shown by hand first, so the check proves that the end of the clip hides the label, not that it
  // was already hidden.
  again->videoStatusLabel->setHidden(false);
  s2->fireEnded();
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(statusText(*again), "<hidden>");
  EXPECT_EQ(imageName(again->playbackButton), "player-playbutton");
  again->player->play();
  NSRunLoop::main().runUntilIdle();
  // Shown with "x" just before stop(), so the check proves that stopping neither hides the label
  // nor rewrites its text.
  again->videoStatusLabel->setHidden(false);
  again->videoStatusLabel->setText("x");
  again->player->stop();
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(statusText(*again), "x");
}

TEST_F(VideoTest, ErrorsOfThePlayInformation) {
  // An id the cloud does not know: its status in the alert; the play button asks again.
  auto unknown = openPlayer(Value{{"videoId", "KPV9999"}, {"videoTitle", ""}}, false);
  // The alert text combines the id, a status and the message, and settle waits for it to appear.
  ASSERT_TRUE(settle([&] { return driver.hasText("KPV9999 1:视频不存在"); }));
  EXPECT_TRUE(driver.hasText("提示"));
  EXPECT_TRUE(unknown->playUrls.is_null());
  ASSERT_TRUE(driver.tap(UILocator::text("OK")));
  EXPECT_FALSE(driver.hasText("KPV9999 1:视频不存在"));
  // The request count is taken before the tap, so a larger count afterwards can only come from the
  // play button asking again.
  const std::size_t asked = sentTo("/videocloud/playinfo").size();
  driver.tap(unknown->playbackButton);
  ASSERT_TRUE(settle([&] { return sentTo("/videocloud/playinfo").size() > asked; }));
  nav()->popViewControllerAnimated(false);
  NSRunLoop::main().runUntilIdle();

  // No id at all: nothing is asked, no quality button.
  const std::size_t before = sentTo("/videocloud/playinfo").size();
  // The value has no "videoId" key at all, unlike a wrong id.
  auto none = openPlayer(Value{{"videoTitle", ""}}, false);
  EXPECT_TRUE(driver.hasText("没有可以播放的视频"));
  EXPECT_FALSE(none->qualityButton);
  // Gives any request time to go out before the count is compared with the one taken before
  // opening.
  pump(0.3);
  EXPECT_EQ(sentTo("/videocloud/playinfo").size(), before);
  nav()->popViewControllerAnimated(false);
  NSRunLoop::main().runUntilIdle();

  // A wrong key is refused by the cloud: "加载失败", and the play button asks again.
  Settings::shared().set("videoCloud.apiKey", "WRONGKEY0000000000000000000000000");
  auto refused = openPlayer(Value{{"videoId", "KPV0001"}, {"videoTitle", ""}}, false);
  ASSERT_TRUE(settle([&] { return statusText(*refused) == "加载失败"; }));
  EXPECT_TRUE(refused->playUrls.is_null());
  const std::size_t n = sentTo("/videocloud/playinfo").size();
  driver.tap(refused->playbackButton);
  ASSERT_TRUE(settle([&] { return sentTo("/videocloud/playinfo").size() == n + 1; }));
}

TEST_F(VideoTest, EmptyQualitiesFailAndAListenerThatNeverAnswersTimesOut) {
  // For this id no quality is loaded at all: no video load happens and the status text ends at
  // "加载失败".
  auto empty = openPlayer(Value{{"videoId", "KPV-EMPTY"}, {"videoTitle", ""}}, false);
  ASSERT_TRUE(settle([&] { return statusText(*empty) == "加载失败"; }));
  EXPECT_TRUE(empty->playUrls.is_null());
  EXPECT_TRUE(videoLoads().empty());
  const std::size_t n = sentTo("/videocloud/playinfo").size();
  driver.tap(empty->playbackButton);
  ASSERT_TRUE(settle([&] { return sentTo("/videocloud/playinfo").size() == n + 1; }));
  nav()->popViewControllerAnimated(false);
  NSRunLoop::main().runUntilIdle();

  // A service that takes the connection and never answers: "加载失败" after ten seconds.
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The value-initialised address leaves sin_port at 0, so the system picks a free loopback port,
  // read back below through getsockname.
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  // ntohs turns the chosen port back into host order for the URL.
  Settings::shared().set("videoCloud.baseUrl", "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
  auto silent = openPlayer(Value{{"videoId", "KPV0001"}, {"videoTitle", ""}}, false);
  // Still loading at 9.5 seconds and failed at 10.1, so the timeout falls in between.
  advance(9.5);
  EXPECT_EQ(statusText(*silent), "正在加载...");
  advance(0.6);
  EXPECT_EQ(statusText(*silent), "加载失败");
  EXPECT_FALSE(silent->player->isRequesting());
  nav()->popViewControllerAnimated(false);
  NSRunLoop::main().runUntilIdle();
  ::close(listener);
}

TEST_F(VideoTest, SwitchingQualityContinuesAtTheSavedPosition) {
  auto player = openPlayer(Value{{"videoId", "KPV0001"}, {"videoTitle", ""}});
  ASSERT_TRUE(player);
  auto first = streamEndingWith("clip1-180.mkv");
  first->fireReady(4.0);
  first->setPosition(2.5);
  // One tick of the screen's timer copies the stream's position of 2.5 into historyPlaybackTime.
  advance(1.0);  // a tick saves the position
  EXPECT_DOUBLE_EQ(player->historyPlaybackTime, 2.5);

  // The row that already plays: nothing.
  const std::size_t loads = videoLoads().size();
  ASSERT_TRUE(driver.tap(player->qualityButton));
  ASSERT_FALSE(player->qualityView->isHidden());
  // Row 1 is "清晰", the quality already playing, so no new load may start.
  ASSERT_TRUE(tapRow(driver, player->qualityTable, 1));
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(videoLoads().size(), loads);

  // Another row: its URL, then the saved position once it plays.
  ASSERT_TRUE(tapRow(driver, player->qualityTable, 2));
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(player->qualityButton->titleForState(UIControlStateNormal), "高清");
  EXPECT_FALSE(player->qualityView->isHidden());
  EXPECT_EQ(player->currentQualityStatus, 2);
  auto second = streamEndingWith("clip1-360.mkv");
  ASSERT_TRUE(second);
  ASSERT_EQ(videoLoads().back(), server->baseUrl() + "/media/video/clip1-360.mkv");
  auto actions = second->actions();
  EXPECT_NE(std::find(actions.begin(), actions.end(), "seek 2.5"), actions.end());
  EXPECT_EQ(player->num, 0);

  // Until the new quality plays, the switch waits with "正在加载...".
  player->switchQuality(0);
  EXPECT_EQ(statusText(*player), "正在加载...");
  EXPECT_EQ(player->num, 2);
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(player->num, 0);
  EXPECT_EQ(videoLoads().back(), server->baseUrl() + "/media/video/clip1-90.mkv");
}

TEST_F(VideoTest, QualityRowsBeyondTheThirdAreBlankAndInert) {
  auto player = openPlayer(Value{{"videoId", "KPV-FOUR"}, {"videoTitle", ""}});
  ASSERT_TRUE(player);
  EXPECT_EQ(player->qualityDescription.size(), 4u);
  // 8 points plus 30 per row: 128 for four rows, against 98 for three in the opening test's
  // frames.
  EXPECT_DOUBLE_EQ(player->qualityView->frame().size.height, 8 + 4 * 30);
  ASSERT_TRUE(driver.tap(player->qualityButton));
  EXPECT_FALSE(driver.hasText("超清"));
  const std::size_t loads = videoLoads().size();
  auto menu = player->qualityView;
  const CGRect f = menu->frame();
  // The fourth row, 8 + 3 * 30 + 15 below the menu's top, in the overlay's coordinates.
  driver.tapAt(player->overlayView->convertPointToView(CGPointMake(f.origin.x + 30, f.origin.y + 8 + 90 + 15), nullptr));
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(videoLoads().size(), loads);
  EXPECT_EQ(player->currentQualityStatus, 1);  // still the row that plays, the default "清晰"

  // A default that matches no entry: the first entry plays under the button's old title.
  nav()->popViewControllerAnimated(false);
  auto nodef = openPlayer(Value{{"videoId", "KPV-NODEF"}, {"videoTitle", ""}});
  // The first entry's clip, clip3-90, is the one loaded.
  EXPECT_EQ(videoLoads().back(), server->baseUrl() + "/media/video/clip3-90.mkv");
  EXPECT_EQ(nodef->qualityButton->titleForState(UIControlStateNormal), "普通");
}

TEST_F(VideoTest, AQualityRowBeforeThePlayInformationDoesNothing) {
  // No play information can arrive from this base URL, so the tapped row comes before any quality
  // is known.
  Settings::shared().set("videoCloud.baseUrl", "http://127.0.0.1:9");
  auto player = openPlayer(Value{{"videoId", "KPV0001"}, {"videoTitle", ""}}, false);
  ASSERT_TRUE(player);
  ASSERT_TRUE(driver.tap(player->qualityButton));
  ASSERT_TRUE(tapRow(driver, player->qualityTable, 2));
  NSRunLoop::main().runUntilIdle();
  EXPECT_TRUE(videoLoads().empty());
  EXPECT_EQ(player->num, 0);
}

TEST_F(VideoTest, OlderAndNewerSystemVersions) {
  struct Case {
    const char* version;
    int major;
    CGRect bounds;
    CGRect overlay;
    CGRect background;
  };
  // Version 6 gives a view 20 points wider and 20 shorter (588 x 300), an overlay shifted 20 to
  // the left, and a background 320 tall; version 10 gives the plain 568 x 320.
  const Case cases[] = {
      {"6.1", 6, CGRectMake(0, 0, 588, 300), CGRectMake(-20, 0, 588, 300), CGRectMake(0, 0, 588, 320)},
      {"10.3", 10, CGRectMake(0, 0, 568, 320), CGRectMake(0, 0, 568, 320), CGRectMake(0, 0, 568, 320)},
  };
  for (const auto& c : cases) {
    // Set before the screen opens, so both systemMajorVersion and the new screen's layout read
    // this version.
    Settings::shared().set("device.systemVersion", c.version);
    EXPECT_EQ(DWCustomPlayerViewController::systemMajorVersion(), c.major) << c.version;
    auto player = openPlayer(Value{{"videoId", "KPV0001"}, {"videoTitle", ""}}, false);
    EXPECT_TRUE(sameRect(player->view()->bounds(), c.bounds)) << c.version << describeRect(player->view()->bounds());
    EXPECT_TRUE(sameRect(player->overlayView->frame(), c.overlay)) << c.version;
    EXPECT_TRUE(sameRect(player->videoBackgroundView->frame(), c.background)) << c.version;
    nav()->popViewControllerAnimated(false);
    NSRunLoop::main().runUntilIdle();
  }
}

