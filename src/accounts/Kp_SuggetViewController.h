/*
 * Declares the feedback screen, which is its own table data source and delegate and the
 * SuggestInputDelegate of its cells. It is made with initWithNibName, which registers the nibs,
 * and its view comes from that nib in loadView. The form's state is kept in the private ticks_ and
 * in suggest, and n0 to n3 receive copies of it when submit runs.
 */
#pragma once
// Feedback ("意见反馈"): three categories to tick and a text, posted with
// "/Feedback/SubmitFeedback". The ticks and the text live in the screen, so cells that scroll
// away or are rebuilt show them again.
#include <array>
#include <memory>
#include <string>

#include "accounts/SuggestInputDelegate.h"
#include "foundation/Value.h"
#include "network/KpRequestOwner.h"
#include "uikit/UITableView.h"
#include "uikit/UIViewController.h"

class AVAudioPlayer;
class KpKeyboardScroller;
class UIButton;
class UIGestureRecognizer;

class Kp_SuggetViewController : public UIViewController,
                                public UITableViewDataSource,
                                public UITableViewDelegate,
                                public SuggestInputDelegate {
 public:
  // Registers the nibs and keeps nibName for loadView.
  static std::shared_ptr<Kp_SuggetViewController> initWithNibName(const std::string& nibName);
  ~Kp_SuggetViewController() override;
  OBJECT_CLASS(Kp_SuggetViewController)

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  long numberOfSectionsInTableView(const std::shared_ptr<UITableView>& tableView) override;
  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  double tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                           const NSIndexPath& indexPath) override;
  double tableView_heightForHeaderInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  double tableView_heightForFooterInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  std::shared_ptr<UIView> tableView_viewForHeaderInSection(const std::shared_ptr<UITableView>& tableView,
                                                           long section) override;
  std::shared_ptr<UIView> tableView_viewForFooterInSection(const std::shared_ptr<UITableView>& tableView,
                                                           long section) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath&) override {}

  void submit(const std::shared_ptr<UIButton>& sender);
  void didfinishinputWithValue(const std::string& value) override;
  void didChangeCategory(long row, long sta) override;
  void viewTapped(const std::shared_ptr<UIGestureRecognizer>& recognizer);
  void initNavigationBar();
  void goBack(const std::shared_ptr<UIButton>& sender);

  std::string suggest;
  std::shared_ptr<AVAudioPlayer> player;
  // Set by the nib's factory during loadView; stays empty when the nib yields nothing.
  std::shared_ptr<UITableView> maintable;
  // At each submit, n0 to n2 take ticks_[0] to ticks_[2] and n3 takes suggest, so they hold what
  // submit last read.
  long n0 = 0;
  long n1 = 0;
  long n2 = 0;
  std::string n3;

  static void registerNib();

 private:
  // "提交" stays disabled while the form is on its way.
  void setSubmitting(bool submitting);
  // Tracks the "submit" request, which both submit and the footer builder check.
  KpRequestOwner requests_;
  // One tick value per category row, in kCategories order, set through didChangeCategory.
  std::array<long, 3> ticks_{0, 0, 0};
  std::string nibName_;
  std::shared_ptr<KpKeyboardScroller> keyboardScroller_;
  // Weak, so the table keeps ownership of the footer; it points at the most recently built footer
  // button.
  std::weak_ptr<UIButton> submitButton_;
};
