// "/TextBook/...": the pupil's weekly plans (plan list, week check and unlock, a week's task
// list), my textbooks (list, delete, re-order, add), the covers of a region, a textbook's units
// and a unit's knowledge modules. Every id is looked up for the user of the request.
#include <algorithm>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "Routes.h"
#include "TextBookCourse.h"

namespace {

// Energy blocks one week unlock costs. The same constant feeds the price shown by
// beforeGoTaskList, the debit in weekUnlock and its refusal message, so changing it here keeps all
// three in step.
constexpr long long kWeekUnlockCost = 3;

// Used for TextBookName so that a class without a textbook yet sends null. ClassName is sent as it
// stands, so an own textbook still sends "" there.
Value nullIfEmpty(const std::string& text) { return text.empty() ? Value(nullptr) : Value(text); }

// Builds one week entry from a plan_weeks row. Enabled comes from the caller's weekOpen result.
// IsDefault is 1 only for the week equal to the owner's defaultWeek. Preview and review are always
// allowed.
Value weekInfo(const Value& w, long long defaultWeek, bool open) {
  const long long index = w["week_index"].get<long long>();
  return Value{
      {"AllowPreview", 1},
      {"AllowReview", 1},
      {"Enabled", open ? 1 : 0},
      {"IsDefault", index == defaultWeek ? 1 : 0},
      {"TeachingContent", w["teaching_content"]},
      {"TeachingPlanId", w["plan_id"]},
      {"TeachingResult", w["teaching_result"]},
      {"TextBookUnitPartId", w["textbook_unit_id"]},
      {"WeekIndex", index},
      {"WeekIndexName", w["name"]},
  };
}

// Lists the user's owners in their saved order, each with all its plan weeks, and calls weekOpen
// once per week.
Reply planWeekList(Api& api, ApiRequest& req) {
  auto& db = api.context().db();
  Value data = Value::array();
  bool first = true;
  for (const auto& o : TextBookCourse::owners(db, req.userId)) {
    if (!o.textBookId || !o.planId) continue;  // a class without a textbook yet has no plan
    Value weeks = Value::array();
    for (const auto& w : db.query("SELECT plan_id, week_index, name, teaching_content, teaching_result,"
                                  " textbook_unit_id FROM plan_weeks WHERE plan_id = ? ORDER BY week_index",
                                  {o.planId})) {
      weeks.push_back(weekInfo(w, o.defaultWeek,
                               TextBookCourse::weekOpen(db, req.userId, o, w["week_index"].get<long long>())));
    }
    data.push_back(Value{
        {"ClassId", o.classId ? Value(*o.classId) : Value(nullptr)},
        {"ClassName", o.className},
        {"TextBookName", o.textBookName},
        {"TextBookId", o.textBookId},
        {"ClassTextBookIdOrMyTextBookId", o.id},
        {"DefaultWeekIndex", o.defaultWeek},
        {"Type", o.type},
        {"IsDefault", first ? 1 : 0},
        {"ClassTextBookId", o.type == 1 ? Value(o.id) : Value(nullptr)},
        {"code", 0},
        {"TeachingPlanWeekInfoList", weeks},
    });
    // Cleared only after an entry is pushed, so IsDefault goes to the first owner that has a plan,
    // not to the first row. Example: if a class without a textbook comes first and own textbook 2
    // follows, textbook 2 gets IsDefault 1.
    first = false;
  }
  // No plan at all: the app then offers the textbook choice.
  if (data.empty()) return Reply::ok(nullptr, "请先选择教材");
  return Reply::ok(data);
}

// The owner and week a request names, checked against the user and the owner's plan.
struct WeekRef {
  PlanOwner owner;
  long long week = 0;
};

// Failure text goes out through `error`. The owner must be the user's and must have a plan, and
// the week must lie in 1..owner->weeks. Example: with 4 weeks, "5", "0" or "abc" are all refused
// with 教学周不存在.
std::optional<WeekRef> weekRef(Database& db, ApiRequest& req, std::string& error) {
  auto owner = TextBookCourse::owner(db, req.userId, req.fields.trimmed("ClassTextBookIdOrMyTextBookId"));
  if (!owner || !owner->planId) {
    error = "教材不存在";
    return std::nullopt;
  }
  auto week = TextBookCourse::parseId(req.fields.trimmed("WeekIndex"));
  if (!week || *week < 1 || *week > owner->weeks) {
    error = "教学周不存在";
    return std::nullopt;
  }
  return WeekRef{*owner, *week};
}

// A locked week is not a failure: the reply is ok with code changed to 1 and the price in the
// message. The user's energy is not checked here.
Reply beforeGoTaskList(Api& api, ApiRequest& req) {
  auto& db = api.context().db();
  std::string error;
  auto ref = weekRef(db, req, error);
  if (!ref) return Reply::fail(error);
  if (TextBookCourse::weekOpen(db, req.userId, ref->owner, ref->week)) return Reply::ok(nullptr, "本周已开放");
  Reply locked = Reply::ok(nullptr, "解锁本周需要消耗" + std::to_string(kWeekUnlockCost) + "个能量块");
  locked.code = 1;
  return locked;
}

Reply weekUnlock(Api& api, ApiRequest& req) {
  auto& db = api.context().db();
  std::string error;
  auto ref = weekRef(db, req, error);
  if (!ref) return Reply::fail(error);
  // The checks and the debit are one transaction, so two unlocks at once cannot both spend the
  // same energy or both pay for the same week.
  bool open = false, enough = true;
  db.transaction([&] {
    open = TextBookCourse::weekOpen(db, req.userId, ref->owner, ref->week);
    if (open) return;
    // The WHERE clause makes the debit touch a row only when the balance covers the cost. Example:
    // power_count 2 and cost 3 change 0 rows, so `enough` is false and no unlock row is written.
    enough = db.run("UPDATE users SET power_count = power_count - ? WHERE id = ? AND power_count >= ?",
                    {kWeekUnlockCost, req.userId, kWeekUnlockCost}) == 1;
    if (!enough) return;
    // This row is what marks the week unlocked for this owner row. The table's key (user, owner,
    // week) allows one row per week.
    db.run("INSERT INTO week_unlocks (user_id, my_textbook_id, week_index, unlocked_at) VALUES (?, ?, ?, ?)",
           {req.userId, ref->owner.id, ref->week, api.context().now()});
  });
  // Tested first because `enough` stays true when the week was already open and no debit was
  // tried.
  if (open) return Reply::ok(nullptr, "本周已开放");
  if (!enough) return Reply::fail("能量块不足，解锁本周需要" + std::to_string(kWeekUnlockCost) + "个能量块");
  return Reply::ok(nullptr, "解锁成功");
}

// The checks run in order: owner and week, then the plan id, then the week being open, then the
// week row.
Reply taskList(Api& api, ApiRequest& req) {
  auto& db = api.context().db();
  std::string error;
  auto ref = weekRef(db, req, error);
  if (!ref) return Reply::fail(error);
  const auto& o = ref->owner;
  // parseId yields an optional, so a missing or non-numeric TeachingPlanId compares unequal and is
  // refused, as is a plan id of another owner.
  if (TextBookCourse::parseId(req.fields.trimmed("TeachingPlanId")) != o.planId) return Reply::fail("教学计划不存在");
  if (!TextBookCourse::weekOpen(db, req.userId, o, ref->week)) return Reply::fail("本周尚未解锁");
  auto week = db.queryOne(
      "SELECT w.name, w.textbook_unit_id, u.name AS unit_name FROM plan_weeks w"
      " JOIN textbook_units u ON u.id = w.textbook_unit_id WHERE w.plan_id = ? AND w.week_index = ?",
      {o.planId, ref->week});
  // Reached when plan_weeks has no row for an index within the owner's week count, or the week's
  // unit row is gone (inner join).
  if (!week) return Reply::fail("教学周不存在");

  Value infos = Value::array();
  // The left join limits results to this user and this owner row. Tasks with no result get
  // CompleteLevel 0. Tasks are ordered by sort, then id.
  for (const auto& t : db.query(
           "SELECT t.id, t.name, t.level, t.type, COALESCE(r.complete_level, 0) AS complete_level"
           " FROM teaching_tasks t LEFT JOIN task_results r ON r.teaching_task_id = t.id"
           "   AND r.user_id = ? AND r.my_textbook_id = ?"
           " WHERE t.plan_id = ? AND t.week_index = ? ORDER BY t.sort, t.id",
           {req.userId, o.id, o.planId, ref->week})) {
    infos.push_back(Value{{"Name", t["name"]},
                          {"TeachingTaskId", t["id"]},
                          {"Level", t["level"]},
                          {"CompleteLevel", t["complete_level"]},
                          {"Type", t["type"]}});
  }
  // The share of the week's items this pupil has opened for this owner.
  auto counts = db.queryOne(
      "SELECT COUNT(*) AS total, COALESCE(SUM(EXISTS (SELECT 1 FROM footprints f WHERE f.user_id = ?"
      "   AND f.teaching_task_item_id = CAST(i.id AS TEXT) AND f.class_textbook_or_my_textbook = ?)), 0) AS seen"
      " FROM teaching_task_items i JOIN teaching_tasks t ON t.id = i.teaching_task_id"
      " WHERE t.plan_id = ? AND t.week_index = ?",
      {req.userId, std::to_string(o.id), o.planId, ref->week});
  // The aggregate query always returns one row, so counts is dereferenced directly. With no items,
  // total 0 gives 0.0. Example: 3 seen of 12 gives 0.25. The footprints columns are compared as
  // text, hence the CAST and to_string.
  const long long total = (*counts)["total"].get<long long>(), seen = (*counts)["seen"].get<long long>();
  const double percentage = total ? double(seen) / double(total) : 0.0;

  return Reply::ok(Value{
      {"Percentage", percentage},
      {"TextBookId", o.textBookId},
      {"TextBookName", o.textBookName},
      {"TextBookUnitId", (*week)["textbook_unit_id"]},
      {"TextBookUnitName", (*week)["unit_name"]},
      {"WeekIndex", ref->week},
      {"WeekIndexName", (*week)["name"]},
      {"ClassTextBookIdOrMyTextBookId", o.id},
      {"TeachingTaskInfos", infos},
  });
}

// Unlike planWeekList, this lists every owner, including a class without a textbook, whose
// TextBookId is then null.
Reply myTextBookList(Api& api, ApiRequest& req) {
  Value data = Value::array();
  for (const auto& o : TextBookCourse::owners(api.context().db(), req.userId)) {
    data.push_back(Value{{"ClassName", o.className},
                         {"TextBookId", o.textBookId ? Value(o.textBookId) : Value(nullptr)},
                         {"TextBookName", nullIfEmpty(o.textBookName)},
                         {"TextBookItemId", o.id},
                         {"Type", o.type}});
  }
  return Reply::ok(data);
}

Reply deleteMyTextBook(Api& api, ApiRequest& req) {
  auto& db = api.context().db();
  auto o = TextBookCourse::owner(db, req.userId, req.fields.trimmed("TextBookItemId"));
  if (!o) return Reply::fail("教材不存在");
  // Only own textbooks (Type 2) can be removed. A class textbook row is refused.
  if (o->type != 2) return Reply::fail("班级教材不能删除");
  db.run("DELETE FROM my_textbooks WHERE id = ? AND user_id = ?", {o->id, req.userId});
  return Reply::ok(nullptr, "删除成功");
}

// "7_0|3_1|9_2" as (item, position) pairs: items of 1 to 15 digits, positions of 1 to 6; none
// when the text has any other form. One pass over the text, whatever its length.
std::optional<std::vector<std::pair<long long, long long>>> sortPairs(std::string_view text) {
  std::vector<std::pair<long long, long long>> pairs;
  // Reads digits while n <= maxDigits, so it takes one digit more than allowed and then reports
  // failure. A 16-digit item is refused instead of being split. 15 digits always fit in a long
  // long.
  const auto number = [&text](std::size_t maxDigits, long long& out) {
    std::size_t n = 0;
    out = 0;
    while (n < text.size() && n <= maxDigits && text[n] >= '0' && text[n] <= '9') out = out * 10 + (text[n++] - '0');
    text.remove_prefix(n);
    return n >= 1 && n <= maxDigits;
  };
  for (;;) {
    long long item = 0, position = 0;
    // Each pair needs digits, '_' and digits. Empty text fails here, so a parsed result never
    // holds zero pairs.
    if (!number(15, item) || text.empty() || text.front() != '_') return std::nullopt;
    text.remove_prefix(1);
    if (!number(6, position)) return std::nullopt;
    pairs.emplace_back(item, position);
    // End of text right after a pair finishes the list. A trailing "|" fails on the next number.
    // Example: "7_0|3_1" gives (7,0),(3,1).
    if (text.empty()) return pairs;
    if (text.front() != '|') return std::nullopt;
    text.remove_prefix(1);
  }
}

// Every one of the user's items exactly once, the positions 0..n-1 once each.
Reply saveMyTextBookSort(Api& api, ApiRequest& req) {
  auto& db = api.context().db();
  const Reply refused = Reply::fail("教材排序不正确，请刷新后重试");
  const auto parsed = sortPairs(req.field("TextBookItemIdWithIndex"));
  if (!parsed) return refused;
  const auto& pairs = *parsed;
  std::set<long long> mine;
  for (const auto& o : TextBookCourse::owners(db, req.userId)) mine.insert(o.id);
  std::set<long long> items, positions;
  for (const auto& [item, position] : pairs) {
    items.insert(item);
    positions.insert(position);
  }
  // Positions are non-negative, so n distinct values with maximum n-1 are exactly 0..n-1. Example:
  // "7_0|3_2" has maximum 2 for n=2 and is refused.
  const bool permutation = items.size() == pairs.size() && positions.size() == pairs.size() &&
                           (positions.empty() || *positions.rbegin() == static_cast<long long>(pairs.size()) - 1);
  // The items must be exactly the user's owner ids, so a missing, extra or foreign id refuses the
  // whole list.
  if (items != mine || !permutation) return refused;
  // All updates run in one transaction so the new order is written as a whole.
  db.transaction([&] {
    for (const auto& [item, position] : pairs) {
      db.run("UPDATE my_textbooks SET sort = ? WHERE id = ? AND user_id = ?", {position, item, req.userId});
    }
  });
  return Reply::ok(nullptr, "保存成功");
}

// One cover entry. The image path goes through mediaUrl, so a null img stays null.
Value cover(const ApiRequest& req, const Value& row) {
  return Value{{"Img", TextBookCourse::mediaUrl(req, row["img"])}, {"Name", row["name"]}, {"TextBookId", row["id"]}};
}

// Books offered in the region or in a region above it.
Reply textBooksByRegion(Api& api, ApiRequest& req) {
  auto& db = api.context().db();
  const std::string region = req.fields.trimmed("RegionId");
  if (region.empty()) return Reply::fail("请先选择地区");
  if (!db.queryOne("SELECT 1 FROM regions WHERE code = ?", {region})) return Reply::fail("地区不存在");
  Value data = Value::array();
  // The recursive query climbs from the region through parent_code to the top. Example: 320506
  // reaches 320500 and 320000, so books listed for any of those three appear. DISTINCT keeps a
  // book offered at two levels once.
  for (const auto& r : db.query(
           "WITH RECURSIVE up(code, parent) AS ("
           "  SELECT code, parent_code FROM regions WHERE code = ?"
           "  UNION SELECT r.code, r.parent_code FROM regions r JOIN up ON r.code = up.parent)"
           " SELECT DISTINCT t.id, t.name, t.img FROM textbooks t"
           " JOIN textbook_regions tr ON tr.textbook_id = t.id JOIN up ON up.code = tr.region_code"
           " ORDER BY t.id",
           {region})) {
    data.push_back(cover(req, r));
  }
  return Reply::ok(data);
}

Reply createMyTextBook(Api& api, ApiRequest& req) {
  auto& db = api.context().db();
  auto book = TextBookCourse::parseId(req.fields.trimmed("TextBookId"));
  if (!book || !db.queryOne("SELECT 1 FROM textbooks WHERE id = ?", {*book})) return Reply::fail("教材不存在");
  const std::string modeText = req.fields.trimmed("LearningMode");
  // Only the exact texts "1", "2" and "3" pass, so the stoll below cannot throw or read a prefix.
  if (modeText != "1" && modeText != "2" && modeText != "3") return Reply::fail("学习模式不正确");
  const long long mode = std::stoll(modeText);
  // Checked before adding so that every new own textbook has a plan for its mode.
  if (!db.queryOne("SELECT 1 FROM teaching_plans WHERE textbook_id = ? AND learning_mode = ?", {*book, mode})) {
    return Reply::fail("该教材暂无这个学习模式的教学计划");
  }
  // The check and the add in one transaction: of two adds at once the second finds the first.
  return inTransaction(db, [&] {
    for (const auto& o : TextBookCourse::owners(db, req.userId)) {
      // Every owner's textBookId is compared, including a class's, so a book the user already has
      // through a class is refused too.
      if (o.textBookId == *book) return Reply::fail("该教材已在我的教材列表中");
    }
    // The new row's sort is the user's highest plus one (0 if there is none), which places it
    // last.
    db.run(
        "INSERT INTO my_textbooks (user_id, type, textbook_id, learning_mode, default_week, sort, created_at)"
        " VALUES (?, 2, ?, ?, 1, (SELECT COALESCE(MAX(sort) + 1, 0) FROM my_textbooks WHERE user_id = ?), ?)",
        {req.userId, *book, mode, req.userId, api.context().now()});
    return Reply::ok(nullptr, "添加教材成功");
  });
}

Reply unitList(Api& api, ApiRequest& req) {
  auto& db = api.context().db();
  auto book = TextBookCourse::parseId(req.fields.trimmed("TextBookId"));
  if (!book || !db.queryOne("SELECT 1 FROM textbooks WHERE id = ?", {*book})) return Reply::fail("教材不存在");
  Value data = Value::array();
  // Units come in their sort order. An empty list is still a success for a textbook that exists.
  for (const auto& u : db.query("SELECT id, name, img FROM textbook_units WHERE textbook_id = ? ORDER BY sort",
                                {*book})) {
    data.push_back(Value{{"Img", TextBookCourse::mediaUrl(req, u["img"])}, {"TextBookUnitId", u["id"]}, {"Name", u["name"]}});
  }
  return Reply::ok(data);
}

Reply knowledgeModuleList(Api& api, ApiRequest& req) {
  auto& db = api.context().db();
  auto unit = TextBookCourse::parseId(req.fields.trimmed("TextBookUnitId"));
  // Existence is tested before openness, so an unknown unit reports 单元不存在, not the unlock message.
  if (!unit || !TextBookCourse::unitExists(db, *unit)) return Reply::fail("单元不存在");
  if (!TextBookCourse::unitOpen(db, req.userId, *unit)) return Reply::fail("请先解锁本单元");
  Value data = Value::array();
  for (const auto& m : db.query(
           "SELECT name, knowledge_module FROM unit_modules WHERE unit_id = ? ORDER BY knowledge_module", {*unit})) {
    data.push_back(Value{{"Name", m["name"]}, {"KnowledgeModule", m["knowledge_module"]}});
  }
  return Reply::ok(data);
}

}  // namespace

