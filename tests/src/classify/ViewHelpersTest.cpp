// The app's small view helpers: a screen's background picture and colours from hex text.
#include <gtest/gtest.h>

#include "UikitTest.h"
#include "classify/UIColor_Hex.h"
#include "classify/UIViewController_BackgroundImage.h"
#include "quartz/CALayer.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIViewController.h"

namespace {

// A fixture with no members of its own, so each test gets only the setup that UikitTest gives.
class ViewHelpersTest : public UikitTest {};

// Each setBackgroundImage call adds a new layer just above the subviews present at that moment.
// Here the layers therefore interleave as early view, first picture, late view, second picture,
// which makes four sublayers in all.
TEST_F(ViewHelpersTest, BackgroundImageLayerLiesAboveEarlierViewsAndBelowLaterOnes) {
  auto vc = UIViewController::create();
  auto early = UIView::create();
  vc->view()->addSubview(early);
  UIViewController_BackgroundImage::setBackgroundImage(*vc, "back_02");
  auto late = UIView::create();
  vc->view()->addSubview(late);
  UIViewController_BackgroundImage::setBackgroundImage(*vc, "no such picture");

  const auto& subs = vc->view()->layer()->sublayers();
  ASSERT_EQ(subs.size(), 4u);
  EXPECT_EQ(subs[0], early->layer());
  EXPECT_EQ(subs[2], late->layer());
  // Both added layers (indices 1 and 3) belong to no view, cover the view's bounds, and
  // aspect-fill their picture.
  for (std::size_t i : {1u, 3u}) {
    EXPECT_EQ(subs[i]->view(), nullptr);
    EXPECT_EQ(subs[i]->frame(), vc->view()->bounds());
    EXPECT_EQ(subs[i]->contentsGravity(), kCAGravityResizeAspectFill);
  }
  ASSERT_NE(subs[1]->contents(), nullptr);
  EXPECT_EQ(subs[1]->contents()->name(), "back_02");
  EXPECT_EQ(subs[3]->contents(), nullptr);  // a missing picture gives an empty layer
}


TEST_F(ViewHelpersTest, HexColoursOfSixDigitsAndNoneOtherwise) {
  auto c = UIColor_Hex::colorWithHex("#538802");
  EXPECT_DOUBLE_EQ(c->red(), 0x53 / 255.0);
  EXPECT_DOUBLE_EQ(c->green(), 0x88 / 255.0);
  EXPECT_DOUBLE_EQ(c->blue(), 0x02 / 255.0);
  EXPECT_DOUBLE_EQ(c->alpha(), 1);
  EXPECT_DOUBLE_EQ(UIColor_Hex::colorWithHex("#538802", 0.5)->alpha(), 0.5);
  // Text without the leading '#', with five digits, with non-hex digits, or empty still yields a
  // colour object, but one with alpha 0, so callers get a transparent colour to use.
  for (const char* bad : {"538802", "#53880", "#5388zz", ""}) EXPECT_DOUBLE_EQ(UIColor_Hex::colorWithHex(bad)->alpha(), 0) << bad;
}

}  // namespace
