/*
 * Builds the teacher's class card in code and turns taps on its three buttons into codes passed to
 * block. registerNib installs the builder once. The builder lays the name, the QR picture and the
 * buttons on KpClassLook's card view and wires each button to its own tap method.
 */
#include "MyClass/KpTeacherClassCell.h"

#include "MyClass/KpClassLook.h"
#include "uikit/UIButton.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIStoryboard.h"

// Each tap method only forwards its fixed code, and a tap is ignored while block is unset.
void KpTeacherClassCell::tapClassMemberBtn() {
  if (block) block(1000);
}
void KpTeacherClassCell::tapTaskBtn() {
  if (block) block(1001);
}
void KpTeacherClassCell::tapDisbandBtn() {
  if (block) block(1002);
}

void KpTeacherClassCell::registerNib() {
  if (UINib::hasNib("KpTeacherClassCell")) return;
  UINib::registerNib("KpTeacherClassCell", [](const std::shared_ptr<void>&) {
    // On the 200-wide card the 110-wide QR picture sits centred at x 45. The 100-wide buttons are
    // centred at x 50 and stacked at 168, 206 and 244; with 32-point heights that leaves 6-point
    // gaps, and the last button ends at 276.
    auto cell = KpTeacherClassCell::create(CGRectMake(0, 0, 200, 291));
    auto content = KpClassLook::card(cell);
    cell->classNameLabel = KpClassLook::title(CGRectMake(10, 6, 180, 40));
    cell->classNameLabel->setNumberOfLines(2);
    content->addSubview(cell->classNameLabel);
    cell->imgQRCode = UIImageView::create(CGRectMake(45, 48, 110, 110));
    cell->imgQRCode->setImage(UIImage::imageNamed("qrcode"));
    content->addSubview(cell->imgQRCode);
    cell->memberBtn = KpClassLook::button("班级成员", CGRectMake(50, 168, 100, 32));
    // The cell itself is the target of all three buttons, so a tap reaches this cell's block.
    cell->memberBtn->addTarget(cell, &KpTeacherClassCell::tapClassMemberBtn, UIControlEventTouchUpInside);
    cell->taskBtn = KpClassLook::button("班级任务", CGRectMake(50, 206, 100, 32));
    cell->taskBtn->addTarget(cell, &KpTeacherClassCell::tapTaskBtn, UIControlEventTouchUpInside);
    cell->quit = KpClassLook::button("解散班级", CGRectMake(50, 244, 100, 32));
    cell->quit->addTarget(cell, &KpTeacherClassCell::tapDisbandBtn, UIControlEventTouchUpInside);
    for (const auto& b : {cell->memberBtn, cell->taskBtn, cell->quit}) content->addSubview(b);
    return std::vector<std::shared_ptr<UIView>>{cell};
  });
}
