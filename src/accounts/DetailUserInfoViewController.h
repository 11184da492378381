#pragma once
// Account information ("完善信息"): avatar, name and user type in a header; nickname, mobile,
// city, energy and referrer rows. A tap on the nickname (and, for a pupil, the mobile) row opens
// the edit panel, whose change goes out through KpAccountEdits (one at a time, only the field
// changed, naming the version edited); the screen shows the record as each reply leaves it.
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "uikit/UITableView.h"
#include "uikit/UIViewController.h"

class AVAudioPlayer;
class UIButton;
class UIImageView;
class UILabel;
class UITextField;

// The edit panel's vertical centre offset from the view's centre (the nib's constraint).
struct DetailInputCenterConstraint {
  double constant = 0;
};

class DetailUserInfoViewController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
 public:
  static std::shared_ptr<DetailUserInfoViewController> initWithNibName(const std::string& nibName);
  ~DetailUserInfoViewController() override;
  OBJECT_CLASS(DetailUserInfoViewController)

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  double tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                           const NSIndexPath& indexPath) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                         const NSIndexPath& indexPath) override;

  void initData();
  void initNavigationBar();
  void goBack(const std::shared_ptr<UIButton>& sender);
  // Opens the edit panel with its caption ("修改昵称" or "修改手机号") and the current value.
  void showInput(const std::string& caption, const std::string& current);
  void commit(const std::shared_ptr<UIButton>& sender);
  void cancel(const std::shared_ptr<UIButton>& sender);
  void hidekeyboard();
  void keyboardwillshow(const Value& userInfo);
  void keyboardwillhide();
  // Sends the changed field (type 1: the nickname, 2: the mobile).
  void upLoadUserInfoWithDict(const Value& dict, int type);
  // Shows `record` in the header and the rows.
  void showRecord(const Value& record);

  Value datadict;
  std::shared_ptr<UIView> inputView;
  std::shared_ptr<UIView> maininput;
  std::shared_ptr<UILabel> inputname;
  std::shared_ptr<UITextField> input;
  std::shared_ptr<AVAudioPlayer> player;
  std::shared_ptr<UIImageView> usericon;
  std::shared_ptr<UILabel> username;
  std::shared_ptr<UILabel> usertype;
  DetailInputCenterConstraint inputcenter;
  std::shared_ptr<UITableView> maintable;

  static void registerNib();

 private:
  void applyInputCenter();
  std::string nibName_;
};
