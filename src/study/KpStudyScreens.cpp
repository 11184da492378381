/*
 * Fills two registries. KpScreenSlots maps a screen name to a factory that builds the controller
 * from an args Value. KpTaskItemPages maps a module code from 1 to 8 to a factory that builds the
 * exercise page from a parsed record and an optional entry tag. registerAll first installs the
 * page sound and registers the nibs, then fills both registries.
 */
#include "study/KpStudyScreens.h"

#include "support/KpScreenSlots.h"
#include "foundation/Log.h"
#include "study/KpKnowledgeController.h"
#include "study/KpPageSound.h"
#include "study/KpTaskItemController.h"
#include "study/KpTaskItemPages.h"
#include "study/KpZChooseJiaoCaiViewController.h"
#include "study/KpZSelectAreaViewController.h"
#include "study/Kp_PlanStudyController.h"
#include "study/Kp_PleasesStudyContoller.h"
#include "study/Kp_ThereController.h"
#include "study/TaskCell.h"
#include "study/modules/KpDictate.h"
#include "study/modules/KpDictateController.h"
#include "study/modules/KpOtherController.h"
#include "study/modules/KpSentenceViewController.h"
#include "study/modules/KpSpellWordController.h"
#include "study/modules/KpWordCell.h"
#include "study/modules/KpWordViewController.h"
#include "study/modules/KpWriteController.h"
#include "study/modules/KpYuPianController.h"
#include "study/modules/YinJie.h"
#include "uikit/UINavigationController.h"

void KpStudyScreens::registerAll() {
  KpPageSound::install();
  KpZSelectAreaViewController::registerNib();
  TaskCell::registerNib();
  KpWordCell::registerNib();
  YinJie::registerNib();
  registerSlots();
  registerTaskItemPages();
}

void KpStudyScreens::registerSlots() {
  // A factory that takes no args ignores the Value, and each call builds a new controller.
  KpScreenSlots::set("Kp_PlanStudyController", [](const Value&) { return std::make_shared<Kp_PlanStudyController>(); });
  KpScreenSlots::set("Kp_PleasesStudyContoller",
                     [](const Value&) { return std::make_shared<Kp_PleasesStudyContoller>(); });
  KpScreenSlots::set("KpZChooseJiaoCaiViewController", [](const Value& args) {
    auto choose = std::make_shared<KpZChooseJiaoCaiViewController>();
    // Each arg is copied onto the chooser under the same name; challenge is read as an int.
    choose->popFromMain = boolValue(valueFor(args, "popFromMain"));
    choose->flag = boolValue(valueFor(args, "flag"));
    choose->challenge = intValue(valueFor(args, "challenge"));
    return choose;
  });
  // This screen is built through its own make(), not make_shared.
  KpScreenSlots::set("KpZSelectAreaViewController", [](const Value&) { return KpZSelectAreaViewController::make(); });
  KpScreenSlots::set("Kp_ThereController", [](const Value& args) {
    auto units = std::make_shared<Kp_ThereController>();
    units->bookID = stringValue(valueFor(args, "bookID"));
    units->flag = boolValue(valueFor(args, "flag"));
    units->challenge = intValue(valueFor(args, "challenge"));
    units->classId = stringValue(valueFor(args, "classId"));
    units->where = stringValue(valueFor(args, "where"));
    return units;
  });
  // Args are named like the player's properties; `task` is the week task list's reply data.
  KpScreenSlots::set("KpTaskItemController", [](const Value& args) {
    auto player = KpTaskItemController::create();
    player->teachingTaskId = stringValue(valueFor(args, "teachingTaskId"));
    player->bType = stringValue(valueFor(args, "bType"));
    player->isNull = stringValue(valueFor(args, "isNull"));
    player->freiarbeitId = stringValue(valueFor(args, "freiarbeitId"));
    player->textBookUnitId = stringValue(valueFor(args, "textBookUnitId"));
    player->knowledgeModule = stringValue(valueFor(args, "knowledgeModule"));
    player->ClassTextBookIdOrMyTextBookId = stringValue(valueFor(args, "ClassTextBookIdOrMyTextBookId"));
    player->where = stringValue(valueFor(args, "where"));
    player->iSSuiYiXue = boolValue(valueFor(args, "iSSuiYiXue"));
    // task is parsed only when it is an object, and dataSource is kept only when it is an array.
    // Otherwise both keep the player's defaults, and the player's list then has no rows in that
    // mode.
    if (valueFor(args, "task").is_object()) player->task = KpTask::initWithDictionary(valueFor(args, "task"));
    if (valueFor(args, "dataSource").is_array()) player->dataSource = valueFor(args, "dataSource");
    return std::static_pointer_cast<UIViewController>(player);
  });
  // Test training hands a passage to redo over to the passage page (args {"data": the passage
  // object}); no entry tag comes with it.
  KpScreenSlots::set("KpYuPianController", [](const Value& args) {
    auto page = KpYuPianController::create();
    // The passage is parsed from args["data"] and handed over through setYupian.
    page->setYupian(KpYuPian::initWithDIctionary(valueFor(args, "data")));
    return std::static_pointer_cast<UIViewController>(page);
  });
}

