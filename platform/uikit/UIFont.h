#pragma once
// A font: family name, point size, weight. Every family is drawn with the CJK-capable face so that
// measurement and drawing give the same numbers for Latin and Chinese text.
#include <memory>
#include <string>

typedef struct _PangoFontDescription PangoFontDescription;

class UIFont {
 public:
  UIFont(std::string name, double size, bool bold) : name_(std::move(name)), size_(size), bold_(bold) {}

  static std::shared_ptr<UIFont> systemFontOfSize(double size);
  static std::shared_ptr<UIFont> boldSystemFontOfSize(double size);
  // A named font ("ArialMT", "Helvetica-Bold"); a "-Bold" suffix makes it bold.
  static std::shared_ptr<UIFont> fontWithName(const std::string& name, double size);
  std::shared_ptr<UIFont> fontWithSize(double size) const;

  const std::string& fontName() const { return name_; }
  double pointSize() const { return size_; }
  bool isBold() const { return bold_; }

  // The face every font is drawn with.
  static const char* kFamily;
  // A new Pango description (absolute size: one point is one pixel); caller frees it.
  PangoFontDescription* newPangoDescription() const;
  // Line height of one line of this font as the text service lays it out.
  double lineHeight() const;

 private:
  std::string name_;
  double size_;
  bool bold_;
};
