/*
 * Registers at start-up the class pages' nibs, their three storyboard scenes and the task-chooser
 * screen slot, so that later lookups by name find them.
 */
#include "MyClass/KpClassScreens.h"

#include "MyClass/KpAddClassView.h"
#include "MyClass/KpMemberCell.h"
#include "MyClass/KpMemberPage.h"
#include "MyClass/KpModleCell.h"
#include "MyClass/KpMyClassPage.h"
#include "MyClass/KpStudentClassCell.h"
#include "MyClass/KpTaskCell.h"
#include "MyClass/KpTaskChoose.h"
#include "MyClass/KpTaskInfoCell.h"
#include "MyClass/KpTaskPage.h"
#include "MyClass/KpTeacherClassCell.h"
#include "MyClass/KpZChallengeCell.h"
#include "MyClass/KpZMemberCell.h"
#include "MyClass/KpZSearchClassCell.h"
#include "support/KpScreenSlots.h"
#include "uikit/UIStoryboard.h"

void KpClassScreens::registerAll() {
  KpTeacherClassCell::registerNib();
  KpStudentClassCell::registerNib();
  KpAddClassView::registerNib();
  KpZSearchClassCell::registerNib();
  KpMemberCell::registerNib();
  KpModleCell::registerNib();
  KpTaskCell::registerNib();
  KpTaskInfoCell::registerNib();
  KpZMemberCell::registerNib();
  KpZChallengeCell::registerNib();
  UIStoryboard::registerScene("MyClass", "KpMyClassPage", [] { return KpMyClassPage::create(); });
  UIStoryboard::registerScene("MyClass", "KpMemberPage", [] { return KpMemberPage::create(); });
  UIStoryboard::registerScene("MyClass", "KpTaskPage", [] { return KpTaskPage::create(); });
  // The slot reads "bookUnitId" as text and "Type" as an integer from its arguments. A missing
  // "bookUnitId" gives the chooser an empty text.
  KpScreenSlots::set("KpTaskChoose", [](const Value& args) {
    auto chooser = KpTaskChoose::create();
    chooser->bookUnitId = stringValue(valueFor(args, "bookUnitId"));
    chooser->Type = intValue(valueFor(args, "Type"));
    return chooser;
  });
}
