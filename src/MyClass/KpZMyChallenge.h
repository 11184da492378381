#pragma once
// "我的挑战": the challenges the pupil issued (upper section) and those issued to the pupil
// (lower section) in one class, each decided one marked won, lost or drawn. An open received
// challenge opens its test; the received list is asked for only after the issued list answered,
// on every appearance. A list the server refuses or does not send is emptied with the reason, so
// no row offers a challenge the pupil may no longer answer.
#include <memory>
#include <string>
#include <vector>

#include "MyClass/KpZChallengeModel.h"
#include "network/KpRequestOwner.h"
#include "uikit/UITableViewDataSource.h"
#include "uikit/UITableViewDelegate.h"
#include "uikit/UIViewController.h"

class AVAudioPlayer;
class UIImage;
class UIImageView;
class UIScrollView;
class UITableView;

class KpZMyChallenge : public UIViewController, public UITableViewDelegate, public UITableViewDataSource {
 public:
  OBJECT_CLASS(KpZMyChallenge)

  std::string classId;
  std::vector<KpZChallengeModel> dataArray;
  std::vector<KpZChallengeModel> challengedArry;
  std::shared_ptr<UIView> mainView;
  std::shared_ptr<UIScrollView> scrollView;
  std::shared_ptr<UIView> myView;
  std::shared_ptr<UITableView> tableView;
  std::shared_ptr<UIView> getView;
  std::shared_ptr<UITableView> tableView2;
  std::shared_ptr<AVAudioPlayer> player;

  void loadView() override;
  void viewWillLayoutSubviews() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void loadDataWithChallenge();
  void loadDataWithGetChallenged();
  void doBack();
  static std::shared_ptr<UIImage> scaleToSize(const std::shared_ptr<UIImage>& image, CGSize size);
  // The result stamp of a challenge: "" while open, else by the caller's score less the other's.
  static std::string resultImageName(const KpZChallengeModel& challenge);

  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tv, long section) override;
  double tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tv, const NSIndexPath& ip) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tv,
                                                                   const NSIndexPath& ip) override;
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tv, const NSIndexPath& ip) override;
 private:
  void layoutSections();
  std::shared_ptr<UIImageView> background_;
  bool receivedMovedUp_ = false;  // no issued challenges: the received ones take their place
  void clearIssued();
  void clearReceived();
  KpRequestOwner requests_;
};
