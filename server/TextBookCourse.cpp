/*
 * Turns the user's my_textbooks rows into PlanOwner values and answers checks built on them. One
 * shared query, kOwnerSelect, feeds both owners, which lists every row in the user's sort order,
 * and owner, which narrows it to one id. Class rows (type 1) take textbook, mode and start week
 * from their class. weekOpen combines an owner's default week with week_unlocks rows, while
 * unitOpen, energy and mediaUrl each read one value.
 */
#include "TextBookCourse.h"

namespace {

// Module numbers 1 to 8 map to these names in order; moduleName gives empty text for any other
// number.
const char* const kModules[] = {"单词拼背", "词汇", "句型", "语篇", "知识点", "写作", "其他", "听写"};

// Nullable columns become 0 or empty text, and classId stays unset for a row not tied to a class.
// id, type, default_week and weeks are read as they are.
PlanOwner ownerFromRow(const Value& r) {
  PlanOwner o;
  o.id = r["id"].get<long long>();
  o.type = r["type"].get<long long>();
  if (!r["class_id"].is_null()) o.classId = r["class_id"].get<long long>();
  o.className = r["class_name"].is_null() ? "" : r["class_name"].get<std::string>();
  o.textBookId = r["textbook_id"].is_null() ? 0 : r["textbook_id"].get<long long>();
  o.textBookName = r["textbook_name"].is_null() ? "" : r["textbook_name"].get<std::string>();
  o.learningMode = r["learning_mode"].is_null() ? 0 : r["learning_mode"].get<long long>();
  o.planId = r["plan_id"].is_null() ? 0 : r["plan_id"].get<long long>();
  o.defaultWeek = r["default_week"].get<long long>();
  o.weeks = r["weeks"].get<long long>();
  return o;
}

// Class rows take book, mode and start week from the class, own rows from themselves.
const char* const kOwnerSelect =
    "SELECT m.id, m.type, m.class_id, c.name AS class_name,"
    " COALESCE(c.textbook_id, m.textbook_id) AS textbook_id, t.name AS textbook_name,"
    " COALESCE(c.learning_mode, m.learning_mode) AS learning_mode, p.id AS plan_id,"
    " CASE WHEN m.type = 1 THEN c.start_week ELSE m.default_week END AS default_week,"
    " (SELECT COUNT(*) FROM plan_weeks w WHERE w.plan_id = p.id) AS weeks"
    " FROM my_textbooks m"
    " LEFT JOIN classes c ON c.id = m.class_id"
    " LEFT JOIN textbooks t ON t.id = COALESCE(c.textbook_id, m.textbook_id)"
    " LEFT JOIN teaching_plans p ON p.textbook_id = t.id"
    "   AND p.learning_mode = COALESCE(c.learning_mode, m.learning_mode)"
    " WHERE m.user_id = ?";

}  // namespace

const char* TextBookCourse::moduleName(int module) {
  return module >= 1 && module <= 8 ? kModules[module - 1] : "";
}

std::vector<PlanOwner> TextBookCourse::owners(Database& db, long long userId) {
  std::vector<PlanOwner> out;
  // Ordering by sort and then id keeps the order stable when sort values repeat.
  for (const auto& r : db.query((std::string(kOwnerSelect) + " ORDER BY m.sort, m.id").c_str(), {userId})) {
    out.push_back(ownerFromRow(r));
  }
  return out;
}

std::optional<PlanOwner> TextBookCourse::owner(Database& db, long long userId, const std::string& idText) {
  auto id = parseId(idText);
  if (!id) return std::nullopt;
  // user_id and id are both in the WHERE clause, so another user's row id yields nullopt, the same
  // as an unknown id.
  auto r = db.queryOne((std::string(kOwnerSelect) + " AND m.id = ?").c_str(), {userId, *id});
  if (!r) return std::nullopt;
  return ownerFromRow(*r);
}

bool TextBookCourse::weekOpen(Database& db, long long userId, const PlanOwner& owner, long long week) {
  // With defaultWeek 3, weeks 1 to 3 are open without a lookup; week 4 needs an unlock row for
  // this user and this owner.
  if (week <= owner.defaultWeek) return true;
  return db
      .queryOne("SELECT 1 FROM week_unlocks WHERE user_id = ? AND my_textbook_id = ? AND week_index = ?",
                {userId, owner.id, week})
      .has_value();
}

Value TextBookCourse::mediaUrl(const ApiRequest& req, const Value& path) {
  if (!path.is_string()) return nullptr;
  const std::string p = path.get<std::string>();
  // Only a path starting with '/' gets the request's base URL in front. Empty text and other text
  // come back as stored, and a non-string value gives null.
  if (p.empty() || p.front() != '/') return p;
  return req.baseUrl() + p;
}

long long TextBookCourse::energy(Database& db, long long userId) {
  auto r = db.queryOne("SELECT power_count FROM users WHERE id = ?", {userId});
  // 0 when the user row is missing.
  return r ? (*r)["power_count"].get<long long>() : 0;
}

bool TextBookCourse::unitExists(Database& db, long long unitId) {
  return db.queryOne("SELECT 1 FROM textbook_units WHERE id = ?", {unitId}).has_value();
}

bool TextBookCourse::unitOpen(Database& db, long long userId, long long unitId) {
  // A unit is open when it is marked free or the user has an unlock row for it; an unknown unit id
  // gives false, the same as a locked unit.
  return db
      .queryOne("SELECT 1 FROM textbook_units u WHERE u.id = ? AND (u.free = 1 OR EXISTS ("
                "SELECT 1 FROM unit_unlocks l WHERE l.user_id = ? AND l.unit_id = u.id))",
                {unitId, userId})
      .has_value();
}
