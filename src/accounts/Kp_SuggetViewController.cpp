/*
 * Runs the feedback form as a two-section table. Section 0 has one tickable row per entry of
 * kCategories, and section 1 holds the text cell, with "提交" in its footer. Cells are loaded fresh
 * from their nibs and report back through SuggestInputDelegate, so the ticks are kept in ticks_
 * and the text in suggest. submit copies them into the n fields and posts them, and the footer
 * button stays disabled until either callback runs. A keyboard scroller watches the view and is
 * told where the submit button sits, and a tap anywhere ends editing.
 */
#include "accounts/Kp_SuggetViewController.h"

#include "accounts/SelectSuggestTableViewCell.h"
#include "accounts/SuggestInputViewCell.h"
#include "Lib/audio/KpScreenSound.h"
#include "classify/KpKeyboardScroller.h"
#include "classify/ProgressHUD_Toast.h"
#include "foundation/Log.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSUserDefaults.h"
#include "network/KpNetwork.h"
#include "network/KpReply.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"
#include "uikit/UITapGestureRecognizer.h"

namespace {
// Indexed by row in section 0; the row count of 3 and ticks_ share this length.
const char* const kCategories[] = {"界面优化", "bug反馈", "学习内容错误"};
}

// Registers the two cell nibs on every call, but this screen's nib only once. The nib's factory
// builds a clear full-screen table and hands it to the owning controller as maintable.
void Kp_SuggetViewController::registerNib() {
  SelectSuggestTableViewCell::registerNib();
  SuggestInputViewCell::registerNib();
  if (UINib::hasNib("Kp_SuggetViewController")) return;
  UINib::registerNib("Kp_SuggetViewController", [](const std::shared_ptr<void>& owner) {
    const CGRect screen = UIScreen::mainScreen().bounds();
    auto root = UIView::create(screen);
    auto table = UITableView::create(CGRectMake(0, 0, screen.size.width, screen.size.height), UITableViewStyle::Plain);
    table->setBackgroundColor(UIColor::clearColor());
    root->addSubview(table);
    // The owner passed in by loadView is the controller itself, which is how maintable gets set
    // before viewDidLoad wires it.
    if (auto vc = std::static_pointer_cast<Kp_SuggetViewController>(owner)) vc->maintable = table;
    return std::vector<std::shared_ptr<UIView>>{root};
  });
}

// Registers the nibs first, so loadView can find nibName_ later.
std::shared_ptr<Kp_SuggetViewController> Kp_SuggetViewController::initWithNibName(const std::string& nibName) {
  registerNib();
  auto vc = std::make_shared<Kp_SuggetViewController>();
  vc->nibName_ = nibName;
  return vc;
}

// Removes every notification observation registered for this object, so none reach it after
// destruction.
Kp_SuggetViewController::~Kp_SuggetViewController() { NSNotificationCenter::defaultCenter().removeObserver(this); }

void Kp_SuggetViewController::loadView() {
  auto views = UINib::loadNibNamed(nibName_, std::static_pointer_cast<void>(self()));
  // If nibName_ yields no views, the default view is used and maintable stays empty, so
  // viewDidLoad skips the table wiring.
  if (views.empty()) return UIViewController::loadView();
  setView(views.front());
}

void Kp_SuggetViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto self = this->self();
  view()->setBackgroundColor(UIColor::colorWithPatternImage(UIImage::imageNamed("back_02")));
  initNavigationBar();
  if (maintable) {
    maintable->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
    maintable->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
  }
  // The text and "提交" under it both stay above the keyboard, however small the screen.
  std::weak_ptr<Kp_SuggetViewController> weak = self;
  // The callback returns the button's frame in window coordinates. It returns CGRectZero while the
  // button is released or in no window. It holds the screen weakly, so the scroller does not keep
  // the screen alive.
  keyboardScroller_ = KpKeyboardScroller::watch(view(), [weak](const std::shared_ptr<UIView>&) {
    auto s = weak.lock();
    auto button = s ? s->submitButton_.lock() : nullptr;
    return button && button->window() ? button->convertRectToView(button->bounds(), nullptr) : CGRectZero;
  });
  auto tap = UITapGestureRecognizer::initWithTarget(self, &Kp_SuggetViewController::viewTapped);
  // Touches still reach the cells and buttons under the tap; the tap itself only ends editing.
  tap->cancelsTouchesInView = false;
  view()->addGestureRecognizer(tap);
}

