/*
 * Defines the KpLayout helpers: screen sizes read from the main screen's bounds, a view's bottom
 * from its frame, and labels with system fonts.
 */
#include "classify/KpLayout.h"

#include "uikit/UIFont.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UIView.h"

namespace KpLayout {

// The view must not be null.
double bottom(const std::shared_ptr<UIView>& v) { return v->y() + v->height(); }

CGSize screenSize() { return UIScreen::mainScreen().bounds().size; }
double screenW() { return UIScreen::mainScreen().bounds().size.width; }
double screenH() { return UIScreen::mainScreen().bounds().size.height; }

std::shared_ptr<UILabel> label(CGRect frame, const std::string& text, double size) {
  auto l = UILabel::create(frame);
  l->setText(text);
  l->setFont(UIFont::systemFontOfSize(size));
  return l;
}

}  // namespace KpLayout
