/*
 * Creates font values and turns them into Pango descriptions and measured line heights.
 */
#include "uikit/UIFont.h"

#include <pango/pango.h>

#include "uikit/TextLayout.h"

const char* UIFont::kFamily = "WenQuanYi Micro Hei";

std::shared_ptr<UIFont> UIFont::systemFontOfSize(double size) { return std::make_shared<UIFont>(".SFUIText", size, false); }
std::shared_ptr<UIFont> UIFont::boldSystemFontOfSize(double size) {
  return std::make_shared<UIFont>(".SFUIText-Bold", size, true);
}

std::shared_ptr<UIFont> UIFont::fontWithName(const std::string& name, double size) {
  // Any name containing Bold or bold counts as bold, so "Helvetica-BoldOblique" is bold too.
  bool bold = name.find("Bold") != std::string::npos || name.find("bold") != std::string::npos;
  return std::make_shared<UIFont>(name, size, bold);
}

std::shared_ptr<UIFont> UIFont::fontWithSize(double size) const { return std::make_shared<UIFont>(name_, size, bold_); }

PangoFontDescription* UIFont::newPangoDescription() const {
  PangoFontDescription* d = pango_font_description_new();
  // The stored name is not used here: every font draws with kFamily, and only the weight and size
  // vary.
  pango_font_description_set_family(d, kFamily);
  pango_font_description_set_weight(d, bold_ ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  // The absolute size is in Pango units, so a 17-point font becomes 17 * PANGO_SCALE, one point
  // per pixel.
  pango_font_description_set_absolute_size(d, size_ * PANGO_SCALE);
  return d;
}

double UIFont::lineHeight() const {
  // measure takes a shared font, so an equal copy is made to pass to it.
  auto self = std::make_shared<UIFont>(name_, size_, bold_);
  return TextLayout::measure("Ag", self).height;
}