void Kp_SuggetViewController::initNavigationBar() {
  NSLog("意见反馈 UserId=" +
        stringValue(valueFor(NSUserDefaults::standardUserDefaults().objectForKey("KpuserInfo"), "UserId")));
  setTitle("意见反馈");
  auto back = UIButton::buttonWithType(UIButtonType::Custom);
  back->setFrame(CGRectMake(0, 0, 30, 30));
  back->setImage(UIImage::imageNamed("left"), UIControlStateNormal);
  back->accessibilityLabel = "返回";
  back->addTarget(self(), &Kp_SuggetViewController::goBack, UIControlEventTouchUpInside);
  navigationItem()->leftBarButtonItem = UIBarButtonItem::initWithCustomView(back);
}

void Kp_SuggetViewController::goBack(const std::shared_ptr<UIButton>&) {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void Kp_SuggetViewController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  // The bar is opaque while this screen shows, and viewWillDisappear makes it translucent again.
  if (auto nav = navigationController()) nav->navigationBar()->translucent = false;
  // The click sound's player is held in player until the next appearance replaces it.
  player = KpScreenSound::play("ui_click_in");
}

void Kp_SuggetViewController::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  if (auto nav = navigationController()) nav->navigationBar()->translucent = true;
}

long Kp_SuggetViewController::numberOfSectionsInTableView(const std::shared_ptr<UITableView>&) { return 2; }

long Kp_SuggetViewController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long section) {
  // Three category rows, then one row for the text; heights below are 45 for category rows and 100
  // for the text cell.
  return section == 0 ? 3 : 1;
}

double Kp_SuggetViewController::tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                 const NSIndexPath& indexPath) {
  return indexPath.section() == 0 ? 45 : 100;
}

double Kp_SuggetViewController::tableView_heightForHeaderInSection(const std::shared_ptr<UITableView>&, long) { return 45; }

double Kp_SuggetViewController::tableView_heightForFooterInSection(const std::shared_ptr<UITableView>&, long section) {
  // Only section 1 has a footer, the one holding "提交"; section 0 gets a zero height and an empty
  // view.
  return section == 1 ? 45 : 0;
}

std::shared_ptr<UIView> Kp_SuggetViewController::tableView_viewForHeaderInSection(
    const std::shared_ptr<UITableView>& tableView, long section) {
  auto header = UIView::create(CGRectMake(0, 0, tableView->width(), 45));
  header->setBackgroundColor(UIColor::clearColor());
  auto label = UILabel::create(CGRectMake(20, 0, tableView->width() - 20, 45));
  label->setBackgroundColor(UIColor::clearColor());
  label->setFont(UIFont::systemFontOfSize(12));
  label->setText(section == 0 ? "您的意见" : "其他");
  header->addSubview(label);
  return header;
}

std::shared_ptr<UIView> Kp_SuggetViewController::tableView_viewForFooterInSection(
    const std::shared_ptr<UITableView>& tableView, long section) {
  if (section != 1) return UIView::create();
  auto footer = UIView::create(CGRectMake(0, 0, tableView->width(), 45));
  footer->setBackgroundColor(UIColor::clearColor());
  auto button = UIButton::buttonWithType(UIButtonType::Custom);
  button->setFrame(CGRectMake(60, 5, tableView->width() - 120, 35));
  button->setTitle("提交", UIControlStateNormal);
  button->setBackgroundImage(UIImage::imageNamed("findpwd_btn_bg"), UIControlStateNormal);
  button->addTarget(self(), &Kp_SuggetViewController::submit, UIControlEventTouchUpInside);
  // The footer can be rebuilt while a post is pending. Reading the request state here keeps the
  // new button disabled too, and submitButton_ then points at that new button.
  button->setEnabled(!requests_.onItsWay("submit"));
  footer->addSubview(button);
  submitButton_ = button;
  return footer;
}

