/*
 * Keeps the module-code-to-page-factory table and turns a reply's data into the record that a page
 * is built from. The player calls recordFor with the code and data, then make with that record,
 * which uses the registered factory or falls back to the plain name page. commonIds and itemName
 * read the same record whatever type it holds, so the player never has to switch on the code
 * itself.
 */
#include "study/KpTaskItemPages.h"

#include <map>

#include "study/KpTaskItemFallbackPage.h"

namespace {

// A function-local static, so the table exists on first use by any caller, even one running during
// static initialisation.
std::map<int, KpTaskItemPages::Factory>& factories() {
  static std::map<int, KpTaskItemPages::Factory> f;
  return f;
}

// Works for any record type with these four members; each must be an optional string for the
// braced return to build the ids.
template <class R>
KpTaskItemIds idsOf(const R& r) {
  return {r.teachingTaskId, r.teachingTaskItemId, r.ClassTextBookIdOrMyTextBookId, r.freiarbeitId};
}

}  // namespace

// Overwrites any factory already set for the code.
void KpTaskItemPages::set(int code, Factory factory) { factories()[code] = std::move(factory); }

void KpTaskItemPages::remove(int code) { factories().erase(code); }

bool KpTaskItemPages::has(int code) { return factories().count(code) != 0; }

std::optional<KpTaskItemRecord> KpTaskItemPages::recordFor(int code, const Value& data) {
  switch (code) {
    case 1: return KpSpellWord::initWithDictionary(data);
    case 2: {
      std::vector<KpWord> words;
      // Data that is not an array gives an empty word list, and elements that are not objects are
      // skipped, so the list can be shorter than the reply's array.
      if (data.is_array()) {
        for (const auto& element : data) {
          if (element.is_object()) words.push_back(KpWord::initWithDictionary(element));
        }
      }
      return words;
    }
    case 3: return KpSentence::initWithDictionary(data);
    case 4: return KpYuPian::initWithDIctionary(data);
    case 5: return KpKnowledge::initWithDictionary(data);
    case 6: return KpWriting::initWithDictionary(data);
    case 7: return KpOther::initWithDictionary(data);
    // Code 8 keeps the reply's data unchanged; its page builds its own record.
    case 8: return data;
    default: return std::nullopt;
  }
}

std::shared_ptr<UIViewController> KpTaskItemPages::make(int code, const KpTaskItemRecord& record,
                                                       const std::optional<std::string>& where) {
  if (code < 1 || code > 8) return nullptr;
  auto it = factories().find(code);
  // An empty std::function, or a factory that returns null, also ends at the plain name page, so a
  // valid code always gets a page.
  if (it != factories().end() && it->second) {
    if (auto page = it->second(record, where)) return page;
  }
  return std::make_shared<KpTaskItemFallbackPage>(itemName(record));
}

bool KpTaskItemPages::takesWhere(int code) { return code == 1 || code == 2 || code == 4 || code == 5 || code == 7; }

KpTaskItemIds KpTaskItemPages::commonIds(const KpTaskItemRecord& record) {
  return std::visit(
      [](const auto& r) -> KpTaskItemIds {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, std::vector<KpWord>>) {
          // A word list takes the ids of its last word; an empty list gives all four ids as none.
          return r.empty() ? KpTaskItemIds{} : idsOf(r.back());
        } else if constexpr (std::is_same_v<R, Value>) {
          return {recordText(r, "TeachingTaskId"), recordText(r, "TeachingTaskItemId"),
                  recordText(r, "ClassTextBookIdOrMyTextBookId"), recordText(r, "FreiarbeitId")};
        } else {
          return idsOf(r);
        }
      },
      record);
}

std::string KpTaskItemPages::itemName(const KpTaskItemRecord& record) {
  return std::visit(
      [](const auto& r) -> std::string {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, std::vector<KpWord>>) {
          // Names are joined with two spaces, and a separator is added only once something has
          // been written: "a" and "b" give "a  b", but a nameless first word followed by "b" gives
          // just "b".
          std::string names;
          for (const auto& w : r) {
            if (!names.empty()) names += "  ";
            names += w.name.value_or("");
          }
          return names;
        } else if constexpr (std::is_same_v<R, Value>) {
          return recordText(r, "Name").value_or("");
        } else {
          return r.name.value_or("");
        }
      },
      record);
}
