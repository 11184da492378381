/*
 * Builds the pupil's class card in code and registers it under the nib name "KpStudentClassCell".
 * Each of its four buttons passes its own fixed code to `block`.
 */
#include "MyClass/KpStudentClassCell.h"

#include "MyClass/KpClassLook.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UIStoryboard.h"

// Each tap passes its code on only when `block` is set; a card without a block ignores taps.
void KpStudentClassCell::clickTask() {
  if (block) block(3000);
}
void KpStudentClassCell::clickChange() {
  if (block) block(3001);
}
void KpStudentClassCell::clickMember() {
  if (block) block(3002);
}
void KpStudentClassCell::clickQuit() {
  if (block) block(3003);
}

void KpStudentClassCell::registerNib() {
  // Registers the card once; later calls return at once.
  if (UINib::hasNib("KpStudentClassCell")) return;
  UINib::registerNib("KpStudentClassCell", [](const std::shared_ptr<void>&) {
    auto cell = KpStudentClassCell::create(CGRectMake(0, 0, 200, 291));
    auto content = KpClassLook::card(cell);
    cell->classNameLbl = KpClassLook::title(CGRectMake(10, 20, 180, 40));
    cell->classNameLbl->setNumberOfLines(2);
    content->addSubview(cell->classNameLbl);
    struct Row {
      const char* title;
      void (KpStudentClassCell::*action)();
    };
    const Row rows[] = {{"班级任务", &KpStudentClassCell::clickTask},
                        {"我的挑战", &KpStudentClassCell::clickChange},
                        {"我的同学", &KpStudentClassCell::clickMember},
                        {"退出班级", &KpStudentClassCell::clickQuit}};
    // The buttons stack from y 80, 48 points apart: 80, 128, 176 and 224. The last ends at 258
    // inside the 291-point card.
    double y = 80;
    for (const auto& r : rows) {
      auto b = KpClassLook::button(r.title, CGRectMake(50, y, 100, 34));
      b->addTarget(cell, r.action, UIControlEventTouchUpInside);
      content->addSubview(b);
      y += 48;
    }
    return std::vector<std::shared_ptr<UIView>>{cell};
  });
}
