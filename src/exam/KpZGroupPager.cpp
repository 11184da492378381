/*
 * Builds a paged question screen: a title bar, a board with an optional clock, and a horizontal
 * paging scroll view. Its pages are view controllers that a content callback fills on first use.
 * `viewControllers` has one slot per page, filled lazily by `page()`. `attached_` records which
 * page views sit in the scroll view, so `showPages` adds each at most once and `keepOnlyNearPages`
 * detaches all but the current page and its neighbours. Swipes move one page at a time through a
 * three-stage slide, reporting through `onLeave`, `onTitles` and `onPageBuilt`. A background
 * playlist loops, keeping its position in the shared `playlistIndex`.
 */
#include "exam/KpZGroupPager.h"

#include <algorithm>
#include <cmath>

#include "Lib/audio/KpScreenSound.h"
#include "Lib/audio/KpPlaylist.h"
#include "foundation/Log.h"
#include "foundation/NSBundle.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UISwipeGestureRecognizer.h"
#include "uikit/UIViewController.h"

KpZGroupPager::KpZGroupPager(Options options) : options_(std::move(options)) {}

KpZGroupPager::~KpZGroupPager() {
  // Destroying the pager stops its background track.
  if (audioPlayer) audioPlayer->stop();
}

void KpZGroupPager::buildTitleBar(const std::shared_ptr<UIView>& view, std::function<void()> back,
                                  std::function<void()> submit) {
  const double W = UIScreen::mainScreen().bounds().size.width;
  // A 64-point bar spanning the screen: the counter label sits from y 25 and the list icon is
  // centred at (W/2, 20).
  titleView = UIView::create(CGRectMake(0, 0, W, 64));
  auto nav = UIImageView::withImage(UIImage::imageNamed("nav"));
  nav->setFrame(titleView->bounds());
  titleView->addSubview(nav);
  topLabel = UILabel::create(CGRectMake(0, 25, W, 30));
  topLabel->setFont(UIFont::systemFontOfSize(options_.counterFontSize));
  topLabel->setTextAlignment(NSTextAlignment::Center);
  titleView->addSubview(topLabel);
  auto list = UIImageView::withImage(UIImage::imageNamed("question_list"));
  list->setFrame(CGRectMake(0, 0, 20, 20));
  list->setCenter(CGPointMake(W / 2, 20));
  titleView->addSubview(list);
  backButton = UIButton::buttonWithType(UIButtonType::Custom);
  backButton->setFrame(CGRectMake(10, 22, 30, 30));
  backButton->setBackgroundImage(UIImage::imageNamed("14"), UIControlStateNormal);
  backButton->accessibilityLabel = "返回";
  // The callback is copied into the action; an empty one makes the button do nothing.
  backButton->addAction([back](const std::shared_ptr<UIControl>&) { if (back) back(); }, UIControlEventTouchUpInside);
  titleView->addSubview(backButton);
  if (options_.submitButton) {
    titleRightButton = UIButton::buttonWithType(UIButtonType::Custom);
    titleRightButton->setFrame(CGRectMake(W - 50, 22, 40, 40));
    titleRightButton->setTitle("确定", UIControlStateNormal);
    // The submit button is created disabled, and nothing in this file enables it.
    titleRightButton->setUserInteractionEnabled(false);
    titleRightButton->addAction([submit](const std::shared_ptr<UIControl>&) { if (submit) submit(); },
                                UIControlEventTouchUpInside);
    titleView->addSubview(titleRightButton);
  }
  view->addSubview(titleView);
}

