// The video screen's controls: header, footer, volume, status text, the popup menus, the taps
// that show, hide and leave, and the picture sizes.
#include <cmath>

#include "Lib/VideoPlayer/DWCustomPlayerViewController.h"
#include "Lib/VideoPlayer/DWMediaSubtitle.h"
#include "Lib/VideoPlayer/DWPlayerMenuView.h"
#include "Lib/VideoPlayer/DWTableView.h"
#include "Lib/VideoPlayer/DWTools.h"
#include "foundation/Log.h"
#include "foundation/NSBundle.h"
#include "media/MPMoviePlayerController.h"
#include "media/MPMusicPlayerController.h"
#include "quartz/CALayer.h"
#include "sdk/VideoCloudMoviePlayer.h"
#include "uikit/UIApplication.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UISlider.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UITapGestureRecognizer.h"
#include "classify/KpLayout.h"

namespace {

using KpLayout::kPi;

// Warm yellow: reads over the dark menu and over the picture of the selected row alike.
std::shared_ptr<UIColor> markedColor() { return UIColor::colorWithRed(1, 0.84, 0.29, 1); }

// A rounded button with a clear background and a white title over a named background image. The
// quality, picture-size and subtitle buttons are all made this way.
std::shared_ptr<UIButton> textButton(CGRect frame, const std::string& title, const char* background) {
  auto b = UIButton::buttonWithType(UIButtonType::System);
  b->setFrame(frame);
  b->setClipsToBounds(true);
  b->layer()->setCornerRadius(10);
  b->setBackgroundColor(UIColor::clearColor());
  b->setTitle(title, UIControlStateNormal);
  b->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  b->setBackgroundImage(UIImage::imageNamed(background), UIControlStateNormal);
  return b;
}

// Shows "00:00:00" until the duration notification or the first tick writes a time.
std::shared_ptr<UILabel> timeLabel(CGRect frame) {
  auto l = UILabel::create(frame);
  l->setText("00:00:00");
  l->setTextColor(UIColor::whiteColor());
  l->setBackgroundColor(UIColor::clearColor());
  l->setFont(UIFont::systemFontOfSize(12));
  return l;
}

// Sets the shared track and thumb images used by both the seek slider and the volume slider.
void sliderImages(const std::shared_ptr<UISlider>& s) {
  s->setMaximumTrackImage(UIImage::imageNamed("player-slider-inactive"), UIControlStateNormal);
  s->setMinimumTrackImage(UIImage::imageNamed("player-slider-active"), UIControlStateNormal);
  s->setThumbImage(UIImage::imageNamed("player-slider-handle"), UIControlStateNormal);
}

}  // namespace

// MARK: header

void DWCustomPlayerViewController::loadHeaderView() {
  // The header spans the overlay 10 points from its top and is 38 tall. The quality button and the
  // subtitles are built only with a video-cloud id, while the back button is always built.
  headerView = UIView::create(CGRectMake(0, 10, overlayView->frame().size.width, 38));
  headerView->setBackgroundColor(UIColor::colorWithRed(0, 0, 0, 0.2));
  overlayView->addSubview(headerView);
  if (videoIdSet) {
    loadQualityView();
    loadMovieSubtitle();
  }
  loadBackButton();
}

