/*
 * Runs the "my textbooks" panel: a table over bookArray, filled by tongzhi under the request
 * purpose "list". Deletes and drags are writes under "delete" and "sort". startWrite drops a
 * pending read, writing() tells whether any write is pending, and relistAfterWrites_ records that
 * a read is owed, which writeEnded sends once no write remains. Each write's reply blocks hold a
 * shared OwedLoad. viewClick either posts "load" at once or marks that object, so its destructor
 * posts "load" after the last such block is released.
 */
#include "study/KpZJiaoCaiLieBiaoController.h"

#include <algorithm>
#include <utility>

#include "classify/KpFitText.h"
#include "classify/ProgressHUD_Toast.h"
#include "foundation/Log.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSRunLoop.h"
#include "network/KpNetwork.h"
#include "study/KpZChooseJiaoCaiViewController.h"
#include "study/KpZMyBookListCell.h"
#include "circleloading/CircleLoadingView.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"
#include "uikit/UITapGestureRecognizer.h"
#include "network/KpReply.h"

// Drops the observer that viewDidLoad registered for "netWork".
KpZJiaoCaiLieBiaoController::~KpZJiaoCaiLieBiaoController() { NSNotificationCenter::defaultCenter().removeObserver(this); }

// The nib is registered before the table exists so row dequeues can find "cell". The dimmed
// full-view layer behind the panel closes the panel on tap through viewClick.
void KpZJiaoCaiLieBiaoController::viewDidLoad() {
  UIViewController::viewDidLoad();
  KpZMyBookListCell::registerNib();
  auto v = view();
  auto self = this->self();
  v->setBackgroundColor(UIColor::clearColor());
  auto dim = UIView::create(v->bounds());
  dim->setBackgroundColor(UIColor::blackColor());
  dim->setAlpha(0.5);
  dim->addGestureRecognizer(UITapGestureRecognizer::initWithTarget(self, &KpZJiaoCaiLieBiaoController::viewClick));
  v->addSubview(dim);
  creatView();
  tongzhi();
  std::weak_ptr<KpZJiaoCaiLieBiaoController> weak = self;
  // Each "netWork" post re-reads the list; tongzhi holds the read back while a write is pending.
  NSNotificationCenter::defaultCenter().addObserver(std::weak_ptr<const void>(self), "netWork",
                                                    [weak](const NSNotification&) {
                                                      if (auto s = weak.lock()) s->tongzhi();
                                                    });
}

// The panel is inset 30 on each side and 100 at top and bottom: 315×467 on a 375×667 screen.
void KpZJiaoCaiLieBiaoController::creatView() {
  const CGSize s = UIScreen::mainScreen().bounds().size;
  auto panel = UIView::create(CGRectMake(30, 100, s.width - 60, s.height - 200));
  const double w = panel->frame().size.width, h = panel->frame().size.height;
  auto frameImage = UIImageView::create(CGRectMake(0, 0, w, h));
  frameImage->setImage(UIImage::imageNamed("kuang"));
  panel->addSubview(frameImage);
  auto title = UILabel::create(CGRectMake(0, 10, w, 30));
  title->setText("我的教材列表");
  title->setTextAlignment(NSTextAlignment::Center);
  panel->addSubview(title);

  auto self = this->self();
  // The helper captures panel and self by reference, so it is only valid inside creatView.
  auto button = [&](CGRect frame, int tag, const char* text) {
    auto b = UIButton::buttonWithType(UIButtonType::Custom);
    b->setFrame(frame);
    b->setTag(tag);
    b->setTitle(text, UIControlStateNormal);
    b->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
    b->setBackgroundImage(UIImage::imageNamed("button1"), UIControlStateNormal);
    b->setBackgroundImage(UIImage::imageNamed("button2"), UIControlStateHighlighted);
    b->addTarget(self, &KpZJiaoCaiLieBiaoController::jiaoCiaLieBiaoButtonClick, UIControlEventTouchUpInside);
    panel->addSubview(b);
    return b;
  };
  // The edit button's tag holds the edit state, kNotEditing or kEditing, which cellForRow and
  // deleteItem read. The add button's tag 20 is never read; any sender other than bianJIButton
  // opens the chooser.
  bianJIButton = button(CGRectMake(30, 50, 80, 30), kNotEditing, "编辑");
  button(CGRectMake(w - 110, 50, 80, 30), 20, "添加");
  auto line = UIView::create(CGRectMake(10, 100, w - 20, 1));
  line->setBackgroundColor(UIColor::blackColor());
  line->setAlpha(0.8);
  panel->addSubview(line);

  // The table starts below the rule at y 100 and stops 20 above the panel's bottom: 335 high for a
  // 467 panel.
  tableView = UITableView::create(CGRectMake(20, 112, w - 40, h - 132), UITableViewStyle::Plain);
  tableView->setBackgroundColor(UIColor::clearColor());
  tableView->separatorColor = UIColor::clearColor();
  tableView->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
  tableView->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
  panel->addSubview(tableView);
  view()->addSubview(panel);
}