void KpZGroupPager::buildBoard(const std::shared_ptr<UIView>& view, bool withClock) {
  const double W = UIScreen::mainScreen().bounds().size.width;
  diaoView = UIImageView::withImage(UIImage::imageNamed("diao"));
  // A 50×70 image centred across the screen from y 44; on a 375-point screen its x is 162.5.
  diaoView->setFrame(CGRectMake((W - 50) / 2, 44, 50, 70));
  energyImageView = UIImageView::withImage(UIImage::imageNamed("coinz"));
  energyImageView->setContentMode(UIViewContentMode::ScaleAspectFit);
  energyImageView->setFrame(CGRectMake(0, 0, 20, 25));
  // The coin is centred 15 points below the middle of that image, at (25, 50).
  energyImageView->setCenter(CGPointMake(diaoView->width() / 2, diaoView->height() / 2 + 15));
  diaoView->addSubview(energyImageView);
  view->addSubview(diaoView);
  tiMuLabel = UILabel::create(CGRectMake(10, 79, W / 2 - 50, 20));
  tiMuLabel->setFont(UIFont::systemFontOfSize(15));
  view->addSubview(tiMuLabel);
  // Without the clock, `redView` and `timerLabel` stay null.
  if (!withClock) return;
  const double right = CGRectGetMaxX(diaoView->frame());
  // The clock spans from 10 points right of the image to the screen's right edge, 5 points above
  // the question label. On a 375-point screen that is x 222.5, width 152.5, y 74.
  redView = UIView::create(CGRectMake(right + 10, tiMuLabel->y() - 5, W - right - 10, 40));
  auto bg = UIImageView::withImage(UIImage::imageNamed("timerBg"));
  bg->setFrame(redView->bounds());
  redView->addSubview(bg);
  auto icon = UIImageView::withImage(UIImage::imageNamed("timer"));
  icon->setContentMode(UIViewContentMode::ScaleAspectFit);
  icon->setFrame(CGRectMake(10, 5, 25, 25));
  redView->addSubview(icon);
  // The text starts at the icon's right edge (x 35) and takes the remaining width less 10 points.
  timerLabel = UILabel::create(CGRectMake(CGRectGetMaxX(icon->frame()), 7.5, redView->width() - icon->width() - 10, 20));
  timerLabel->setFont(UIFont::systemFontOfSize(13));
  timerLabel->setText("00时00分00秒");
  redView->addSubview(timerLabel);
  view->addSubview(redView);
}

void KpZGroupPager::addSwipes(const std::shared_ptr<UIView>& view) {
  // Recognizers hold the pager weakly so the pages do not keep it alive. Like `shared_from_this`
  // in `buildPager`, this needs the pager to be held by a shared_ptr.
  std::weak_ptr<KpZGroupPager> weak = weak_from_this();
  for (auto direction : {UISwipeGestureRecognizerDirectionLeft, UISwipeGestureRecognizerDirectionRight}) {
    auto swipe = UISwipeGestureRecognizer::withBlock([weak](const std::shared_ptr<UIGestureRecognizer>& g) {
      if (auto self = weak.lock()) self->changeViewController(g);
    });
    swipe->direction = direction;
    view->addGestureRecognizer(swipe);
  }
}

void KpZGroupPager::buildPager(const std::shared_ptr<UIView>& view, double top, std::size_t pages,
                               const std::function<std::shared_ptr<UIView>(std::size_t)>& content) {
  const CGRect bounds = view->bounds();
  scrollView = UIScrollView::create(CGRectMake(0, top, bounds.size.width, bounds.size.height - top));
  scrollView->pagingEnabled = true;
  scrollView->bounces = false;
  scrollView->showsHorizontalScrollIndicator = false;
  content_ = content;
  pageWidth_ = bounds.size.width;
  pageHeight_ = bounds.size.height;
  // Every slot is emptied and `attached_` cleared, so a rebuild creates all pages anew.
  viewControllers.assign(pages, nullptr);
  attached_.clear();
  // An out-of-range page resets to 0. With 3 pages and `currentPage` 5, pages −1..1 are requested
  // and `showPages` clamps that to 0..1.
  if (currentPage < 0 || currentPage >= static_cast<int>(pages)) currentPage = 0;
  showPages(currentPage - 1, currentPage + 1);
  scrollView->setDelegate(shared_from_this());
  view->addSubview(scrollView);
}

std::shared_ptr<UIViewController> KpZGroupPager::page(std::size_t i) {
  // Out-of-range indexes give null, which `showPages` skips.
  if (i >= viewControllers.size()) return nullptr;
  if (viewControllers[i]) return viewControllers[i];
  auto page = std::make_shared<UIViewController>();
  page->view()->setBackgroundColor(UIColor::clearColor());
  // Pages are laid side by side: page 2 starts at x = 2 × `pageWidth_`.
  page->view()->setFrame(CGRectMake(static_cast<double>(i) * pageWidth_, 0, pageWidth_, pageHeight_));
  // Kept before its content is built: what the content asks of the pager finds the page.
  viewControllers[i] = page;
  if (content_) {
    if (auto body = content_(i)) page->view()->addSubview(body);
  }
  addSwipes(page->view());
  // Runs once per build; later calls return the stored page without calling it again.
  if (onPageBuilt) onPageBuilt(i, page);
  return page;
}

