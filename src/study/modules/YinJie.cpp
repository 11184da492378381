/*
 * Builds a syllable view through the nib registry. registerNib installs a builder for "YinJie"
 * only when none is registered; the builder makes a 60×32 view whose label and button share its
 * top 30 points, with a 1-point grey line at y 31. viewFromNIB loads the nib and takes its first
 * object.
 */
#include "study/modules/YinJie.h"

#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIStoryboard.h"

std::shared_ptr<YinJie> YinJie::viewFromNIB() {
  auto objects = UINib::loadNibNamed("YinJie");
  // Null when the nib yields nothing or its first object is no YinJie.
  return objects.empty() ? nullptr : std::dynamic_pointer_cast<YinJie>(objects.front());
}

void YinJie::registerNib() {
  if (UINib::hasNib("YinJie")) return;
  UINib::registerNib("YinJie", [](const std::shared_ptr<void>&) {
    auto view = YinJie::create(CGRectMake(0, 0, 60, 32));
    auto name = UILabel::create(CGRectMake(0, 0, 60, 30));
    name->setFont(UIFont::systemFontOfSize(15));
    name->setTextAlignment(NSTextAlignment::Center);
    auto url = UIButton::buttonWithType(UIButtonType::Custom);
    url->setFrame(CGRectMake(0, 0, 60, 30));
    auto line = UIView::create(CGRectMake(0, 31, 60, 1));
    line->setBackgroundColor(UIColor::lightGrayColor());
    view->addSubview(name);
    view->addSubview(url);
    view->addSubview(line);
    view->name = name;
    view->url = url;
    view->line = line;
    return std::vector<std::shared_ptr<UIView>>{view};
  });
}
