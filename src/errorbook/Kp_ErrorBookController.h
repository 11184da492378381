#pragma once
// "我的错题库": the days on which the pupil answered wrongly, with the number of wrong questions
// of each, on a card over the background ("/Examination/ShowErrorSet", asked once per screen).
// A day opens its questions. Built in code.
#include <memory>
#include <vector>

#include "exam/KpError.h"
#include "network/KpRequestOwner.h"
#include "uikit/UITableView.h"
#include "uikit/UIViewController.h"

class AVAudioPlayer;
class UIButton;

class Kp_ErrorBookController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
 public:
  OBJECT_CLASS(Kp_ErrorBookController)

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void goBack(const std::shared_ptr<UIButton>& sender);

  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                         const NSIndexPath& indexPath) override;

  std::vector<KpError> errorArray;
  std::shared_ptr<UITableView> table;
  std::shared_ptr<AVAudioPlayer> player;

 private:
  void requestDays();
  KpRequestOwner requests_;
};
