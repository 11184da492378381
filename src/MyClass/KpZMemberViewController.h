#pragma once
// The classmates of the pupil's class, titled with the class name; each row's challenge button
// remembers the classmate ("StudentId") and opens the class's textbook to pick a task.
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "network/KpRequestOwner.h"
#include "uikit/UITableViewDataSource.h"
#include "uikit/UITableViewDelegate.h"
#include "uikit/UIViewController.h"

class AVAudioPlayer;
class UIImage;
class UILabel;
class UITableView;

class KpZMemberViewController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
 public:
  OBJECT_CLASS(KpZMemberViewController)

  std::string classId;
  std::string clsName;
  std::vector<Value> dataArray;
  std::shared_ptr<UITableView> tableView;
  std::shared_ptr<AVAudioPlayer> player;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void loadDataWithChallenge();
  void doBack();
  static std::shared_ptr<UIImage> scaleToSize(const std::shared_ptr<UIImage>& image, CGSize size);

  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tv, long section) override;
  double tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tv, const NSIndexPath& ip) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tv,
                                                                   const NSIndexPath& ip) override;

 private:
  void challenge(const std::string& studentId);
  // The class name in the bar, on two lines where one does not hold it.
  std::shared_ptr<UILabel> titleLabel_;
  KpRequestOwner requests_;
};
