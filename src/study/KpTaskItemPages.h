#pragma once
// The pages of the task-item player, one factory per module code (1..8). The player builds the
// item's record from the reply's data, asks here for the page of the code and shows it. A
// factory returns the page with its record already set and its view not yet loaded (except a
// page whose own initialiser loads it), and gives the entry tag to pages that take one. While
// no factory is registered for a code, the player gets a plain page with the item's name, so
// every item can be stepped through.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/Value.h"
#include "study/KpKnowledge.h"
#include "study/KpOther.h"
#include "study/KpSentence.h"
#include "study/KpSpellWord.h"
#include "study/KpWord.h"
#include "study/KpWriting.h"
#include "study/KpYuPian.h"

class UIViewController;

// The record of one item, by module code: 1 spelling, 2 the words, 3 sentence pattern, 4 passage,
// 5 knowledge point, 6 writing, 7 other, 8 the reply's own data (the dictation record is built by
// its page).
using KpTaskItemRecord =
    std::variant<KpSpellWord, std::vector<KpWord>, KpSentence, KpYuPian, KpKnowledge, KpWriting, KpOther, Value>;

// The ids every item carries; none where the record has no such key.
struct KpTaskItemIds {
  std::optional<std::string> teachingTaskId;
  std::optional<std::string> teachingTaskItemId;
  std::optional<std::string> ClassTextBookIdOrMyTextBookId;
  std::optional<std::string> freiarbeitId;
};

class KpTaskItemPages {
 public:
  using Factory = std::function<std::shared_ptr<UIViewController>(const KpTaskItemRecord& record,
                                                                   const std::optional<std::string>& where)>;

  static void set(int code, Factory factory);
  static void remove(int code);
  static bool has(int code);

  // The record of the code built from the reply's data; none for a code outside 1..8.
  static std::optional<KpTaskItemRecord> recordFor(int code, const Value& data);
  // The registered page, or the plain page with the item's name; null for a code outside 1..8.
  static std::shared_ptr<UIViewController> make(int code, const KpTaskItemRecord& record,
                                                const std::optional<std::string>& where);
  // Whether the page of the code has an entry tag (the sentence, writing and dictation pages
  // have none).
  static bool takesWhere(int code);
  // The common ids: of the last word for a word list, read from the data for code 8.
  static KpTaskItemIds commonIds(const KpTaskItemRecord& record);
  // What the plain page shows: the item's name (the words' names for a word list).
  static std::string itemName(const KpTaskItemRecord& record);
};
