/*
 * Displays plain or attributed text in the view's bounds, with an optional shrink of one-line text
 * to fit the width. Setters store state and call setNeedsDisplay. drawRect lays the text out
 * through TextPainter and keeps that layout with a LaidFor key, so the next draw reuses it while
 * the key stays equal. layoutOptions and effectiveFontSize supply the width, lines, font and
 * colour for that layout. sizeThatFits measures separately, at the unshrunk font.
 */
#include "uikit/UILabel.h"

#include <algorithm>
#include <cmath>

#include "paint/StylePainter.h"
#include "uikit/TextPainter.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIGraphics.h"

UILabel::UILabel() : UILabel(CGRectZero) {}

// Labels start in the 17-point system font in black, with no background, and ignore touches.
UILabel::UILabel(CGRect frame) : UIView(frame), font_(UIFont::systemFontOfSize(17)), textColor_(UIColor::blackColor()) {
  setUserInteractionEnabled(false);
  setBackgroundColor(nullptr);
}

void UILabel::setText(const std::string& t) {
  text_ = t;
  // Plain text drops any attributed text, so the two never disagree.
  attributedText_.reset();
  setNeedsDisplay();
}

void UILabel::setAttributedText(std::shared_ptr<NSAttributedString> t) {
  attributedText_ = std::move(t);
  // A null attributed string leaves the text empty.
  text_ = attributedText_ ? attributedText_->string() : std::string();
  setNeedsDisplay();
}

void UILabel::setFont(std::shared_ptr<UIFont> f) {
  // A null font falls back to the 17-point system font, so font_ is never null.
  font_ = f ? std::move(f) : UIFont::systemFontOfSize(17);
  setNeedsDisplay();
}

NSAttributedString UILabel::displayedText() const {
  if (attributedText_) return *attributedText_;
  return NSAttributedString(text_);
}

double UILabel::effectiveFontSize() const {
  double size = font_->pointSize();
  if (!adjustsFontSizeToFitWidth || numberOfLines_ != 1 || text_.empty()) return size;
  double width = bounds().size.width;
  if (width <= 0) return size;
  // A factor of 0 counts as 1, so the text is not shrunk; the clamp keeps factors above 1 from
  // growing the font.
  double minSize = size * std::clamp(minimumScaleFactor > 0 ? minimumScaleFactor : 1.0, 0.0, 1.0);
  double s = size;
  // Shrink in half-point steps until the line fits or the minimum is reached.
  while (s > minSize) {
    double w = TextLayout::measure(text_, font_->fontWithSize(s), 0, 1).width;
    if (w <= width) break;
    // For example, 17 points with a factor of 0.5 tries 17, 16.5, 16 and so on, stopping at the
    // first size that fits or at 8.5.
    s = std::max(minSize, s - 0.5);
  }
  return s;
}

TextLayoutOptions UILabel::layoutOptions() const {
  TextLayoutOptions o;
  o.width = bounds().size.width;
  o.height = bounds().size.height;
  o.numberOfLines = numberOfLines_;
  o.lineBreakMode = lineBreakMode_;
  o.alignment = alignment_;
  o.font = font_->fontWithSize(effectiveFontSize());
  // The highlighted colour applies only when the label is highlighted and that colour is set.
  o.textColor = highlighted && highlightedTextColor ? highlightedTextColor : textColor_;
  o.truncateLastLine = true;
  return o;
}

CGSize UILabel::sizeThatFits(CGSize size) const {
  TextLayoutOptions o;
  // Measures at the full font size, not the shrunk one.
  o.font = font_;
  o.numberOfLines = numberOfLines_;
  o.lineBreakMode = lineBreakMode_;
  // One-line labels do not wrap; others wrap at the given width.
  o.width = numberOfLines_ == 1 ? 0 : (size.width > 0 && size.width < 1e7 ? size.width : 0);
  if (numberOfLines_ == 1) o.lineBreakMode = NSLineBreakMode::ByClipping;
  CGSize s = TextLayout::measure(displayedText(), o);
  // Rounded up to whole points: 52.3 becomes 53.
  return {std::ceil(s.width), std::ceil(s.height)};
}

void UILabel::drawRect(CGRect rect) {
  (void)rect;
  if (text_.empty() && !attributedText_) return;
  // displayGeneration() is part of the key, so any change to it forces a new layout; the highlight
  // colour is compared by pointer, so a different colour object also lays out again.
  const LaidFor now{displayGeneration(), bounds(), isEnabled, highlighted, adjustsFontSizeToFitWidth, minimumScaleFactor,
                    highlightedTextColor.get()};
  cairo_t* cr = UIGraphicsGetCurrentContext();
  if (!laid_ || !(laidFor_ == now)) {
    NSAttributedString text = displayedText();
    // The disabled colour takes precedence over the highlighted one.
    if (!isEnabled) {
      text = TextPainter::recoloured(text, UIColor::colorWithPaint(StylePainter::disabledTextColor()));
    } else if (highlighted && highlightedTextColor) {
      text = TextPainter::recoloured(text, highlightedTextColor);
    }
    laid_ = TextPainter::layOut(cr, text, layoutOptions(), bounds(), true);
    laidFor_ = now;
  }
  TextPainter::draw(cr, *laid_);
}
