/*
 * Registers page factories with the task-item player by module code, plus one screen-slot factory
 * for the passage page. Each factory always builds its page but hands it the record only when the
 * record holds the type that page reads; otherwise the page is returned without data.
 */
#include "study/modules/KpDictationPages.h"

#include "study/modules/KpDictate.h"
#include "study/modules/KpDictateController.h"
#include "study/modules/KpWriteController.h"
#include "study/modules/KpYuPianController.h"
#include "support/KpScreenSlots.h"
#include "study/KpTaskItemPages.h"

void KpDictationPages::registerAll() {
  KpTaskItemPages::set(4, [](const KpTaskItemRecord& record, const std::optional<std::string>& where) {
    auto page = KpYuPianController::create();
    if (auto passage = std::get_if<KpYuPian>(&record)) page->setYupian(*passage);
    // Only the passage page receives the entry tag; the writing and dictation factories ignore it.
    page->setWhere(where);
    return std::static_pointer_cast<UIViewController>(page);
  });
  KpTaskItemPages::set(6, [](const KpTaskItemRecord& record, const std::optional<std::string>&) {
    auto page = KpWriteController::create();
    if (auto writing = std::get_if<KpWriting>(&record)) page->setWriting(*writing);
    return std::static_pointer_cast<UIViewController>(page);
  });
  KpTaskItemPages::set(8, [](const KpTaskItemRecord& record, const std::optional<std::string>&) {
    auto page = KpDictateController::create();
    // The dictation record comes as a raw Value and is parsed here with initWithDIctionary.
    if (auto data = std::get_if<Value>(&record)) page->setDictate(KpDictate::initWithDIctionary(*data));
    return std::static_pointer_cast<UIViewController>(page);
  });
  // Test training hands a passage to redo over to the passage page; no entry tag comes with it.
  KpScreenSlots::set("KpYuPianController", [](const Value& args) {
    auto page = KpYuPianController::create();
    // The slot's args carry the passage under "data"; setWhere is never called on this path.
    page->setYupian(KpYuPian::initWithDIctionary(valueFor(args, "data")));
    return std::static_pointer_cast<UIViewController>(page);
  });
}