void registerTextBookRoutes(Api& api) {
  // Wraps each handler in a closure that captures api by reference, so api must outlive every
  // registered route.
  auto route = [&api](Reply (*handler)(Api&, ApiRequest&)) {
    return [&api, handler](ApiRequest& req) { return handler(api, req); };
  };
  api.get("/TextBook/TeachingPlanWeekList", Access::User, route(planWeekList));
  api.get("/TextBook/BeforeGoTeachingTaskList", Access::User, route(beforeGoTaskList));
  api.getWrite("/TextBook/TeachingTaskWeekUnlock", Access::User, route(weekUnlock));
  api.get("/TextBook/TeachingTaskList", Access::User, route(taskList));
  api.get("/TextBook/MyTextBookList", Access::User, route(myTextBookList));
  api.postWrite("/TextBook/DeleteMyTextBook", Access::User, route(deleteMyTextBook));
  api.postWrite("/TextBook/SaveMyTextBookSort", Access::User, route(saveMyTextBookSort));
  api.get("/TextBook/GetTextBookListByRegion", Access::User, route(textBooksByRegion));
  api.postWrite("/TextBook/CreateMyTextBook", Access::User, route(createMyTextBook));
  api.get("/TextBook/TextBookUnitList", Access::User, route(unitList));
  api.get("/TextBook/KnowledgeModuleList", Access::User, route(knowledgeModuleList));
}
