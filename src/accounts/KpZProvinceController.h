#pragma once
// A one-level province list laid over another screen: choosing a province writes its name onto
// the given region button and hides the list.
#include <memory>
#include <vector>

#include "accounts/KpZProvince.h"
#include "uikit/UITableView.h"
#include "uikit/UIViewController.h"

class Kp_Button;

class KpZProvinceController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
 public:
  OBJECT_CLASS(KpZProvinceController)
  void viewDidLoad() override;

  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                         const NSIndexPath& indexPath) override;
  void viewClick();

  std::vector<KpZProvince> provinceArray;
  std::shared_ptr<Kp_Button> button;
  std::shared_ptr<UITableView> tableView() const { return _tableView; }

 private:
  std::shared_ptr<UITableView> _tableView;
};
