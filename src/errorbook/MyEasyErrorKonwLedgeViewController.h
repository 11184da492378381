#pragma once
// "我的易错知识点": the knowledge points the pupil errs in, numbered, with their error rates (nib
// "MyEasyErrorKonwLedgeViewController": `maintable`). Asked at each appearance while the list is
// empty; a point opens its hub.
#include <memory>
#include <string>
#include <vector>

#include "exam/KpError.h"
#include "network/KpRequestOwner.h"
#include "uikit/UITableView.h"
#include "uikit/UIViewController.h"

class AVAudioPlayer;
class UIButton;

class MyEasyErrorKonwLedgeViewController : public UIViewController,
                                           public UITableViewDataSource,
                                           public UITableViewDelegate {
 public:
  OBJECT_CLASS(MyEasyErrorKonwLedgeViewController)
  static std::shared_ptr<MyEasyErrorKonwLedgeViewController> initWithNibName(const std::string& nibName);
  static void registerNib();

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void goBack(const std::shared_ptr<UIButton>& sender);

  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  double tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                           const NSIndexPath& indexPath) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                         const NSIndexPath& indexPath) override;

  // A rate as the row shows it: its integer reading and "%" ("12%" for 12.5, "0%" for none).
  static std::string percentText(const Value& rate);

  std::vector<KpEasyError> dataarray;
  std::shared_ptr<UITableView> maintable;
  std::shared_ptr<AVAudioPlayer> player;

 private:
  KpRequestOwner requests_;
};