std::shared_ptr<UITableViewCell> Kp_SuggetViewController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>&, const NSIndexPath& indexPath) {
  auto self = this->self();
  if (indexPath.section() == 0) {
    auto views = UINib::loadNibNamed("SelectSuggestTableViewCell");
    // Each call loads a new cell from the nib and takes the last view. A missing nib, or a view of
    // another type, yields a plain empty cell.
    auto cell = views.empty() ? nullptr : std::dynamic_pointer_cast<SelectSuggestTableViewCell>(views.back());
    if (!cell) return UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "");
    const long row = indexPath.row();
    // The row is stored on the cell so that its didChangeCategory call names which entry of ticks_
    // to change.
    cell->row = row;
    if (row >= 0 && row < 3) {
      cell->name->setText(kCategories[row]);
      cell->setSta(ticks_[static_cast<std::size_t>(row)]);
    }
    cell->delegate = std::static_pointer_cast<SuggestInputDelegate>(self);
    return cell;
  }
  auto views = UINib::loadNibNamed("SuggestInputViewCell");
  auto cell = views.empty() ? nullptr : std::dynamic_pointer_cast<SuggestInputViewCell>(views.back());
  if (!cell) return UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "");
  cell->input->setText(suggest);
  // The notice shows only while no text has been entered.
  cell->notice->setHidden(!suggest.empty());
  cell->delegate = std::static_pointer_cast<SuggestInputDelegate>(self);
  return cell;
}

// Called by the input cell. The text kept here is what the cell shows again when rebuilt, and what
// submit sends.
void Kp_SuggetViewController::didfinishinputWithValue(const std::string& value) { suggest = value; }

// Rows outside 0..2 are ignored, the same guard cellForRow uses.
void Kp_SuggetViewController::didChangeCategory(long row, long sta) {
  if (row >= 0 && row < 3) ticks_[static_cast<std::size_t>(row)] = sta;
}

void Kp_SuggetViewController::viewTapped(const std::shared_ptr<UIGestureRecognizer>&) { view()->endEditing(true); }

void Kp_SuggetViewController::submit(const std::shared_ptr<UIButton>&) {
  view()->endEditing(true);
  // Taken from the screen's own record of the form, so rows off screen count as shown.
  n0 = ticks_[0];
  n1 = ticks_[1];
  n2 = ticks_[2];
  n3 = suggest;
  // The body carries each category's tick value and the text under the server's field names, for
  // example UIOptimize=1, IsBug=0, ContentError=0, Content="…".
  const Value fields{{"UIOptimize", n0}, {"IsBug", n1}, {"ContentError", n2}, {"Content", n3}};
  // An empty text stops here with an error toast, before any request is started.
  if (n3.empty()) return ProgressHUD_Toast::showError("请输入反馈内容");
  // One form goes out at a time: "提交" waits for its reply.
  if (requests_.onItsWay("submit")) return;
  auto ticket = requests_.start("submit");
  setSubmitting(true);
  std::weak_ptr<Kp_SuggetViewController> weak = self();
  // Both callbacks hold the screen weakly and re-enable "提交". On success the reply is passed on to
  // the toastThenPop handler even if the screen is gone. On failure the "请求失败" toast shows only
  // while the screen still exists.
  KpNetwork::POSTWithURL(
      "/Feedback/SubmitFeedback", fields,
      ticket.guard([weak, done = KpReply::toastThenPop(self(), KpReply::Reading::Boolean)](const Value& reply) {
        if (auto s = weak.lock()) s->setSubmitting(false);
        done(reply);
      }),
      ticket.guard([weak](const Value&, const std::string&) {
        auto s = weak.lock();
        if (!s) return;
        s->setSubmitting(false);
        ProgressHUD_Toast::showError("请求失败");
      }));
}

// Acts on whichever footer button is current; if it has been released there is nothing to change.
void Kp_SuggetViewController::setSubmitting(bool submitting) {
  if (auto button = submitButton_.lock()) button->setEnabled(!submitting);
}
