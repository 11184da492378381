#pragma once
#include "foundation/ObjectClass.h"
// My textbooks ("我的教材列表"): a panel over the whole navigation stack listing the pupil's
// textbooks. In edit mode rows can be dragged into a new order (each move is saved at once) and
// own textbooks deleted (a failed or refused delete reads the list again); "添加" opens the
// textbook choice. A tap beside the panel closes it and posts "load", on which the study plan
// reloads: at once, or when the last write of the panel still on its way has ended.
// A list read that crosses a write may show the list from before it: it is dropped, and the
// list read again when no write is on its way.
#include <functional>
#include <memory>
#include <vector>

#include "network/KpRequestOwner.h"
#include "study/KpZMyBook.h"
#include "uikit/UIAlertView.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewDataSource.h"
#include "uikit/UITableViewDelegate.h"
#include "uikit/UIViewController.h"

class KpZChooseJiaoCaiViewController;
class UIButton;

class KpZJiaoCaiLieBiaoController : public UIViewController,
                                    public UITableViewDataSource,
                                    public UITableViewDelegate,
                                    public UIAlertViewDelegate {
 public:
  OBJECT_CLASS(KpZJiaoCaiLieBiaoController)
  ~KpZJiaoCaiLieBiaoController() override;
  void viewDidLoad() override;

  void creatView();
  void tongzhi();
  // Reads the list again; `then(true)` once the server's list shows, `then(false)` when it could
  // not be read (the failure already said so) or a newer read took its place.
  void tongzhi(std::function<void(bool)> then);
  // After a delete that was refused or got no reply: the list as the server holds it, and the
  // failure shown only when the book is still there.
  void afterLostDelete(const std::string& itemId, const std::string& failure);
  void viewClick();
  void jiaoCiaLieBiaoButtonClick(const std::shared_ptr<UIButton>& sender);
  void deleteItem(const std::shared_ptr<UIButton>& sender);
  void alertView_clickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) override;
  void chooseAdressView() {}

  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  double tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath&) override { return 60; }
  UITableViewCellEditingStyle tableView_editingStyleForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                      const NSIndexPath&) override {
    return UITableViewCellEditingStyle::None;
  }
  bool tableView_canMoveRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath&) override { return true; }
  bool tableView_shouldIndentWhileEditingRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                        const NSIndexPath&) override {
    return false;
  }
  void tableView_moveRowAtIndexPath(const std::shared_ptr<UITableView>& tableView, const NSIndexPath& from,
                                    const NSIndexPath& to) override;
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath&) override {}

  // "7_0|3_1|9_2": each book's item id with its position.
  static std::string sortField(const std::vector<KpZMyBook>& books);

  std::vector<KpZMyBook> bookArray;
  std::shared_ptr<UITableView> tableView;
  std::shared_ptr<UIButton> bianJIButton;
  int delIndex = 0;
  std::shared_ptr<KpZChooseJiaoCaiViewController> chooseJiaoCaiView;

  static constexpr int kNotEditing = 10;
  static constexpr int kEditing = 200;

 private:
  // What closing the panel owes the plan home while a write is on its way: the "load" it posts
  // once every write's blocks are done with (the panel itself may be gone by then).
  struct OwedLoad {
    bool owed = false;
    ~OwedLoad();
  };
  // A write of the list starts: a list read on its way is dropped (it may predate the write).
  KpRequestTicket startWrite(const std::string& purpose);
  std::shared_ptr<OwedLoad> owedLoad();
  bool writing() const;
  // A write ended: the list read owed to it, if any, goes out now.
  void writeEnded();
  // The delete's reply came (or none will): the rows answer again.
  void deleteEnded();

  KpRequestOwner requests_;
  std::weak_ptr<OwedLoad> owedLoad_;
  // A list read was dropped or held back by a write on its way: it is owed when the writes end.
  bool relistAfterWrites_ = false;
};
