/*
 * Builds the parts of one dictation result row and gives callers the helpers to colour and size
 * its analysis. makeview places every part from the view's width at the moment of the call and
 * keeps weak handles to them. answerText and textHeight hold no state; callers use them to fill
 * `analysis` and then size it, `kuang` and the view.
 */
#include "questions/resultView.h"

#include "uikit/TextLayout.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

void resultView::makeview() {
  // The layout is fixed from this width, so a later resize does not move the parts. For a 320-wide
  // view the answer label is 248 wide and the mark sits at x 287.
  const double b = bounds().size.width;

  auto numLabel = UILabel::create(CGRectMake(3, 3, 30, 30));
  numLabel->setTextAlignment(NSTextAlignment::Center);
  numLabel->setFont(UIFont::systemFontOfSize(20));

  auto answerLabel = UILabel::create(CGRectMake(36, 10, b - 72, 30));
  auto underline = UIView::create(CGRectMake(0, 28, answerLabel->width(), 1));
  underline->setBackgroundColor(UIColor::blackColor());
  answerLabel->addSubview(underline);

  auto mark = UIImageView::create(CGRectMake(b - 33, 3, 30, 30));
  mark->setImage(UIImage::imageNamed("error"));

  // The frame and the analysis start 3 points below the answer label, at y 43 (10 + 30 + 3). The
  // frame is 5 points further left, 10 wider and 10 taller, so it surrounds the analysis.
  const double below = answerLabel->y() + answerLabel->height() + 3;
  auto frameImage = UIImageView::create(CGRectMake(31, below, answerLabel->width() + 10, 70));
  frameImage->setImage(UIImage::imageNamed("kuang"));

  auto analysisLabel = UILabel::create(CGRectMake(36, below, answerLabel->width(), 60));
  analysisLabel->setBackgroundColor(UIColor::clearColor());
  analysisLabel->setUserInteractionEnabled(false);

  addSubview(numLabel);
  addSubview(answerLabel);
  addSubview(mark);
  addSubview(frameImage);
  addSubview(analysisLabel);
  num = numLabel;
  myanswer = answerLabel;
  judge = mark;
  kuang = frameImage;
  analysis = analysisLabel;
}

std::shared_ptr<NSAttributedString> resultView::answerText(const std::string& text, std::size_t analysisLength) {
  NSTextAttributes red;
  red.font = UIFont::systemFontOfSize(15);
  red.foregroundColor = UIColor::redColor();
  auto s = std::make_shared<NSAttributedString>(text, red);
  NSTextAttributes black;
  black.foregroundColor = UIColor::blackColor();
  // Ranges count UTF-16 units of the attributed string, not bytes of the UTF-8 input.
  s->addAttributes(black, NSMakeRange(0, 6));
  const std::size_t length = s->length();
  // With a 10-unit analysis and a total length of 30, units 17 to 19 turn black. The guard skips
  // this when the text is too short to hold three units before the analysis.
  if (length >= analysisLength + 3) s->addAttributes(black, NSMakeRange(length - analysisLength - 3, 3));
  return s;
}

double resultView::textHeight(const NSAttributedString& text, double width) {
  return boundingRectWithSize(text, CGSizeMake(width, 1000),
                              NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading)
      .size.height;
}
