#pragma once
// Text in one style or attributed, wrapped within the bounds by the text service. The text is laid
// out for drawing once per change (of the text, its look or the bounds), not every frame.
#include <memory>

#include "uikit/NSAttributedString.h"
#include "uikit/TextLayout.h"
#include "uikit/TextPainter.h"
#include "uikit/UIView.h"

class UIFont;
class UIColor;

class UILabel : public UIView {
 public:
  UILabel();
  explicit UILabel(CGRect frame);
  OBJECT_CLASS(UILabel)
  void drawRect(CGRect rect) override;

  const std::string& text() const { return text_; }
  void setText(const std::string& t);
  // Attributed text replaces the plain text (its string becomes text()).
  const std::shared_ptr<NSAttributedString>& attributedText() const { return attributedText_; }
  void setAttributedText(std::shared_ptr<NSAttributedString> t);
  std::shared_ptr<UIFont> font() const { return font_; }
  void setFont(std::shared_ptr<UIFont> f);
  std::shared_ptr<UIColor> textColor() const { return textColor_; }
  void setTextColor(std::shared_ptr<UIColor> c) { textColor_ = std::move(c); setNeedsDisplay(); }
  std::shared_ptr<UIColor> highlightedTextColor;
  bool highlighted = false;
  NSTextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(NSTextAlignment a) { alignment_ = a; setNeedsDisplay(); }
  // 0 = any number.
  int numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(int n) { numberOfLines_ = n; setNeedsDisplay(); }
  NSLineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(NSLineBreakMode m) { lineBreakMode_ = m; setNeedsDisplay(); }
  // Shrinks a one-line text to fit the width, down to minimumScaleFactor x the font size.
  bool adjustsFontSizeToFitWidth = false;
  double minimumScaleFactor = 0;
  bool isEnabled = true;

  // The text as drawn: attributed text or the plain text with the label's font and colour.
  NSAttributedString displayedText() const;
  // The font size the label draws with after adjustsFontSizeToFitWidth.
  double effectiveFontSize() const;
  // Options the renderer lays the text out with (bounds width, lines, break mode, alignment).
  TextLayoutOptions layoutOptions() const;
  CGSize sizeThatFits(CGSize size) const override;
  std::string visibleText() const override { return text(); }

 private:
  std::string text_;
  std::shared_ptr<NSAttributedString> attributedText_;
  std::shared_ptr<UIFont> font_;
  std::shared_ptr<UIColor> textColor_;
  NSTextAlignment alignment_ = NSTextAlignment::Left;
  int numberOfLines_ = 1;
  NSLineBreakMode lineBreakMode_ = NSLineBreakMode::ByTruncatingTail;
  // What the kept layout was made for: everything the drawn text depends on.
  struct LaidFor {
    unsigned generation = 0;
    CGRect bounds{};
    bool enabled = true, highlighted = false, adjusts = false;
    double minimumScaleFactor = 0;
    const UIColor* highlightedTextColor = nullptr;
    bool operator==(const LaidFor&) const = default;
  };
  LaidFor laidFor_;
  std::unique_ptr<TextPainter::Laid> laid_;
};
