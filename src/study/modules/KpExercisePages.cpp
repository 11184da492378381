/*
 * Fills the task-item player's registry for module codes 1, 2, 3 and 7 after registering the word
 * and YinJie nibs, then lets the dictation family add 4, 6, 8 and the passage slot. Each factory
 * here first checks the record's variant type and returns an empty pointer when it does not match,
 * so no page is built for a record of the wrong kind. The entry tag is stored on the spelling,
 * word and other pages and dropped by the sentence page.
 */
#include "study/modules/KpExercisePages.h"

#include "study/modules/KpOtherController.h"
#include "study/modules/KpSentenceViewController.h"
#include "study/modules/KpSpellWordController.h"
#include "study/modules/KpWordCell.h"
#include "study/modules/KpWordViewController.h"
#include "study/modules/YinJie.h"
#include "study/modules/KpDictationPages.h"
#include "support/KpScreenSlots.h"
#include "study/KpTaskItemPages.h"

void KpExercisePages::registerAll() {
  KpWordCell::registerNib();
  YinJie::registerNib();

  // Spelling: its own initialiser loads the view.
  KpTaskItemPages::set(1, [](const KpTaskItemRecord& record, const std::optional<std::string>& where) {
    const auto* spell = std::get_if<KpSpellWord>(&record);
    // An empty pointer here means no page is built for this record.
    if (!spell) return std::shared_ptr<UIViewController>();
    auto page = KpSpellWordController::initWithSpell(*spell);
    // A missing entry tag is stored as an empty string.
    page->where = where.value_or("");
    return std::static_pointer_cast<UIViewController>(page);
  });
  KpTaskItemPages::set(2, [](const KpTaskItemRecord& record, const std::optional<std::string>& where) {
    const auto* words = std::get_if<std::vector<KpWord>>(&record);
    if (!words) return std::shared_ptr<UIViewController>();
    auto page = KpWordViewController::create();
    // The page keeps its own copy of the word list.
    page->wordarray = *words;
    page->where = where.value_or("");
    return std::static_pointer_cast<UIViewController>(page);
  });
  KpTaskItemPages::set(3, [](const KpTaskItemRecord& record, const std::optional<std::string>&) {
    const auto* sentence = std::get_if<KpSentence>(&record);
    if (!sentence) return std::shared_ptr<UIViewController>();
    auto page = KpSentenceViewController::create();
    // The sentence page takes no entry tag, so the second argument goes unused.
    page->sentence = *sentence;
    return std::static_pointer_cast<UIViewController>(page);
  });
  KpTaskItemPages::set(7, [](const KpTaskItemRecord& record, const std::optional<std::string>& where) {
    const auto* other = std::get_if<KpOther>(&record);
    if (!other) return std::shared_ptr<UIViewController>();
    auto page = KpOtherController::create();
    page->other = *other;
    // Same tag handling as spelling and words.
    page->where = where.value_or("");
    return std::static_pointer_cast<UIViewController>(page);
  });
  // Each page family adds its own lines here.
  KpDictationPages::registerAll();  // passage 4, writing 6, dictation 8, "KpYuPianController"
}
