// "/TextBook/GetTeachingTaskList" and "/TextBook/GetLearningModeByTextBookId": the teaching tasks
// of one unit for the task chooser (Type 1 every task, Type 3 those with a test), and the
// learning modes a textbook has a plan in.
#include "ClassStore.h"
#include "Routes.h"

namespace {

long long num(const Value& row, const char* key) { return longLongValue(valueFor(row, key)); }

const char* const kModeNames[] = {"", "正常模式", "慢跑模式", "火箭模式"};

}  // namespace

void registerTextBookTaskChoiceRoutes(Api& api) {
  api.get("/TextBook/GetTeachingTaskList", Access::User, [&api](ApiRequest& req) {
    auto& db = api.context().db();
    auto unit = ClassStore::parseId(req.fields.trimmed("TextBookUnitId"));
    const std::string type = req.fields.trimmed("Type");
    if (!unit || (type != "1" && type != "3")) return Reply::fail("该单元下没有任务");
    // The unit as the plan of the book's lowest learning mode teaches it, week by week.
    auto plan = db.queryOne(
        "SELECT p.id FROM teaching_plans p JOIN textbook_units u ON u.textbook_id = p.textbook_id"
        " WHERE u.id = ? ORDER BY p.learning_mode LIMIT 1",
        {*unit});
    Value list = Value::array();
    if (plan) {
      for (const auto& r : db.query(
               "SELECT t.id, t.name, w.name AS week FROM teaching_tasks t JOIN plan_weeks w"
               " ON w.plan_id = t.plan_id AND w.week_index = t.week_index"
               " WHERE t.plan_id = ? AND t.textbook_unit_id = ? AND (? = 1 OR t.type = 1)"
               " ORDER BY t.week_index, t.sort",
               {num(*plan, "id"), *unit, type == "1" ? 1LL : 3LL})) {
        list.push_back(Value{{"TeachingTaskId", std::to_string(num(r, "id"))},
                             {"Name", stringValue(valueFor(r, "week")) + " " + stringValue(valueFor(r, "name"))}});
      }
    }
    if (list.empty()) return Reply::fail("该单元下没有任务");
    return Reply::ok(list);
  });

  api.get("/TextBook/GetLearningModeByTextBookId", Access::User, [&api](ApiRequest& req) {
    auto& db = api.context().db();
    auto book = ClassStore::parseId(req.fields.trimmed("TextBookId"));
    Value list = Value::array();
    if (book) {
      for (const auto& r : db.query("SELECT learning_mode FROM teaching_plans WHERE textbook_id = ? ORDER BY learning_mode",
                                    {*book})) {
        const long long mode = num(r, "learning_mode");
        list.push_back(Value{{"LearningMode", mode}, {"Name", kModeNames[mode >= 1 && mode <= 3 ? mode : 0]}});
      }
    }
    if (list.empty()) return Reply::fail("该教材还没有学习模式");
    return Reply::ok(list);
  });
}