void KpZJiaoCaiLieBiaoController::tongzhi() { tongzhi(nullptr); }

void KpZJiaoCaiLieBiaoController::tongzhi(std::function<void(bool)> then) {
  // While a delete or sort is pending, the read is deferred, not sent. The owed flag makes
  // writeEnded send it later, and `then(false)` reports that nothing loaded now.
  if (writing()) {
    relistAfterWrites_ = true;
    if (then) then(false);
    return;
  }
  CircleLoadingView::showInView(view(), "", true);
  std::weak_ptr<KpZJiaoCaiLieBiaoController> weak = self();
  auto ticket = requests_.start("list");
  KpNetwork::GETWithURL(
      "/TextBook/MyTextBookList", Value::object(),
      ticket.guard([weak, then](const Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        CircleLoadingView::hideInView(self->view(), true);
        if (!KpReply::succeeded(reply)) {
          // On a refused reply the old rows stay as they were.
          ProgressHUD_Toast::showError("没有教材");
          if (then) then(false);
          return;
        }
        // The list is swapped only now, so rows never outlive the books they show.
        std::vector<KpZMyBook> books;
        const Value& data = valueFor(reply, "data");
        if (data.is_array()) {
          for (const auto& b : data) books.push_back(KpZMyBook::initWithDictionary(b));
        }
        self->bookArray = std::move(books);
        self->tableView->reloadData();
        self->chooseAdressView();
        if (then) then(true);
      }),
      ticket.guard([weak, then](const Value&, const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        CircleLoadingView::hideInView(self->view(), true);
        ProgressHUD_Toast::showError("请求失败");
        if (then) then(false);
      }));
}

// Each write's reply blocks capture this object, so it is destroyed only when the last of them is
// released. It posts "load" only if viewClick set owed.
KpZJiaoCaiLieBiaoController::OwedLoad::~OwedLoad() {
  if (!owed) return;
  // Blocks are let go on the main queue as a rule; posting from it holds whatever thread let go.
  dispatch_async_main([] { NSNotificationCenter::defaultCenter().postNotificationName("load"); });
}

// While any write still holds the object, later writes share it. A new object is made only after
// all earlier holders have let go.
std::shared_ptr<KpZJiaoCaiLieBiaoController::OwedLoad> KpZJiaoCaiLieBiaoController::owedLoad() {
  auto owed = owedLoad_.lock();
  if (!owed) {
    owed = std::make_shared<OwedLoad>();
    owedLoad_ = owed;
  }
  return owed;
}

// Only deletes and sorts count as writes; a pending list read does not.
bool KpZJiaoCaiLieBiaoController::writing() const {
  return requests_.onItsWay("delete") || requests_.onItsWay("sort");
}

