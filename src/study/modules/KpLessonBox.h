#pragma once
// Pieces the spelling and "other" pages build alike: the scrolling text of a framed box with its
// listen button in the top right corner, and the play icon on a video button.
#include <memory>
#include <string>

#include "quartz/CGGeometry.h"

class UIButton;
class UIImageView;
class UIScrollView;

class KpLessonBox {
 public:
  // The scroll view inside the box of that frame (20 narrower, 60 lower, centred 10 below the
  // box's centre) holding the listen button (hidden without audio or when the server's switch
  // hides listen buttons) and the text under it, kept 10 in from the scroll view's sides;
  // `listenButton` gets the button.
  // `ringsTop` is the y, in the box's superview, where the connector rings below the box begin:
  // the scroll view ends a little above it, and its text area shows whole lines only, so no line
  // is cut in half or lies under a ring while the text rests at its top.
  static std::shared_ptr<UIScrollView> innerScroll(CGRect box, const std::string& text, const std::string& audio,
                                                   double ringsTop, std::shared_ptr<UIButton>& listenButton);
  // A "btn_play2" icon centred on the button, half its size.
  static std::shared_ptr<UIImageView> playIcon(const std::shared_ptr<UIButton>& button);
};
