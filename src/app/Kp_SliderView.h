#pragma once
// The side menu: a header with the user's round avatar, name and energy count from the stored
// user record, and six rows. Taps on rows and on the avatar go to the delegate (the shell). The
// header follows "AvatarChanged", "EnergyChanged" and "NicknameChanged". One menu exists at a
// time: sharedInstance: replaces the previous one.
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "uikit/NSIndexPath.h"
#include "uikit/UITableViewDataSource.h"
#include "uikit/UITableViewDelegate.h"
#include "uikit/UIView.h"

class UIFont;
class UIGestureRecognizer;
class UIImageView;
class UILabel;
class UITableView;

class Kp_SliderViewDelegate {
 public:
  virtual ~Kp_SliderViewDelegate() = default;
  virtual void sliderDidselected(const NSIndexPath& indexPath) = 0;
};

class Kp_SliderView : public UIView, public UITableViewDataSource, public UITableViewDelegate {
 public:
  using UIView::UIView;
  ~Kp_SliderView() override;
  OBJECT_CLASS(Kp_SliderView)

  // Drops the menu held so far (its observers, its place in the view tree) and holds a new one.
  static std::shared_ptr<Kp_SliderView> sharedInstance(CGRect frame);
  // The menu held now (null before the first sharedInstance).
  static std::shared_ptr<Kp_SliderView> current();

  // Builds the header and the table.
  void setupheadView();

  void resetAvatar();
  void resetNickname();
  void resetEnergy();
  void viewTapped(const std::shared_ptr<UIGestureRecognizer>& recognizer);

  static double getWidthWithTitle(const std::string& title, const std::shared_ptr<UIFont>& font);

  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  double tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                           const NSIndexPath& indexPath) override;
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                         const NSIndexPath& indexPath) override;

  std::shared_ptr<UIImageView> imageView;
  std::shared_ptr<UILabel> leftLable;
  std::shared_ptr<UILabel> energyLabel;
  std::shared_ptr<UITableView> tableView;
  Value datadict;
  std::weak_ptr<Kp_SliderViewDelegate> delegate;

  // The six rows: image and title.
  static constexpr int kRowCount = 6;
  static constexpr double kRowHeight = 45;

 private:
  void observe();
  void takeUserRecord();
  std::string displayName() const;
};