KpRequestTicket KpZJiaoCaiLieBiaoController::startWrite(const std::string& purpose) {
  if (requests_.onItsWay("list")) {
    requests_.drop("list");
    relistAfterWrites_ = true;
    // The dropped read will not hide the loading view it showed, so it is hidden here.
    CircleLoadingView::hideInView(view(), true);
  }
  return requests_.start(purpose);
}

void KpZJiaoCaiLieBiaoController::writeEnded() {
  // Waits for the last pending write. The flag is cleared before tongzhi, which would set it again
  // only if a write were still pending.
  if (writing() || !relistAfterWrites_) return;
  relistAfterWrites_ = false;
  tongzhi();
}

long KpZJiaoCaiLieBiaoController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  return static_cast<long>(bookArray.size());
}

std::shared_ptr<UITableViewCell> KpZJiaoCaiLieBiaoController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& table, const NSIndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<KpZMyBookListCell>(table->dequeueReusableCellWithIdentifier("cell"));
  if (!cell) {
    auto views = UINib::loadNibNamed("KpZMyBookListCell");
    if (!views.empty()) cell = std::dynamic_pointer_cast<KpZMyBookListCell>(views.front());
  }
  // A blank plain cell when neither a reused cell nor the nib yields a KpZMyBookListCell.
  if (!cell) return UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "cell");
  cell->selectionStyle = UITableViewCellSelectionStyle::None;
  cell->setBackgroundColor(UIColor::clearColor());
  const long row = indexPath.row();
  if (row >= static_cast<long>(bookArray.size())) return cell;
  const KpZMyBook& book = bookArray[row];
  // Delete controls show only in edit mode and only for books of type 2.
  const bool hidden = bianJIButton->tag() == kNotEditing || book.type != 2;
  if (auto name = cell->nameLabel.lock()) {
    name->setFont(UIFont::systemFontOfSize(13));
    name->setText(book.textBookName.value_or("") + " " + book.className.value_or(""));
    // The name takes the row up to the delete button, or to the grip or the row's end while
    // the button is hidden.
    const auto mark = cell->errorImageView.lock();
    const double rowWidth = cell->contentView()->width();
    // For example, with a 275-wide row and the name at x 10 outside edit mode, end is 275 and the
    // name gets 255.
    const double end = !hidden && mark ? mark->x()
                       : bianJIButton->tag() == kNotEditing ? rowWidth
                                                            : rowWidth - UITableViewCell::kReorderControlWidth;
    name->setWidth(end - 2 * name->x());
    KpFitText::shrink(*name, 9);
  }
  if (auto mark = cell->errorImageView.lock()) mark->setHidden(hidden);
  cell->deleteButton->setHidden(hidden);
  cell->deleteButton->addTarget(self(), &KpZJiaoCaiLieBiaoController::deleteItem,
                                UIControlEventTouchUpInside);
  // The row is offset by 10000 in the tag; deleteItem subtracts it back.
  cell->deleteButton->setTag(10000 + static_cast<int>(row));
  return cell;
}

void KpZJiaoCaiLieBiaoController::jiaoCiaLieBiaoButtonClick(const std::shared_ptr<UIButton>& sender) {
  // Any button other than the edit button opens the chooser as a child whose view covers this
  // panel.
  if (sender != bianJIButton) {
    chooseJiaoCaiView = std::make_shared<KpZChooseJiaoCaiViewController>();
    addChildViewController(chooseJiaoCaiView);
    view()->addSubview(chooseJiaoCaiView->view());
    chooseJiaoCaiView->didMoveToParentViewController(sharedAs<UIViewController>());
    return;
  }
  // `editing` is true when entering edit mode. The title becomes "保存" while editing, and the
  // reload lets every row re-evaluate its hidden delete controls.
  const bool editing = bianJIButton->tag() == kNotEditing;
  bianJIButton->setTag(editing ? kEditing : kNotEditing);
  bianJIButton->setTitle(editing ? "保存" : "编辑", UIControlStateNormal);
  bianJIButton->setBackgroundImage(UIImage::imageNamed(editing ? "button2" : "button1"), UIControlStateNormal);
  tableView->setEditing(editing, true);
  tableView->reloadData();
}

