#include "classify/KpFitText.h"

#include <algorithm>
#include <vector>

#include "uikit/TextLayout.h"
#include "uikit/UIFont.h"
#include "uikit/UILabel.h"
#include "unicode/Utf8.h"

namespace {

// Whether a character is one that lines may break before and after, as between two Chinese
// characters: the CJK scripts, their punctuation and full-width forms.
bool breaksAround(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// The words a line may not be broken inside: runs between blanks, with each CJK character a
// word of its own ("人教版PEP英语" is 人 教 版 PEP 英 语).
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::string word;
  const auto flush = [&] {
    if (!word.empty()) out.push_back(word);
    word.clear();
  };
  for (std::size_t i = 0; i < text.size();) {
    const Utf8::Decoded decoded = Utf8::decode(text, i);
    const std::size_t n = decoded.length;
    const char32_t c = decoded.codePoint;
    const std::string ch = text.substr(i, n);
    i += n;
    if (c == ' ' || c == '\t' || c == '\n') {
      flush();
    } else if (breaksAround(c)) {
      flush();
      out.push_back(ch);
    } else {
      word += ch;
    }
  }
  flush();
  return out;
}

// Whether every word fits the width on a line of its own.
bool wordsFitWidth(const std::string& text, const std::shared_ptr<UIFont>& font, double width) {
  for (const auto& word : words(text)) {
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
