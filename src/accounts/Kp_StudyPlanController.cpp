/*
 * Builds a grouped table over a full-view background image, with the controller as the table's
 * data source and delegate. dd turns the view to landscape.
 */
#include "accounts/Kp_StudyPlanController.h"

#include <numbers>

#include "uikit/UIApplication.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"

void Kp_StudyPlanController::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto v = view();
  if (auto nav = navigationController()) {
    auto bar = nav->navigationBar();
    bar->setBackgroundImage(UIImage::imageNamed("nav"), UIBarMetrics::Default);
    bar->setFrame(CGRectMake(0, 0, UIScreen::mainScreen().bounds().size.width, 50));
    bar->setBackgroundColor(UIColor::clearColor());
  }
  v->addSubview(UIImageView::withImage(UIImage::imageNamed("backView")));
  // The image view just added is the view's last subview, so it is the one sized to fill the view.
  v->subviews().back()->setFrame(v->bounds());
  tableView = UITableView::create(v->bounds(), UITableViewStyle::Grouped);
  auto self = this->self();
  tableView->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
  tableView->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
  v->addSubview(tableView);
}

void Kp_StudyPlanController::dd() {
  UIApplication::sharedApplication().setStatusBarOrientation(UIInterfaceOrientationLandscapeRight);
  // Turns the view a quarter turn (π/2), then sets its bounds to 667 x 375 with their origin at
  // -200, -200.
  view()->setTransform(CGAffineTransformMakeRotation(std::numbers::pi / 2));
  view()->setBounds(CGRectMake(-200, -200, 667, 375));
}