void KpZJiaoCaiLieBiaoController::deleteItem(const std::shared_ptr<UIButton>& sender) {
  if (!sender) return;
  // The tag's row is a fallback. It is replaced by the row the visible cell now sits at, which a
  // drag may have changed.
  delIndex = sender->tag() - 10000;
  // Rows may have moved since the tag was given: the cell's current row counts.
  for (const auto& c : tableView->visibleCells()) {
    auto cell = std::dynamic_pointer_cast<KpZMyBookListCell>(c);
    if (cell && cell->deleteButton == sender) {
      if (auto ip = tableView->indexPathForCell(cell)) delIndex = static_cast<int>(ip->row());
    }
  }
  // Outside edit mode, or while a delete is pending, the tap is ignored. The alert's "取消" is
  // button 0 and "确定" is button 1.
  if (bianJIButton->tag() == kNotEditing || requests_.onItsWay("delete")) return;
  UIAlertView::initWithTitle("提示", "您确定要删除这本教材吗？",
                             std::static_pointer_cast<UIAlertViewDelegate>(self()), "取消",
                             {"确定"})
      ->show();
}

void KpZJiaoCaiLieBiaoController::alertView_clickedButtonAtIndex(UIAlertView&, long buttonIndex) {
  // Bounds are checked again because the list may have been re-read while the alert was open.
  if (buttonIndex != 1 || requests_.onItsWay("delete") || delIndex < 0 ||
      delIndex >= static_cast<int>(bookArray.size())) {
    return;
  }
  // The id, not the index, travels with the request, so the reply matches the book even if rows
  // moved meanwhile.
  const std::string itemId = bookArray[delIndex].textBookItemId.value_or("");
  CircleLoadingView::showInView(view(), "", true);
  // The loading view covers nothing: the rows take no delete or drag until the reply.
  tableView->setUserInteractionEnabled(false);
  std::weak_ptr<KpZJiaoCaiLieBiaoController> weak = self();
  auto ticket = startWrite("delete");
  KpNetwork::POSTWithURL(
      "/TextBook/DeleteMyTextBook", Value{{"TextBookItemId", itemId}},
      ticket.guard([weak, itemId, owed = owedLoad()](const Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        self->deleteEnded();
        if (!KpReply::succeeded(reply, KpReply::Reading::Boolean)) {
          // Refused as gone, it may be this delete's own earlier one whose reply was lost: the
          // list is read again, and only a book still there makes the refusal worth showing.
          self->afterLostDelete(itemId, stringValue(valueFor(reply, "message")));
          return;
        }
        // Removal by id rather than by delIndex, since the list may have been reordered during the
        // request.
        std::erase_if(self->bookArray, [&](const KpZMyBook& b) { return b.textBookItemId.value_or("") == itemId; });
        self->tableView->reloadData();
        self->writeEnded();
      }),
      ticket.guard([weak, itemId, owed = owedLoad()](const Value&, const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        self->deleteEnded();
        // The server may have deleted it before its reply was lost.
        self->afterLostDelete(itemId, "删除失败");
      }));
}

void KpZJiaoCaiLieBiaoController::deleteEnded() {
  CircleLoadingView::hideInView(view(), true);
  tableView->setUserInteractionEnabled(true);
}

// Re-reads the list and shows the failure only if the book is still listed; an empty failure falls
// back to "删除失败". If the read does not load, nothing is shown.
void KpZJiaoCaiLieBiaoController::afterLostDelete(const std::string& itemId, const std::string& failure) {
  std::weak_ptr<KpZJiaoCaiLieBiaoController> weak = self();
  // A list read owed to a write on its way goes out with this one.
  relistAfterWrites_ = false;
  tongzhi([weak, itemId, failure](bool loaded) {
    auto self = weak.lock();
    if (!self || !loaded) return;
    const bool stillThere = std::any_of(self->bookArray.begin(), self->bookArray.end(),
                                        [&](const KpZMyBook& b) { return b.textBookItemId.value_or("") == itemId; });
    if (stillThere) ProgressHUD_Toast::showError(failure.empty() ? std::string("删除失败") : failure);
  });
}

