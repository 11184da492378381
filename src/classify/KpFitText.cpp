#include "classify/KpFitText.h"

#include <algorithm>
#include <sstream>

#include "uikit/TextLayout.h"
#include "uikit/UIFont.h"
#include "uikit/UILabel.h"

namespace {

// Whether every space-separated word fits the width on a line of its own.
bool wordsFitWidth(const std::string& text, const std::shared_ptr<UIFont>& font, double width) {
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    if (TextLayout::measure(word, font, 0, 1).width > width + 0.01) return false;
  }
  return true;
}

}  // namespace

double KpFitText::fontSize(const std::string& text, const std::shared_ptr<UIFont>& font, CGSize box, int lines,
                           double minimumSize) {
  double size = font->pointSize();
  if (text.empty() || box.width <= 0) return size;
  while (size > minimumSize) {
    auto f = font->fontWithSize(size);
    const CGSize need = TextLayout::measure(text, f, box.width, 0, NSLineBreakMode::ByWordWrapping);
    const bool fitsLines = lines <= 0 || TextLayout::measure(text, f, box.width, lines, NSLineBreakMode::ByWordWrapping)
                                                 .height >= need.height - 0.01;
    if (need.height <= box.height + 0.01 && fitsLines && wordsFitWidth(text, f, box.width)) break;
    size = std::max(minimumSize, size - 0.5);
  }
  return size;
}

void KpFitText::shrink(UILabel& label, double minimumSize) {
  label.setLineBreakMode(NSLineBreakMode::ByWordWrapping);
  auto font = label.font();
  const double size = fontSize(label.text(), font, label.bounds().size, label.numberOfLines(), minimumSize);
  if (size != font->pointSize()) label.setFont(font->fontWithSize(size));
}