void KpZGroupPager::showPages(long first, long last) {
  if (!scrollView) return;
  first = std::max(first, 0L);
  // With no pages, `last` becomes −1 and the loop does not run.
  last = std::min(last, static_cast<long>(viewControllers.size()) - 1);
  for (long i = first; i <= last; ++i) {
    const auto index = static_cast<std::size_t>(i);
    auto p = page(index);
    // `insert(...).second` is true only for a page not yet attached, so no view is added twice.
    if (p && attached_.insert(index).second) scrollView->addSubview(p->view());
  }
}

void KpZGroupPager::keepOnlyNearPages() {
  for (auto it = attached_.begin(); it != attached_.end();) {
    // Only pages within one of the current page stay; with current page 4, pages 3, 4 and 5
    // remain.
    const long distance = static_cast<long>(*it) - currentPage;
    if (distance >= -1 && distance <= 1) {
      ++it;
      continue;
    }
    // Only the view is detached; its controller stays in `viewControllers`, so coming back needs
    // no rebuild.
    if (*it < viewControllers.size() && viewControllers[*it]) viewControllers[*it]->view()->removeFromSuperview();
    it = attached_.erase(it);
  }
}

void KpZGroupPager::scrollViewDidScroll(const std::shared_ptr<UIScrollView>& scroller) {
  // Other scroll views and a pager whose page width is still 0 are ignored; the check also keeps
  // the division below safe.
  if (scroller != scrollView || pageWidth_ <= 0) return;
  const double x = scroller->contentOffset().x;
  const long first = static_cast<long>(std::floor(x / pageWidth_));
  // Takes every page the visible span touches, plus one on each side. With width 375 and offset
  // 500, pages 1..2 are visible and 0..3 are shown.
  const long last = static_cast<long>(std::ceil((x + scroller->width()) / pageWidth_)) - 1;
  showPages(first - 1, last + 1);
}

void KpZGroupPager::resumeAt(int page) {
  // Only pages 1 to count−1 move the offset, measured in screen widths. 0 and any out-of-range
  // value reset to the first page.
  if (page > 0 && page < static_cast<int>(pageCount())) {
    currentPage = page;
    scrollView->setContentOffset(CGPointMake(page * UIScreen::mainScreen().bounds().size.width, 0));
  } else {
    currentPage = 0;
    if (scrollView) scrollView->setContentOffset(CGPointMake(0, 0));
  }
  // This only detaches far pages; it does not attach the new neighbours itself.
  keepOnlyNearPages();
  if (onTitles && pageCount() > 0) onTitles(currentPage);
}

std::string KpZGroupPager::groupTitle(long long stemType, long n) {
  const char* kind = "";
  // Unknown stem types give no kind, e.g. `groupTitle(99, 3)` returns "3.".
  switch (stemType) {
    case 5: kind = "听力题"; break;
    case 7: kind = "阅读理解"; break;
    case 13: kind = "完形填空"; break;
    case 17: kind = "语法填空"; break;
    case 19: kind = "任务型阅读"; break;
    case 21: kind = "阅读七选五"; break;
    default: break;
  }
  return std::to_string(n) + "." + kind;
}

void KpZGroupPager::changeViewController(const std::shared_ptr<UIGestureRecognizer>& g) {
  // The sound plays for every swipe, even one at either end that does not move.
  playEffect("ui_page");
  auto swipe = std::dynamic_pointer_cast<UISwipeGestureRecognizer>(g);
  if (!swipe) return;
  // A left swipe goes forward: from page 2 it targets 3.
  const int target = currentPage + (swipe->direction == UISwipeGestureRecognizerDirectionLeft ? 1 : -1);
  if (target < 0 || target >= static_cast<int>(pageCount())) return;
  slideToViewControllerAtIndex(target);
}