// Joins each book's item id with its position, using "_" within an entry and "|" between entries.
// Ids "5" and "8" give "5_0|8_1"; an empty list gives "".
std::string KpZJiaoCaiLieBiaoController::sortField(const std::vector<KpZMyBook>& books) {
  std::string field;
  for (std::size_t i = 0; i < books.size(); ++i) {
    if (i) field += "|";
    field += books[i].textBookItemId.value_or("") + "_" + std::to_string(i);
  }
  return field;
}

// Applies a drag to bookArray and saves the new order at once.
void KpZJiaoCaiLieBiaoController::tableView_moveRowAtIndexPath(const std::shared_ptr<UITableView>& table,
                                                              const NSIndexPath& from, const NSIndexPath& to) {
  const long f = from.row(), t = to.row(), n = static_cast<long>(bookArray.size());
  // Same-row drops and out-of-range rows send nothing.
  if (f == t || f < 0 || t < 0 || f >= n || t >= n) return;
  std::vector<KpZMyBook> moved = bookArray;
  KpZMyBook book = moved[f];
  moved.erase(moved.begin() + f);
  // For example, moving row 0 in [A,B,C] to row 2: erase gives [B,C], and insert at 2 gives
  // [B,C,A].
  moved.insert(moved.begin() + t, book);
  // The rows show the new order from now on (a reload of the rows, as 保存 does, keeps it); a
  // save that fails puts the old one back.
  const std::vector<KpZMyBook> before = std::exchange(bookArray, moved);
  // The table stays disabled until the reply, so a second drag cannot start from an unsaved order.
  table->setUserInteractionEnabled(false);
  std::weak_ptr<KpZJiaoCaiLieBiaoController> weak = self();
  auto ticket = startWrite("sort");
  KpNetwork::POSTWithURL(
      "/TextBook/SaveMyTextBookSort", Value{{"TextBookItemIdWithIndex", sortField(moved)}},
      ticket.guard([weak, before, owed = owedLoad()](const Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        self->tableView->setUserInteractionEnabled(true);
        if (!KpReply::succeeded(reply, KpReply::Reading::Boolean)) {
          ProgressHUD_Toast::showError(valueFor(reply, "message"));
          self->bookArray = before;
          self->tableView->reloadData();
          // Refused, the list here is no longer the server's (another device added, removed or
          // moved a book): it is read again, so the next drag sends the order of what is there.
          self->relistAfterWrites_ = true;
        }
        self->writeEnded();
      }),
      ticket.guard([weak, before, owed = owedLoad()](const Value&, const std::string& error) {
        auto self = weak.lock();
        if (!self) return;
        // A failed save restores the order from before the drag in both bookArray and the rows.
        self->tableView->setUserInteractionEnabled(true);
        ProgressHUD_Toast::showError(error);
        self->bookArray = before;
        self->tableView->reloadData();
        // Without a reply the server may hold the new order: the rows show the order it has.
        self->relistAfterWrites_ = true;
        self->writeEnded();
      }));
}

// Closes the panel, which is detached like the chooser, with a strong self held across the
// removal.
void KpZJiaoCaiLieBiaoController::viewClick() {
  auto keep = self();
  auto v = view();
  v->setHidden(true);
  v->removeFromSuperview();
  removeFromParentViewController();
  // A write still on its way would leave the plan reading the list from before it.
  auto owed = owedLoad_.lock();
  // An OwedLoad can still exist with no write pending while reply blocks are being released; in
  // that case "load" is posted at once.
  if (owed && writing()) {
    owed->owed = true;
  } else {
    NSNotificationCenter::defaultCenter().postNotificationName("load");
  }
}
