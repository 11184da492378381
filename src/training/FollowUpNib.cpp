/*
 * Builds the frame shared by the two video screens in code. It hands back the back button, the
 * frame image and the heading through reference parameters, so each screen can wire or restyle
 * them. The root view covers the whole screen.
 */
#include "training/FollowUpNib.h"

#include "uikit/UIButton.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"

std::shared_ptr<UIView> followUpNib(const std::string& title, std::shared_ptr<UIButton>& back,
                                    std::shared_ptr<UIImageView>& kuang, std::shared_ptr<UILabel>& heading) {
  const CGRect screen = UIScreen::mainScreen().bounds();
  const double W = screen.size.width;
  auto root = UIView::create(screen);
  auto bg = UIImageView::withImage(UIImage::imageNamed("back_02"));
  bg->setFrame(screen);
  root->addSubview(bg);
  back = UIButton::buttonWithType(UIButtonType::Custom);
  // The back button is a 30-point square at (10, 22), with an accessibility label so it can be
  // found without its picture.
  back->setFrame(CGRectMake(10, 22, 30, 30));
  back->setBackgroundImage(UIImage::imageNamed("14"), UIControlStateNormal);
  back->accessibilityLabel = "返回";
  root->addSubview(back);
  // The heading spans the full width at the back button's height and centres its text across the
  // screen.
  heading = UILabel::create(CGRectMake(0, 22, W, 30));
  heading->setText(title);
  heading->setFont(UIFont::systemFontOfSize(17));
  heading->setTextAlignment(NSTextAlignment::Center);
  root->addSubview(heading);
  kuang = UIImageView::withImage(UIImage::imageNamed("kuang"));
  // The frame is inset 10 points at each side, starts 80 points down and ends 40 points above the
  // bottom. On a 375x667 screen it is 355x547.
  kuang->setFrame(CGRectMake(10, 80, W - 20, screen.size.height - 120));
  root->addSubview(kuang);
  return root;
}
