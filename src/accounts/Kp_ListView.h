#pragma once
// A pop-up list of named items over a dimming cover on the last window; choosing a row hands
// the item to the block and closes the list, a tap on the cover closes it without a choice.
#include <functional>
#include <memory>
#include <vector>

#include "foundation/Value.h"
#include "uikit/UITableView.h"

class UIButton;

class Kp_ListView : public UITableView, public UITableViewDataSource, public UITableViewDelegate {
 public:
  using SelectBlock = std::function<void(const Value& item)>;
  using UITableView::UITableView;
  // initwithListArray:andselectBlock: — a non-array list counts as empty.
  static std::shared_ptr<Kp_ListView> initwithListArray(const Value& listArray, SelectBlock block);
  OBJECT_CLASS(Kp_ListView)

  void show();
  void dismiss();
  void animatedIn();
  void animatedOut();

  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                         const NSIndexPath& indexPath) override;

  std::shared_ptr<UIButton> cover() const { return _cover; }

 private:
  std::shared_ptr<UIButton> _cover;
  std::vector<Value> _listArray;
  SelectBlock _block;
};
