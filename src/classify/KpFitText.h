#pragma once
// Fits a text into a fixed box without cutting it: the font shrinks in half-point steps until
// the text, wrapped at word boundaries, takes no more than the box's height and no word is
// wider than the box (a word is never split over two lines, nor cut; each Chinese character is a
// word of its own, as lines break between them). At the minimum size the
// text is drawn as it then comes out.
//
// For labels of several lines, whose platform shrink only covers a single line.
#include <memory>
#include <string>

#include "quartz/CGGeometry.h"

class UIFont;
class UILabel;

class KpFitText {
 public:
  // The largest size from `font`'s down to `minimumSize` with which `text` fits `box` in at
  // most `lines` lines (0: any number).
  static double fontSize(const std::string& text, const std::shared_ptr<UIFont>& font, CGSize box, int lines,
                         double minimumSize);
  // Gives the label that size of its own font for its text, its bounds and its line count, and
  // breaks its lines at words.
  static void shrink(UILabel& label, double minimumSize);
};