void DWCustomPlayerViewController::loadQualityView() {
  const CGRect H = headerView->frame();
  const double ow = overlayView->frame().size.width;
  // Sits 70 from the header's right edge and 9 below its top, titled with the current quality
  // name.
  qualityButton = textButton(CGRectMake(H.size.width - 70, H.origin.y + 9, 50, 20), currentQuality, "player-bg-text2");
  qualityButton->addTarget(self(), &DWCustomPlayerViewController::qualityButtonAction,
                           UIControlEventTouchUpInside);
  overlayView->addSubview(qualityButton);

  // The menu is 8 + n*30 tall for n names, so three names give a height of 98, with a 90-point
  // table of 30-point rows.
  const double n = static_cast<double>(qualityDescription.size());
  // The marked row is the one that plays (the entry of the play information being played, else
  // the name on the button), so the menu agrees with the button and the clip.
  currentQualityStatus = 0;
  const Value& qualities = valueFor(playUrls, "qualities");
  bool found = false;
  // First matches the playing entry against the answer's entries, looking only at indexes that
  // also have a name. If nothing matches, the button's name is looked up instead; when neither
  // matches, row 0 stays marked.
  for (std::size_t i = 0; qualities.is_array() && i < qualities.size() && i < qualityDescription.size(); ++i) {
    if (!currentPlayUrl.is_null() && qualities[i] == currentPlayUrl) {
      currentQualityStatus = static_cast<long>(i);
      found = true;
      break;
    }
  }
  for (std::size_t i = 0; !found && i < qualityDescription.size(); ++i) {
    if (qualityDescription[i] == currentQuality) {
      currentQualityStatus = static_cast<long>(i);
      break;
    }
  }
  // The menu is right-aligned 18 from the overlay's edge and starts 8 above the header's bottom.
  // With shownRows at 3, a fourth name would show as a blank row that does nothing.
  MenuPlan plan{CGRectMake(ow - 60 - 18, H.origin.y + H.size.height - 8, 60, 8 + n * 30),
                false,
                CGRectMake(0, 8, 60, n * 30),
                "qualityTableCellId",
                &DWCustomPlayerViewController::currentQualityStatus,
                [](DWCustomPlayerViewController& s) { return s.qualityDescription; },
                3,
                [](DWCustomPlayerViewController& s, long row) { s.switchQuality(row); }};
  buildMenu(plan, qualityView, qualityTable);
}

// Removes and releases the quality button, table and menu, then builds them again from the current
// names and the playing entry.
void DWCustomPlayerViewController::reloadQualityView() {
  if (qualityButton) {
    qualityButton->removeFromSuperview();
    qualityButton->setHidden(true);
  }
  if (qualityTable) {
    qualityTable->removeFromSuperview();
    qualityTable->setHidden(true);
  }
  if (qualityView) {
    qualityView->removeFromSuperview();
    qualityView->setHidden(true);
  }
  qualityButton.reset();
  qualityTable.reset();
  qualityView.reset();
  loadQualityView();
  // While the controls are hidden, the new button stays hidden, so it does not appear on its own.
  if (hiddenAll) qualityButton->setHidden(true);
}

void DWCustomPlayerViewController::loadMovieSubtitle() {
  // Reads the bundled subtitle file. When start fails, the error is logged and mediaSubtitle is
  // dropped, so no label is made and the tick skips subtitle lookups.
  const auto path = NSBundle::mainBundle().pathForResource("example.utf8", "srt");
  mediaSubtitle = std::make_shared<DWMediaSubtitle>(path);
  if (!mediaSubtitle->start()) {
    NSLog("subtitles: " + mediaSubtitle->error());
    mediaSubtitle.reset();
    return;
  }
  // The label spans the overlay minus 100 on each side, 220 from the top, and stays hidden until
  // the subtitle menu's first row shows it.
  movieSubtitleLabel = UILabel::create(CGRectMake(100, 220, overlayView->bounds().size.width - 200, 40));
  movieSubtitleLabel->setFont(UIFont::systemFontOfSize(16));
  movieSubtitleLabel->setTextColor(UIColor::whiteColor());
  movieSubtitleLabel->setBackgroundColor(UIColor::clearColor());
  movieSubtitleLabel->setHidden(true);
  overlayView->addSubview(movieSubtitleLabel);
}

