#pragma once
// The pupils of one of the teacher's classes (scene "KpMemberPage" of "MyClass"), titled with the
// class name (a long one takes the bar's second line). A swipe on a row offers "移除", which
// removes the pupil after a question. A list the server refuses or does not send is emptied, so
// no row stands for a pupil the class may no longer have.
#include <memory>
#include <string>
#include <vector>

#include "MyClass/KpClassMember.h"
#include "network/KpRequestOwner.h"
#include "uikit/UITableViewDataSource.h"
#include "uikit/UITableViewDelegate.h"
#include "uikit/UIViewController.h"

class UILabel;
class UITableView;

class KpMemberPage : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
 public:
  OBJECT_CLASS(KpMemberPage)

  std::weak_ptr<UITableView> tableView;
  std::string clsId;
  std::string classNameText;  // "className", the title
  std::vector<KpClassMember> allMemberArry;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void doBack();

  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tv, long section) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tv,
                                                                   const NSIndexPath& ip) override;
  double tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tv, const NSIndexPath& ip) override;
  bool tableView_canEditRowAtIndexPath(const std::shared_ptr<UITableView>& tv, const NSIndexPath& ip) override;
  void tableView_commitEditingStyle(const std::shared_ptr<UITableView>& tv, UITableViewCellEditingStyle style,
                                    const NSIndexPath& ip) override;
  std::string tableView_titleForDeleteConfirmationButtonForRowAtIndexPath(const std::shared_ptr<UITableView>& tv,
                                                                          const NSIndexPath& ip) override;

 private:
  void remove(const std::string& studentId);
  // Asks for the class's pupils; the rows are replaced by the latest reply.
  void loadMembers();
  // Shows the whole list again with `message`, empty: what the rows held may be gone.
  void dropMembers(const std::string& message);
  KpRequestOwner requests_;
  std::shared_ptr<UILabel> titleLabel_;
};