void KpStudyScreens::registerTaskItemPages() {
  // Spelling: its own initialiser loads the view.
  KpTaskItemPages::set(1, [](const KpTaskItemRecord& record, const std::optional<std::string>& where) {
    // Each factory checks the record's alternative with get_if. Codes 1, 2, 3 and 7 return an
    // empty pointer for the wrong alternative, and handleReply then shows no page.
    const auto* spell = std::get_if<KpSpellWord>(&record);
    // A lambda with several returns needs them all of one type for its return type to be deduced,
    // hence the empty shared_ptr<UIViewController> here and the cast below.
    if (!spell) return std::shared_ptr<UIViewController>();
    auto page = KpSpellWordController::initWithSpell(*spell);
    // An absent entry tag is stored as an empty string.
    page->where = where.value_or("");
    return std::static_pointer_cast<UIViewController>(page);
  });
  KpTaskItemPages::set(2, [](const KpTaskItemRecord& record, const std::optional<std::string>& where) {
    const auto* words = std::get_if<std::vector<KpWord>>(&record);
    if (!words) return std::shared_ptr<UIViewController>();
    auto page = KpWordViewController::create();
    // The page gets its own copy of the word list.
    page->wordarray = *words;
    page->where = where.value_or("");
    return std::static_pointer_cast<UIViewController>(page);
  });
  // Code 3 ignores the entry tag and copies the sentence into the page.
  KpTaskItemPages::set(3, [](const KpTaskItemRecord& record, const std::optional<std::string>&) {
    const auto* sentence = std::get_if<KpSentence>(&record);
    if (!sentence) return std::shared_ptr<UIViewController>();
    auto page = KpSentenceViewController::create();
    page->sentence = *sentence;
    return std::static_pointer_cast<UIViewController>(page);
  });
  // Codes 4, 5, 6 and 8 always build a page and fill it only when the record holds their
  // alternative. A mismatched record therefore shows an empty page rather than none.
  KpTaskItemPages::set(4, [](const KpTaskItemRecord& record, const std::optional<std::string>& where) {
    auto page = KpYuPianController::create();
    if (auto passage = std::get_if<KpYuPian>(&record)) page->setYupian(*passage);
    // Unlike the others, code 4 passes the optional tag through unchanged, without turning absent
    // into empty.
    page->setWhere(where);
    return std::static_pointer_cast<UIViewController>(page);
  });
  KpTaskItemPages::set(5, [](const KpTaskItemRecord& record, const std::optional<std::string>& where) {
    auto page = KpKnowledgeController::create();
    page->where = where.value_or("");
    if (auto k = std::get_if<KpKnowledge>(&record)) page->knowledge = *k;
    return std::static_pointer_cast<UIViewController>(page);
  });
  KpTaskItemPages::set(6, [](const KpTaskItemRecord& record, const std::optional<std::string>&) {
    auto page = KpWriteController::create();
    if (auto writing = std::get_if<KpWriting>(&record)) page->setWriting(*writing);
    return std::static_pointer_cast<UIViewController>(page);
  });
  KpTaskItemPages::set(7, [](const KpTaskItemRecord& record, const std::optional<std::string>& where) {
    const auto* other = std::get_if<KpOther>(&record);
    if (!other) return std::shared_ptr<UIViewController>();
    auto page = KpOtherController::create();
    page->other = *other;
    page->where = where.value_or("");
    return std::static_pointer_cast<UIViewController>(page);
  });
  KpTaskItemPages::set(8, [](const KpTaskItemRecord& record, const std::optional<std::string>&) {
    auto page = KpDictateController::create();
    // Code 8's record is the raw data Value, parsed here by KpDictate. Any other alternative
    // leaves the page without a dictation.
    if (auto data = std::get_if<Value>(&record)) page->setDictate(KpDictate::initWithDIctionary(*data));
    return std::static_pointer_cast<UIViewController>(page);
  });
}