void DWCustomPlayerViewController::loadBackButton() {
  const CGRect H = headerView->frame();
  backButton = UIButton::buttonWithType(UIButtonType::Custom);
  // A 200-wide custom button, 16 from the left edge, shows the back image and the video's title,
  // left-aligned.
  backButton->setFrame(CGRectMake(16, H.origin.y + 4, 200, 30));
  backButton->setBackgroundColor(UIColor::clearColor());
  backButton->setTitle(videoTitle, UIControlStateNormal);
  backButton->titleLabel()->setFont(UIFont::systemFontOfSize(15));
  backButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  backButton->setImage(UIImage::imageNamed("player-back-button"), UIControlStateNormal);
  backButton->contentHorizontalAlignment = UIControlContentHorizontalAlignment::Left;
  backButton->addTarget(self(), &DWCustomPlayerViewController::backButtonAction,
                        UIControlEventTouchUpInside);
  overlayView->addSubview(backButton);
}

// MARK: footer

void DWCustomPlayerViewController::loadFooterView() {
  const CGSize o = overlayView->frame().size;
  footerView = UIView::create(CGRectMake(0, o.height + 20 - 64, o.width, 64));
  footerView->setBackgroundColor(UIColor::colorWithRed(0, 0, 0, 0.2));
  overlayView->addSubview(footerView);
  // Order matters: the time label is placed right of the playback button, the duration label left
  // of the picture-size button, and the slider between the two labels. Each step therefore needs
  // the ones before it.
  loadPlaybackButton();
  loadCurrentPlaybackTimeLabel();
  loadScreenSizeView();
  loadDurationLabel();
  loadPlaybackSlider();
}

void DWCustomPlayerViewController::loadPlaybackButton() {
  const CGRect F = footerView->frame();
  playbackButton = UIButton::buttonWithType(UIButtonType::Custom);
  // Placed 22 from the footer's left and 16 below its top. It shows the play image until a
  // playback-state change sets it.
  playbackButton->setFrame(CGRectMake(F.origin.x + 22, F.origin.y + 16, 30, 30));
  playbackButton->setImage(UIImage::imageNamed("player-playbutton"), UIControlStateNormal);
  playbackButton->addTarget(self(), &DWCustomPlayerViewController::playbackButtonAction,
                            UIControlEventTouchUpInside);
  overlayView->addSubview(playbackButton);
}

void DWCustomPlayerViewController::loadCurrentPlaybackTimeLabel() {
  const CGRect F = footerView->frame(), P = playbackButton->frame();
  // Starts 10 to the right of the playback button; with the button at 22 and 30 wide, that is 62.
  currentPlaybackTimeLabel = timeLabel(CGRectMake(P.origin.x + P.size.width + 10, F.origin.y + 16, 55, 20));
  overlayView->addSubview(currentPlaybackTimeLabel);
}

void DWCustomPlayerViewController::loadScreenSizeView() {
  const CGRect F = footerView->frame();
  const double ow = overlayView->frame().size.width;
  // Placed 75 from the footer's right edge, 70 wide.
  screenSizeButton = textButton(CGRectMake(F.size.width - 75, F.origin.y + 14, 70, 20), "画面尺寸", "player-bg-text4");
  screenSizeButton->titleLabel()->setFont(UIFont::systemFontOfSize(15));
  screenSizeButton->addTarget(self(),
                              &DWCustomPlayerViewController::screenSizeButtonAction, UIControlEventTouchUpInside);
  overlayView->addSubview(screenSizeButton);

  // The upside-down menu's bottom sits 8 below the footer's top, and its 120-point table holds
  // four 30-point rows. Rows 0 to 3 map to modes 1 to 4. The marked row starts at 1, "100%", which
  // matches loadPlayer's aspect-fit picture over the whole background.
  MenuPlan plan{CGRectMake(ow - 70 - 18, F.origin.y - 128 + 8, 70, 128),
                true,
                CGRectMake(0, 0, 70, 120),
                "screenSizeTableCellId",
                &DWCustomPlayerViewController::currentScreenSizeStatus,
                [](DWCustomPlayerViewController&) { return std::vector<std::string>{"满屏", "100%", "75%", "50%"}; },
                -1,
                [](DWCustomPlayerViewController& s, long row) { s.switchScreenSizeMode(row + 1); }};
  buildMenu(plan, screenSizeView, screenSizeTable);
}

