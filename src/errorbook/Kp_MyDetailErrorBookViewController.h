#pragma once
// "我的错题集": the wrong questions of one day (nib "Kp_MyDetailErrorBookViewController": the
// day's `time` label over `maintable`), one section per question with rows as high as their
// text needs. Asked at each appearance until a reply has come; a question opens the
// wrong-question browser on it.
#include <memory>
#include <string>
#include <vector>

#include "exam/KpError.h"
#include "network/KpRequestOwner.h"
#include "uikit/UITableView.h"
#include "uikit/UIViewController.h"

class AVAudioPlayer;
class UIButton;
class UILabel;

class Kp_MyDetailErrorBookViewController : public UIViewController,
                                           public UITableViewDataSource,
                                           public UITableViewDelegate {
 public:
  OBJECT_CLASS(Kp_MyDetailErrorBookViewController)
  static std::shared_ptr<Kp_MyDetailErrorBookViewController> initWithNibName(const std::string& nibName);
  static void registerNib();

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void goBack(const std::shared_ptr<UIButton>& sender);

  long numberOfSectionsInTableView(const std::shared_ptr<UITableView>& tableView) override;
  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  double tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                           const NSIndexPath& indexPath) override;
  double tableView_heightForFooterInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  std::shared_ptr<UIView> tableView_viewForFooterInSection(const std::shared_ptr<UITableView>& tableView,
                                                           long section) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                         const NSIndexPath& indexPath) override;

  // The height a question's row needs: its text in font 12 within the screen width - 185 (at
  // most 1000), + 10, never under 40.
  static double rowHeightForText(const std::string& text);

  std::string errorDateTime;
  std::vector<ErrorTitle> errortitlearray;
  bool requestState = false;
  std::shared_ptr<UITableView> maintable;
  std::shared_ptr<UILabel> time;
  std::shared_ptr<AVAudioPlayer> player;

 private:
  KpRequestOwner requests_;
  // Row heights by question, each measured once per list when first asked for (-1: not yet).
  std::vector<double> heights_;
};
