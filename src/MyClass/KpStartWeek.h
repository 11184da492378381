#pragma once
// The start-week screen ("设置起始周") of a class the teacher has just made: the textbook (from
// the textbook screen), the learning mode ("1" after each textbook choice; the mode button stays
// hidden) and one week of the book's plan, confirmed and saved for the class. A refused save
// keeps the screen with its choices and the server's message.
#include <memory>
#include <string>
#include <vector>

#include "MyClass/KpMaterialsSelection.h"
#include "network/KpRequestOwner.h"
#include "textbooks/KpZSelectionModelController.h"
#include "uikit/UIAlertView.h"
#include "uikit/UITableViewDataSource.h"
#include "uikit/UITableViewDelegate.h"
#include "uikit/UIViewController.h"

class UIBarButtonItem;
class UIButton;
class UIImageView;
class UILabel;
class UITableView;

class KpStartWeek : public UIViewController,
                    public KpMaterialsSelectionDelegate,
                    public KpZSelectionModelControllerDelegate,
                    public UITableViewDataSource,
                    public UITableViewDelegate,
                    public UIAlertViewDelegate {
 public:
  OBJECT_CLASS(KpStartWeek)

  std::string clssId;
  std::string bookId;
  std::string countModle;
  // The chosen week's WeekIndex as it came, and its WeekIndexName; null / "" until chosen.
  Value weekId;
  std::string weekIndexName;
  std::vector<Value> _bookArry;
  std::vector<Value> _listkArry;
  std::vector<std::weak_ptr<UIButton>> _btnArray;
  std::shared_ptr<UITableView> tableView;
  std::shared_ptr<UIImageView> imgView2;
  std::shared_ptr<UILabel> lbl1;
  std::shared_ptr<UILabel> lbl2;
  std::shared_ptr<UIButton> modleBtn;
  std::shared_ptr<UIBarButtonItem> okItem;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void sendJiaoCaiName(const std::string& name, const std::string& bookId) override;
  void sendModleIndex(const std::string& mode) override;
  void clickJiaoCai();
  void clickModle();
  void clickOkChoose();
  void doBack();
  void alertView_clickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) override;

  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tv, long section) override;
  double tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tv, const NSIndexPath& ip) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tv,
                                                                   const NSIndexPath& ip) override;
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tv, const NSIndexPath& ip) override;

  // The task lines of a week: "1.  <part><name>" joined by "\n".
  static std::string taskLines(const Value& tasks);
  // The height of task lines in the week row's content label.
  static double contentHeight(const std::string& lines);

 private:
  CGRect pictureFrame() const;
  void selectWeek(std::size_t row);
  void planArrived(const Value& reply);
  KpRequestOwner requests_;
};