void DWCustomPlayerViewController::loadDurationLabel() {
  const CGRect F = footerView->frame(), S = screenSizeButton->frame();
  // Ends 16 to the left of the picture-size button.
  durationLabel = timeLabel(CGRectMake(S.origin.x - 16 - 55, F.origin.y + 16, 55, 20));
  overlayView->addSubview(durationLabel);
}

void DWCustomPlayerViewController::loadPlaybackSlider() {
  const CGRect F = footerView->frame(), T = currentPlaybackTimeLabel->frame(), D = durationLabel->frame();
  const double x = T.origin.x + T.size.width + 10;
  // Fills the gap from 10 right of the time label to 10 left of the duration label. Its range is 0
  // to 1 until moviePlayerDurationAvailable sets the clip's duration.
  durationSlider = UISlider::create(CGRectMake(x, F.origin.y + 16, D.origin.x - 10 - x, 30));
  durationSlider->setMinimumValue(0);
  durationSlider->setMaximumValue(1);
  durationSlider->setValue(0);
  sliderImages(durationSlider);
  auto self = this->self();
  durationSlider->addTarget(self, &DWCustomPlayerViewController::durationSliderMoving, UIControlEventValueChanged);
  // A release outside the slider (or a cancelled drag) resumes too: the clip would stay paused.
  durationSlider->addTarget(self, &DWCustomPlayerViewController::durationSliderDone,
                            UIControlEventTouchUpInside | UIControlEventTouchUpOutside | UIControlEventTouchCancel);
  overlayView->addSubview(durationSlider);
}

// MARK: volume and status

void DWCustomPlayerViewController::loadVolumeView() {
  const CGRect H = headerView->frame();
  // A half-transparent 30x170 box, 16 from the left and 22 below the header, holds the volume
  // image.
  volumeView = UIView::create(CGRectMake(16, H.origin.y + H.size.height + 22, 30, 170));
  volumeView->setAlpha(0.5);
  auto box = UIImageView::create(volumeView->bounds());
  box->setImage(UIImage::imageNamed("player-volume-box"));
  volumeView->addSubview(box);
  overlayView->addSubview(volumeView);

  const CGRect V = volumeView->frame();
  // The 140x30 slider gets a quarter turn back, so it runs upward with its minimum at the bottom.
  // Its bounds and centre are set because a rotated view keeps the size of its bounds. The centre
  // is 15 in and 80 down, so the slider covers 10 to 150 of the box's 170.
  volumeSlider = UISlider::create(CGRectMake(0, 0, 140, 30));
  volumeSlider->setBounds(CGRectMake(0, 0, 140, 30));
  volumeSlider->setTransform(CGAffineTransformMakeRotation(-kPi / 2));
  volumeSlider->setCenter(CGPointMake(V.origin.x + 15, V.origin.y + 10 + 70));
  volumeSlider->setMinimumValue(0);
  volumeSlider->setMaximumValue(1);
  // Starts at the app music player's volume, which the slider also sets; both use the range 0 to
  // 1.
  volumeSlider->setValue(MPMusicPlayerController::applicationMusicPlayer().volume());
  sliderImages(volumeSlider);
  auto self = this->self();
  volumeSlider->addTarget(self, &DWCustomPlayerViewController::volumeSliderMoved, UIControlEventValueChanged);
  volumeSlider->addTarget(self, &DWCustomPlayerViewController::volumeSliderTouchDone, UIControlEventTouchUpInside);
  overlayView->addSubview(volumeSlider);
}

void DWCustomPlayerViewController::loadVideoStatusLabel() {
  const CGSize o = overlayView->frame().size;
  // A 100x40 label at the overlay's centre.
  videoStatusLabel = UILabel::create(CGRectMake(o.width / 2 - 50, o.height / 2 - 20, 100, 40));
  videoStatusLabel->setText("正在加载...");
  videoStatusLabel->setTextColor(UIColor::whiteColor());
  videoStatusLabel->setBackgroundColor(UIColor::clearColor());
  videoStatusLabel->setFont(UIFont::systemFontOfSize(16));
  // The status sits in the middle of the picture, however short ("暂停") or long its text.
  videoStatusLabel->setTextAlignment(NSTextAlignment::Center);
  overlayView->addSubview(videoStatusLabel);
}

