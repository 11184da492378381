/*
 * Registers a builder for the search result cell under its nib name. The builder lays out three
 * caption and value rows on a card, plus a join button whose tap goes through clickJoin to block.
 */
#include "MyClass/KpZSearchClassCell.h"

#include "MyClass/KpClassLook.h"
#include "classify/KpFitText.h"
#include "uikit/UIFont.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"

void KpZSearchClassCell::clickJoin() {
  // With no block set, a tap does nothing.
  if (block) block(500);
}

void KpZSearchClassCell::setClassName(const std::string& name) {
  // The font goes back to 14 first, so a reused cell shrunk for a long name starts from full size
  // again.
  classNameLbl->setFont(UIFont::systemFontOfSize(14));
  classNameLbl->setText(name);
  KpFitText::shrink(*classNameLbl, 9);
}

void KpZSearchClassCell::registerNib() {
  // Registering again is skipped, so repeated calls keep the first builder.
  if (UINib::hasNib("KpZSearchClassCell")) return;
  UINib::registerNib("KpZSearchClassCell", [](const std::shared_ptr<void>&) {
    const double w = UIScreen::mainScreen().bounds().size.width - 20;
    auto cell = std::make_shared<KpZSearchClassCell>(UITableViewCellStyle::Default, "KpZSearchClassCell");
    cell->setFrame(CGRectMake(0, 0, w, 172));
    auto content = KpClassLook::card(cell, "m20");
    std::weak_ptr<KpZSearchClassCell> weak = cell;
    const char* captions[] = {"班级名称：", "班级编号：", "任课教师："};
    std::shared_ptr<UILabel> KpZSearchClassCell::*fields[] = {&KpZSearchClassCell::classNameLbl, &KpZSearchClassCell::classNoLbl,
                                                              &KpZSearchClassCell::classTeacherLbl};
    // The name takes two lines (a long one in a smaller font, see fitName), the others one.
    const double tops[] = {10, 58, 90};
    const double heights[] = {44, 28, 28};
    for (int i = 0; i < 3; ++i) {
      // Example: the name row (top 10, height 44) puts its caption at 10 + (44 - 28) / 2 = 18,
      // beside the middle of the two-line value; the other captions sit at their rows' tops.
      auto caption = KpClassLook::label(CGRectMake(20, tops[i] + (heights[i] - 28) / 2, 80, 28), 14);
      caption->setText(captions[i]);
      content->addSubview(caption);
      auto value = KpClassLook::label(CGRectMake(100, tops[i], w - 120, heights[i]), 14);
      content->addSubview(value);
      (*cell).*(fields[i]) = value;
    }
    cell->classNameLbl->setNumberOfLines(2);
    cell->joinBtn = KpClassLook::button("加入", CGRectMake(w - 110, 126, 90, 34));
    cell->joinBtn->addTarget(cell, &KpZSearchClassCell::clickJoin, UIControlEventTouchUpInside);
    content->addSubview(cell->joinBtn);
    return std::vector<std::shared_ptr<UIView>>{cell};
  });
}
