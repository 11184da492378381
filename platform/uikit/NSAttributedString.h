#pragma once
// Text with attributes over ranges counted in UTF-16 units (as the platform counts). Later
// attribute runs override the fields they set; unset fields fall through to earlier runs and then
// to the defaults of whoever draws the text.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quartz/CGGeometry.h"

class CTRunDelegate;
class UIColor;
class UIFont;
class NSShadow;

struct NSRange {
  std::size_t location = 0;
  std::size_t length = 0;
  bool operator==(const NSRange&) const = default;
};
inline constexpr std::size_t NSNotFound = static_cast<std::size_t>(-1);
inline NSRange NSMakeRange(std::size_t loc, std::size_t len) { return {loc, len}; }

enum class NSTextAlignment { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };
enum class NSLineBreakMode {
  ByWordWrapping = 0,
  ByCharWrapping = 1,
  ByClipping = 2,
  ByTruncatingHead = 3,
  ByTruncatingTail = 4,
  ByTruncatingMiddle = 5,
};

class NSParagraphStyle {
 public:
  NSLineBreakMode lineBreakMode = NSLineBreakMode::ByWordWrapping;
  NSTextAlignment alignment = NSTextAlignment::Natural;
  CGFloat lineSpacing = 0;
};

// The attribute dictionary: only the fields that are set count.
struct NSTextAttributes {
  std::shared_ptr<UIFont> font;
  std::shared_ptr<UIColor> foregroundColor;
  std::shared_ptr<UIColor> backgroundColor;
  std::shared_ptr<UIColor> strokeColor;
  // Stroke width as a percentage of the font size; negative strokes and fills.
  std::optional<CGFloat> strokeWidth;
  std::shared_ptr<NSShadow> shadow;
  std::shared_ptr<NSParagraphStyle> paragraphStyle;
  std::optional<bool> underline;
  // Sizes a placeholder character for the text layout (images inline with text).
  std::shared_ptr<CTRunDelegate> runDelegate;

  // Fields set in `over` replace this one's.
  void merge(const NSTextAttributes& over);
};

class NSAttributedString {
 public:
  struct Run {
    NSRange range;
    NSTextAttributes attributes;
  };

  NSAttributedString() = default;
  explicit NSAttributedString(std::string text, NSTextAttributes attributes = {});

  const std::string& string() const { return text_; }
  // UTF-16 length.
  std::size_t length() const { return length_; }
  // Attributes in effect at a UTF-16 index (index clamped).
  NSTextAttributes attributesAtIndex(std::size_t index) const;
  const std::vector<Run>& runs() const { return runs_; }

  // Mutation (the mutable form of the platform). Ranges are clamped to the text.
  void addAttributes(const NSTextAttributes& attributes, NSRange range);
  void setAttributes(const NSTextAttributes& attributes, NSRange range);
  void appendAttributedString(const NSAttributedString& other);
  void appendString(const std::string& text, const NSTextAttributes& attributes = {});
  void replaceCharactersInRange(NSRange range, const std::string& text);

  // The whole text as a substring over a UTF-16 range.
  NSAttributedString attributedSubstringFromRange(NSRange range) const;

 private:
  std::string text_;
  std::size_t length_ = 0;
  std::vector<Run> runs_;
};
using NSMutableAttributedString = NSAttributedString;
