#pragma once
// What the study paths share about the sample course's shape: the id schemes of the seed, the
// knowledge modules' names, and a user's plan owners (a class textbook or an own textbook, by
// the id the app sends as ClassTextBookIdOrMyTextBookId / TextBookItemId), always looked up for
// the user of the request so that another user's id is simply not found.
#include "Formats.h"
#include <optional>
#include <string>
#include <vector>

#include "Api.h"
#include "Database.h"

struct PlanOwner {
  long long id = 0;           // my_textbooks row
  long long type = 0;         // 1 class textbook, 2 own textbook
  std::optional<long long> classId;
  std::string className;      // "" for an own textbook
  long long textBookId = 0;   // 0: the class has no textbook yet
  std::string textBookName;
  long long learningMode = 0;
  long long planId = 0;       // 0: no plan for the book and mode
  long long defaultWeek = 1;  // weeks up to here are open without unlocking
  long long weeks = 0;        // weeks of the plan
};

class TextBookCourse {
 public:
  static long long unitId(long long textBookId, int unit) { return textBookId * 100 + unit; }
  static long long planId(long long textBookId, int mode) { return textBookId * 10 + mode; }
  static long long taskId(long long planId, int week, int n) { return planId * 100 + week * 10 + n; }
  // "单词拼背" .. "听写" for module codes 1..8; "" otherwise.
  static const char* moduleName(int module);

  // A whole decimal number without sign, blanks or leading garbage; nullopt otherwise.
  static std::optional<long long> parseId(const std::string& text) { return Formats::parseId(text); }

  // The user's plan owners in the user's order.
  static std::vector<PlanOwner> owners(Database& db, long long userId);
  // One owner of the user; nullopt for an id that is not the user's (or no number at all).
  static std::optional<PlanOwner> owner(Database& db, long long userId, const std::string& idText);
  // Whether the week is open to the user without (or after) an unlock.
  static bool weekOpen(Database& db, long long userId, const PlanOwner& owner, long long week);

  static bool unitExists(Database& db, long long unitId);
  // Whether free study may enter the unit: free units, and units the user has unlocked.
  static bool unitOpen(Database& db, long long userId, long long unitId);

  // A server path as an absolute URL for the client ("" stays ""); null stays null.
  static Value mediaUrl(const ApiRequest& req, const Value& path);
  // The energy blocks of the user.
  static long long energy(Database& db, long long userId);
};
