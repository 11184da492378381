#pragma once
// The frame a test is played or browsed in, one question group per page: the title bar (counter,
// back button, optional submit button "确定"), the hanging board with its coin and the group
// title, the optional clock panel, the pager whose pages change only by swipes (a three-stage
// slide that hands the pages their appearance calls itself), the effect sounds and the
// background playlist "music2" with a process-wide track index and its own pair of pause/resume
// notifications. The screen that owns it builds the page contents and handles the buttons.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "media/AVAudioPlayer.h"
#include "quartz/CGGeometry.h"
#include "uikit/UIScrollViewDelegate.h"

class UIButton;
class UIImageView;
class UILabel;
class UIScrollView;
class UIView;
class UIViewController;
class UIGestureRecognizer;

class KpZGroupPager : public std::enable_shared_from_this<KpZGroupPager>,
                      public AVAudioPlayerDelegate,
                      public UIScrollViewDelegate {
 public:
  struct Options {
    // The process-wide playlist position this screen kind continues from.
    int* playlistIndex = nullptr;
    // The notifications that resume and pause this screen's playlist.
    std::string playNotification;
    std::string stopNotification;
    bool submitButton = true;
    double counterFontSize = 13;
  };
  explicit KpZGroupPager(Options options);
  ~KpZGroupPager() override;

  // ---- Title bar and board (added to `view`).
  void buildTitleBar(const std::shared_ptr<UIView>& view, std::function<void()> back, std::function<void()> submit);
  void buildBoard(const std::shared_ptr<UIView>& view, bool withClock);
  std::shared_ptr<UILabel> topLabel, tiMuLabel, timerLabel;
  std::shared_ptr<UIButton> backButton, titleRightButton;
  std::shared_ptr<UIImageView> diaoView, energyImageView;
  std::shared_ptr<UIView> redView, titleView;

  // ---- Pager. `content(i)` builds page i's content; the pager sits at `top` down to the bottom.
  // A page is built when it comes near the screen (the page shown and one on either side, also
  // wherever the pager's offset is moved to), then kept with whatever was done on it; only the
  // pages near the one shown stay in the pager's view tree. `onPageBuilt` hears of each page
  // as it is built. The pager opens on `currentPage` when that is a page, else on the first.
  void buildPager(const std::shared_ptr<UIView>& view, double top, std::size_t pages,
                  const std::function<std::shared_ptr<UIView>(std::size_t)>& content);
  std::function<void(std::size_t index, const std::shared_ptr<UIViewController>& page)> onPageBuilt;
  // Swipe recognisers that turn the page, for views inside a page.
  void addSwipes(const std::shared_ptr<UIView>& view);
  std::shared_ptr<UIScrollView> scrollView;
  // One entry a page; null for a page not built yet.
  std::vector<std::shared_ptr<UIViewController>> viewControllers;
  int currentPage = 0;
  std::size_t pageCount() const { return viewControllers.size(); }
  // Page i, built now when it was not yet; null past the last page.
  std::shared_ptr<UIViewController> page(std::size_t i);
  bool isBuilt(std::size_t i) const { return i < viewControllers.size() && viewControllers[i]; }
  // Opens on `page` when it is a page other than the first; otherwise on the first.
  void resumeAt(int page);
  void scrollViewDidScroll(const std::shared_ptr<UIScrollView>& scrollView) override;
  // A swipe: "ui_page", then one page on unless the edge is reached.
  void changeViewController(const std::shared_ptr<UIGestureRecognizer>& swipe);
  void slideToViewControllerAtIndex(int target);
  // Called with the page as the title is to change, and with the page being left.
  std::function<void(int page)> onTitles;
  std::function<void(int oldPage)> onLeave;
  // The group title of page number n (1-based) for a stem type.
  static std::string groupTitle(long long stemType, long n);

  // ---- Sounds.
  void playEffect(const std::string& name);
  std::shared_ptr<AVAudioPlayer> player;
  // The playlist: loads "music2" and plays from the shared index.
  void startPlaylist();
  void playTrack();   // resumes the current track
  void stopTrack();   // stops it when it plays
  void audioPlayerDidFinishPlaying(AVAudioPlayer& player, bool successfully) override;
  std::shared_ptr<AVAudioPlayer> audioPlayer;
  std::vector<std::string> array;

 private:
  void startTrack();
  // Builds the pages from `first` to `last` (clamped) and puts them in the pager's view.
  void showPages(long first, long last);
  // Takes out of the pager's view the pages more than one away from the current one.
  void keepOnlyNearPages();
  Options options_;
  std::function<std::shared_ptr<UIView>(std::size_t)> content_;
  double pageWidth_ = 0, pageHeight_ = 0;
  // The pages in the pager's view.
  std::set<std::size_t> attached_;
};