void DWCustomPlayerViewController::loadSubtitleView() {
  const CGRect H = headerView->frame();
  // Without a quality button or menu, it uses the frames they would have; the quality menu's frame
  // is taken with three rows, so 98 tall. The subtitle button still sits 80 left of where the
  // quality button goes.
  const CGRect B = qualityButton ? qualityButton->frame() : CGRectMake(H.size.width - 70, H.origin.y + 9, 50, 20);
  subtitleButton = textButton(CGRectMake(B.origin.x - 30 - 50, H.origin.y + 9, 50, 20), "字幕", "player-bg-text2");
  subtitleButton->addTarget(self(), &DWCustomPlayerViewController::subtitleButtonAction,
                            UIControlEventTouchUpInside);
  overlayView->addSubview(subtitleButton);
  const CGRect Q = qualityView ? qualityView->frame() : CGRectMake(B.origin.x, H.origin.y + H.size.height - 8, 60, 98);
  // The menu is 68 tall, 8 plus two 30-point rows. Row 0 shows the subtitle label and row 1 hides
  // it. The marked row starts at 1, which matches the label starting hidden.
  MenuPlan plan{CGRectMake(Q.origin.x - 20 - 60, H.origin.y + H.size.height - 8, 60, 68),
                false,
                CGRectMake(0, 8, 60, 60),
                "subtitleTableCellId",
                &DWCustomPlayerViewController::currentSubtitleStatus,
                [](DWCustomPlayerViewController&) { return std::vector<std::string>{"开启", "关闭"}; },
                -1,
                [](DWCustomPlayerViewController& s, long row) {
                  if (row == 0) s.showMovieSubtitle();
                  else if (row == 1) s.hiddenMovieSubtitle();
                }};
  buildMenu(plan, subtitleView, subtitleTable);
}

// MARK: menus