void KpZGroupPager::slideToViewControllerAtIndex(int target) {
  // The page slid to and the one after it in the same direction are ready before anything moves.
  showPages(std::min(currentPage, target) - 1, std::max(currentPage, target) + 1);
  auto oldPage = page(static_cast<std::size_t>(currentPage));
  auto newPage = page(static_cast<std::size_t>(target));
  const int old = currentPage;
  // The lambda calls itself through the `std::function` it is stored in, walking the whole subview
  // tree synchronously.
  std::function<void(const std::shared_ptr<UIView>&)> resetScrollers = [&](const std::shared_ptr<UIView>& v) {
    // Only scroll views tagged 99987 are put back at the top.
    if (v->tag() == 99987) {
      if (auto s = std::dynamic_pointer_cast<UIScrollView>(v)) s->setContentOffset(CGPointMake(0, 0));
    }
    for (const auto& sub : v->subviews()) resetScrollers(sub);
  };
  resetScrollers(newPage->view());
  // The new page starts at 80% scale and grows back in the last stage.
  newPage->view()->setTransform(CGAffineTransformMakeScale(0.8, 0.8));
  oldPage->viewWillDisappear(true);
  std::weak_ptr<KpZGroupPager> weak = weak_from_this();
  // Three stages on one timeline: 0–0.25 s the old page shrinks, 0.25–0.75 s the scroll view
  // moves, 0.75–1.0 s the new page grows. The completion blocks hold the pages and a weak pager,
  // since they run later.
  UIView::animateWithDuration(0.25, 0, 0, [&] { oldPage->view()->setTransform(CGAffineTransformMakeScale(0.8, 0.8)); },
                              [newPage](bool) { newPage->viewWillAppear(true); });
  UIView::animateWithDuration(
      0.5, 0.25, 0,
      [&] {
        scrollView->setContentOffset(CGPointMake(target * scrollView->width(), scrollView->contentOffset().y));
      },
      [weak, target, oldPage](bool) {
        auto self = weak.lock();
        // Titles are reported only once the scroll has reached the target.
        if (self && self->onTitles) self->onTitles(target);
        oldPage->viewDidDisappear(true);
      });
  UIView::animateWithDuration(0.25, 0.75, 0, [&] { newPage->view()->setTransform(CGAffineTransformIdentity); },
                              [weak, oldPage, newPage](bool) {
                                oldPage->view()->setTransform(CGAffineTransformIdentity);
                                newPage->viewDidAppear(true);
                                // Far pages are detached only after the last stage, so the old
                                // page stays in place throughout the slide.
                                if (auto self = weak.lock()) self->keepOnlyNearPages();
                              });
  if (onLeave) onLeave(old);
  // `currentPage` changes at once, not when the animation ends, so a swipe during the slide starts
  // from the target.
  currentPage = target;
}

// Keeping the returned player holds the latest effect; the previous one's reference is dropped.
void KpZGroupPager::playEffect(const std::string& name) { player = KpScreenSound::play(name); }

void KpZGroupPager::startPlaylist() {
  array = KpPlaylist::read("music2");
  startTrack();
}

void KpZGroupPager::startTrack() {
  if (audioPlayer) audioPlayer->stop();
  audioPlayer.reset();
  // `playlistIndex` must point to an int that outlives the pager. Playback position is written
  // there, outside the pager.
  int& index = *options_.playlistIndex;
  if (array.empty()) return;
  // An out-of-range index, e.g. 7 with 4 tracks, restarts at 0.
  if (index < 0 || index >= static_cast<int>(array.size())) index = 0;
  auto path = NSBundle::mainBundle().pathForResource(array[static_cast<std::size_t>(index)], "");
  // A missing track leaves no player, so no finish callback comes and the playlist stops here.
  if (!path) {
    NSLog("music track not found: " + array[static_cast<std::size_t>(index)]);
    return;
  }
  audioPlayer = AVAudioPlayer::initWithContentsOfURL(*path);
  if (!audioPlayer) return;
  audioPlayer->setVolume(0.5f);
  audioPlayer->setCurrentTime(0);
  // Being the delegate makes the end of the track call `audioPlayerDidFinishPlaying`, which keeps
  // the loop going.
  audioPlayer->delegate = shared_from_this();
  audioPlayer->play();
}

void KpZGroupPager::playTrack() {
  if (audioPlayer) audioPlayer->play();
}

void KpZGroupPager::stopTrack() {
  if (audioPlayer && audioPlayer->isPlaying()) audioPlayer->stop();
}

void KpZGroupPager::audioPlayerDidFinishPlaying(AVAudioPlayer&, bool) {
  int& index = *options_.playlistIndex;
  // Advances and wraps: with 4 tracks, index 3 goes back to 0.
  index = index < static_cast<int>(array.size()) - 1 ? index + 1 : 0;
  startTrack();
}
