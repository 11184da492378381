/*
 * Builds parts of a lesson card. innerScroll makes a scroll view inside the box with the listen
 * button at its top right and wrapped text under it, then trims the scroll's height so it ends
 * above the rings and at a whole line; the button goes back to the caller through the reference
 * argument. playIcon centres a play image inside a given button.
 */
#include "study/modules/KpLessonBox.h"

#include <algorithm>

#include "classify/UILabel_stringFrame.h"
#include "study/modules/KpListenPlayers.h"
#include "uikit/UIButton.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScrollView.h"
#include "uikit/TextLayout.h"

namespace {
// Room kept between the text and the rings.
constexpr double kRingGap = 4;
// Room kept between the text and the box's sides, as inside the other cards.
constexpr double kTextInset = 10;
}  // namespace

std::shared_ptr<UIScrollView> KpLessonBox::innerScroll(CGRect box, const std::string& text, const std::string& audio,
                                                       double ringsTop, std::shared_ptr<UIButton>& listenButton) {
  // 20 narrower and 60 shorter than the box, centred 10 below its centre: a box (0,0,300,200)
  // gives a 280×140 scroll at (10,40).
  auto inner = UIScrollView::create(CGRectMake(0, 0, box.size.width - 20, box.size.height - 60));
  inner->setCenter(CGPointMake(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2 + 10));
  const double innerW = inner->frame().size.width;

  listenButton = UIButton::buttonWithType(UIButtonType::Custom);
  listenButton->setFrame(CGRectMake(0, 0, 30, 30));
  listenButton->setCenter(CGPointMake(innerW - 30, 15));
  listenButton->setBackgroundImage(UIImage::imageNamed("btn_listen_normal"), UIControlStateNormal);
  listenButton->accessibilityLabel = "收听";
  // A hidden button still takes the top 30 points; the text starts below it either way.
  listenButton->setHidden(!KpListenPlayers::showsListenButton(audio));
  inner->addSubview(listenButton);

  auto label = UILabel::create();
  label->setFont(UIFont::systemFontOfSize(15));
  label->setText(text);
  label->setNumberOfLines(0);
  const double textW = innerW - 2 * kTextInset;
  // A height of 0 leaves the height open, so the size needed for all lines at the text width comes
  // back.
  const CGSize need = UILabel_stringFrame::boundingRectWithSize(*label, CGSizeMake(textW, 0));
  const double buttonH = listenButton->frame().size.height;
  label->setFrame(CGRectMake(kTextInset, buttonH, need.width, need.height));
  inner->addSubview(label);
  inner->setContentSize(CGSizeMake(box.size.width - 20, need.height + buttonH + 60));

  CGRect f = inner->frame();
  // Room for text is the smaller of the scroll's height and the space above the rings, less the
  // button: with the scroll at y 40, height 140 and rings at 150, room is min(140, 106) − 30 = 76.
  const double room = std::min(f.size.height, ringsTop - kRingGap - f.origin.y) - buttonH;
  if (room > 0 && need.height > room) {
    // The height of the lines that fit whole into the room.
    TextLayoutOptions fit;
    fit.width = textW;
    fit.height = room;
    fit.font = label->font();
    const double whole = TextLayout::measure(label->displayedText(), fit).height;
    // When no whole line fits, the measured height is 0 and the full room is used instead.
    f.size.height = buttonH + (whole > 0 ? whole : room);
  } else if (room > 0) {
    // Text that fits still gets the scroll cut to the ring limit; when room is not positive the
    // frame is left as built.
    f.size.height = buttonH + room;
  }
  inner->setFrame(f);
  return inner;
}

std::shared_ptr<UIImageView> KpLessonBox::playIcon(const std::shared_ptr<UIButton>& button) {
  const CGRect b = button->bounds();
  auto icon = UIImageView::create(CGRectMake(0, 0, b.size.width / 2, b.size.height / 2));
  icon->setImage(UIImage::imageNamed("btn_play2"));
  icon->setContentMode(UIViewContentMode::ScaleAspectFit);
  icon->setCenter(CGPointMake(b.size.width / 2, b.size.height / 2));
  // Touches pass through the icon to the button beneath.
  icon->setUserInteractionEnabled(false);
  button->addSubview(icon);
  return icon;
}