void DWCustomPlayerViewController::buildMenu(const MenuPlan& plan, std::shared_ptr<DWPlayerMenuView>& menu,
                                             std::shared_ptr<DWTableView>& table) {
  // Each menu starts hidden in the overlay. It holds a non-scrolling table with no separators and
  // 30-point rows, whose blocks supply the rows, the cells and the selection.
  menu = DWPlayerMenuView::initWithFrame(plan.frame, 8, plan.upsideDown, UIColor::colorWithRed(0, 0, 0, 0.3));
  menu->setBackgroundColor(UIColor::clearColor());
  menu->setHidden(true);
  overlayView->addSubview(menu);

  table = DWTableView::create(plan.tableFrame, UITableViewStyle::Plain);
  table->rowHeight = 30;
  table->setBackgroundColor(UIColor::clearColor());
  table->resetDelegate();
  table->separatorStyle = UITableViewCellSeparatorStyle::None;
  table->scrollEnabled = false;
  menu->addSubview(table);

  // The blocks hold the screen weakly and call plan.rows every time, so the quality menu follows
  // qualityDescription after reloads. Once the screen is gone, a table shows no rows.
  std::weak_ptr<DWCustomPlayerViewController> weak = self();
  // The subtitle menu is told apart by its reuse id. Only its new cells get the blue selection
  // style, and its first row gets a selected background image.
  const bool subtitleMenu = plan.reuseId == "subtitleTableCellId";
  table->tableViewNumberOfRowsInSection = [weak, rows = plan.rows](const DWTableView::Table&, long) -> long {
    auto self = weak.lock();
    return self ? static_cast<long>(rows(*self).size()) : 0;
  };
  table->tableViewCellForRowAtIndexPath = [weak, plan, subtitleMenu](const DWTableView::Table& t,
                                                                      const NSIndexPath& indexPath) {
    auto cell = t->dequeueReusableCellWithIdentifier(plan.reuseId);
    if (!cell) {
      cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, plan.reuseId);
      cell->textLabel()->setFont(UIFont::systemFontOfSize(12));
      cell->textLabel()->setTextColor(UIColor::whiteColor());
      cell->textLabel()->setBackgroundColor(UIColor::clearColor());
      cell->textLabel()->setTextAlignment(NSTextAlignment::Center);
      cell->setBackgroundColor(UIColor::clearColor());
      cell->selectionStyle = subtitleMenu ? UITableViewCellSelectionStyle::Blue : UITableViewCellSelectionStyle::None;
    }
    auto self = weak.lock();
    if (!self) return cell;
    const long row = indexPath.row();
    const auto names = plan.rows(*self);
    // Rows at or past shownRows get empty text, so with four quality names the fourth row is
    // blank. A negative shownRows shows every row.
    const bool shown = plan.shownRows < 0 || row < plan.shownRows;
    cell->textLabel()->setText(shown && row < static_cast<long>(names.size()) ? names[static_cast<std::size_t>(row)] : "");
    if (plan.reuseId == "qualityTableCellId") cell->textLabel()->sizeToFit();
    if (subtitleMenu && row == 0) {
      cell->setSelectedBackgroundView(UIImageView::create(UIImage::imageNamed("player-bg-popup-selected")));
    }
    // The marked row, read through the plan's member pointer, is drawn in markedColor; every other
    // row is white.
    cell->textLabel()->setTextColor(row == (*self).*(plan.marked) ? markedColor() : UIColor::whiteColor());
    if (row == 1) cell->setSelected(true);
    return cell;
  };
  table->tableViewDidSelectRowAtIndexPath = [weak, plan](const DWTableView::Table& t, const NSIndexPath& indexPath) {
    // Deselects the row at once. A blank row does nothing; otherwise it becomes the marked row,
    // the visible cells are recoloured in place without reloading the table, and the menu's action
    // runs last.
    t->deselectRowAtIndexPath(indexPath, true);
    auto self = weak.lock();
    if (!self) return;
    const long row = indexPath.row();
    // Rows past the ones that carry text are blank and do nothing.
    if (plan.shownRows >= 0 && row >= plan.shownRows) return;
    (*self).*(plan.marked) = row;
    for (const auto& path : t->indexPathsForVisibleRows()) {
      if (auto cell = t->cellForRowAtIndexPath(path)) {
        cell->textLabel()->setTextColor(path.row() == row ? markedColor() : UIColor::whiteColor());
      }
    }
    plan.action(*self, row);
  };
  // Loads the rows once all the blocks are in place.
  table->reloadData();
}

void DWCustomPlayerViewController::toggleMenu(const std::shared_ptr<DWPlayerMenuView>& menu) {
  // Any menu button restarts the hide countdown, even when its menu was never built.
  hiddenDelaySeconds = 10;
  if (!menu) return;
  if (menu->isHidden()) {
    menu->setHidden(false);
    // Opening one menu closes the other two, so a toggle never leaves two menus open.
    hiddenTableViewsExcept(menu);
  } else {
    menu->setHidden(true);
  }
}

void DWCustomPlayerViewController::hiddenTableViewsExcept(const std::shared_ptr<UIView>& keep) {
  for (const auto& menu : {std::static_pointer_cast<UIView>(qualityView), std::static_pointer_cast<UIView>(screenSizeView),
                           std::static_pointer_cast<UIView>(subtitleView)}) {
    // Menus that were never built are skipped, and a null keep hides all three.
    if (menu && menu != keep) menu->setHidden(true);
  }
}

void DWCustomPlayerViewController::hiddenTableViews() { hiddenTableViewsExcept(nullptr); }

// MARK: actions

