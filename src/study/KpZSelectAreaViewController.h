#pragma once
#include "foundation/ObjectClass.h"
// The region choice, presented modally: walks the region tree one level at a time (at most
// three), going down on a region with children and back with the back button; a row's confirm
// button (or a tap on a region without children) stores `regionCode` and `adressName`, closes
// the screen and posts "adressNetwork". Its layout comes from the nib of its own name.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "network/KpRequestOwner.h"
#include "study/KpZAdress.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewDataSource.h"
#include "uikit/UITableViewDelegate.h"
#include "uikit/UIViewController.h"

class UIButton;

class KpZSelectAreaViewController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
 public:
  OBJECT_CLASS(KpZSelectAreaViewController)
  static std::shared_ptr<KpZSelectAreaViewController> make() { return std::make_shared<KpZSelectAreaViewController>(); }
  static void registerNib();
  void loadView() override;
  void viewDidLoad() override;

  void netWorkWithType(const std::string& level, const std::string& regionId);
  void enterButtonClick(const std::shared_ptr<UIButton>& sender);
  void areaLeftButtonClick();

  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  double tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath&) override { return 44; }
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                         const NSIndexPath& indexPath) override;

  std::weak_ptr<UITableView> tableView;
  std::vector<KpZAdress> regionArray;
  int type = 0;
  std::vector<std::vector<KpZAdress>> lastRegionArray;

 private:
  void confirm(long row);
  bool loading() const { return requests_.onItsWay("level"); }
  KpRequestOwner requests_;
};