void DWCustomPlayerViewController::backButtonAction(const std::shared_ptr<UIControl>&) {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void DWCustomPlayerViewController::qualityButtonAction(const std::shared_ptr<UIControl>&) { toggleMenu(qualityView); }

void DWCustomPlayerViewController::screenSizeButtonAction(const std::shared_ptr<UIControl>&) { toggleMenu(screenSizeView); }

void DWCustomPlayerViewController::subtitleButtonAction(const std::shared_ptr<UIControl>&) { toggleMenu(subtitleView); }

void DWCustomPlayerViewController::playbackButtonAction(const std::shared_ptr<UIControl>&) {
  hiddenDelaySeconds = 10;
  // With play information, or a local clip's one-key object, the button toggles play and pause and
  // sets its image at once. Without either, for example after a failed request, it asks for the
  // play information again.
  if (playUrls.is_object() && !playUrls.empty()) {
    if (player->playbackState() == MPMoviePlaybackStatePlaying) {
      playbackButton->setImage(UIImage::imageNamed("player-playbutton"), UIControlStateNormal);
      player->pause();
    } else {
      playbackButton->setImage(UIImage::imageNamed("player-pausebutton"), UIControlStateNormal);
      player->play();
    }
  } else {
    loadPlayUrls();
  }
}

void DWCustomPlayerViewController::durationSliderMoving(const std::shared_ptr<UIControl>&) {
  // Dragging pauses the clip, seeks on each change, and records the position so a quality switch
  // resumes there; a negative value shows as 0.
  if (player->playbackState() != MPMoviePlaybackStatePaused) player->pause();
  const double position = durationSlider->value();
  player->setCurrentPlaybackTime(position);
  currentPlaybackTimeLabel->setText(DWTools::formatSecondsToString(static_cast<long long>(position > 0 ? position : 0)));
  historyPlaybackTime = position;
}

void DWCustomPlayerViewController::durationSliderDone(const std::shared_ptr<UIControl>&) {
  // Resumes after the drag from the position the last change already sought; the position is not
  // sought again here.
  if (player->playbackState() != MPMoviePlaybackStatePlaying) player->play();
  const double position = durationSlider->value();
  currentPlaybackTimeLabel->setText(DWTools::formatSecondsToString(static_cast<long long>(position > 0 ? position : 0)));
  historyPlaybackTime = position;
}

void DWCustomPlayerViewController::volumeSliderMoved(const std::shared_ptr<UIControl>&) {
  // The slider's 0-to-1 value goes straight to the app music player's volume.
  MPMusicPlayerController::applicationMusicPlayer().setVolume(volumeSlider->value());
}

void DWCustomPlayerViewController::volumeSliderTouchDone(const std::shared_ptr<UIControl>&) {}

// MARK: taps

void DWCustomPlayerViewController::handleSignelTap(const std::shared_ptr<UIGestureRecognizer>&) {
  // Showing restarts the 10-tick countdown; hiding sets it to 0, which stops the countdown.
  if (hiddenAll) {
    showBasicViews();
    hiddenDelaySeconds = 10;
  } else {
    hiddenAllView();
    hiddenDelaySeconds = 0;
  }
}

void DWCustomPlayerViewController::handleDoubleClickTap(const std::shared_ptr<UIGestureRecognizer>&) {
  NSLog("双击屏幕");
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

bool DWCustomPlayerViewController::gestureRecognizer_shouldReceiveTouch(UIGestureRecognizer& recognizer,
                                                                         const UITouch& touch) {
  // Only the single tap is filtered; the double tap gets every touch. Touches on buttons, tables,
  // sliders, image views, table cells, or views up to two levels inside a cell do not toggle the
  // controls. Picking a menu row or dragging a slider therefore leaves the controls shown.
  if (&recognizer != signelTap.get()) return true;
  auto v = touch.view.lock();
  if (!v) return true;
  auto isCell = [](const std::shared_ptr<UIView>& x) { return x && std::dynamic_pointer_cast<UITableViewCell>(x); };
  if (std::dynamic_pointer_cast<UIButton>(v) || std::dynamic_pointer_cast<DWTableView>(v) ||
      std::dynamic_pointer_cast<UISlider>(v) || std::dynamic_pointer_cast<UIImageView>(v) ||
      std::dynamic_pointer_cast<UITableView>(v) || isCell(v)) {
    return false;
  }
  auto up = v->superview();
  if (isCell(up) || (up && isCell(up->superview()))) return false;
  return true;
}

// MARK: showing and hiding

std::vector<std::shared_ptr<UIView>> DWCustomPlayerViewController::basicViews() const {
  // Entries can be null, such as the subtitle button when it was never built or the quality button
  // for a local clip; both callers skip null entries.
  return {backButton,     subtitleButton, qualityButton, screenSizeButton, playbackButton, currentPlaybackTimeLabel,
          durationLabel,  durationSlider, volumeSlider,  volumeView,       headerView,     footerView};
}

void DWCustomPlayerViewController::hiddenAllView() {
  // Hiding the controls also hides the status bar and closes any open menu.
  UIApplication::sharedApplication().setStatusBarHidden(true);
  hiddenTableViews();
  for (const auto& v : basicViews()) {
    if (v) v->setHidden(true);
  }
  hiddenAll = true;
}

void DWCustomPlayerViewController::showBasicViews() {
  // Only the status bar and the listed controls come back; the menus stay closed, and the subtitle
  // label keeps its own state.
  UIApplication::sharedApplication().setStatusBarHidden(false);
  for (const auto& v : basicViews()) {
    if (v) v->setHidden(false);
  }
  hiddenAll = false;
}

void DWCustomPlayerViewController::showMovieSubtitle() {
  if (movieSubtitleLabel) movieSubtitleLabel->setHidden(false);
}

void DWCustomPlayerViewController::hiddenMovieSubtitle() {
  if (movieSubtitleLabel) movieSubtitleLabel->setHidden(true);
}

// MARK: picture size

CGRect DWCustomPlayerViewController::getScreentSizeWithRefrenceFrame(CGRect frame, float scaling) {
  // A scaling of 1 returns the frame. Otherwise each side loses 1/k of its length, half at each
  // edge, with k = 1/(1 - scaling). Example: 0.75 gives k = 4, so a 480x320 frame becomes 360x240
  // at (60, 40); 0.5 gives k = 2, a 240x160 frame at (120, 80).
  if (scaling == 1.0f) return frame;
  const int k = static_cast<int>(1.0f / (1.0f - scaling));
  const float dw = static_cast<float>(frame.size.width) / static_cast<float>(k);
  const float dh = static_cast<float>(frame.size.height) / static_cast<float>(k);
  return CGRectMake(frame.origin.x + std::round(dw * 0.5f), frame.origin.y + std::round(dh * 0.5f),
                    frame.size.width - std::round(dw), frame.size.height - std::round(dh));
}

void DWCustomPlayerViewController::switchScreenSizeMode(long mode) {
  const CGRect bounds = videoBackgroundView->bounds();
  auto picture = player->view();
  // Mode 1 fills the background and stretches the picture, and mode 2 fits the whole picture into
  // the full background. Modes 3 and 4 fit it into centred frames of 75% and 50%; any other mode
  // changes nothing.
  switch (mode) {
    case 1:
      player->setScalingMode(MPMovieScalingModeFill);
      picture->setFrame(bounds);
      break;
    case 2:
      player->setScalingMode(MPMovieScalingModeAspectFit);
      picture->setFrame(bounds);
      break;
    case 3:
      player->setScalingMode(MPMovieScalingModeAspectFit);
      picture->setFrame(getScreentSizeWithRefrenceFrame(bounds, 0.75f));
      break;
    case 4:
      player->setScalingMode(MPMovieScalingModeAspectFit);
      picture->setFrame(getScreentSizeWithRefrenceFrame(bounds, 0.5f));
      break;
    default:
      break;
  }
}
