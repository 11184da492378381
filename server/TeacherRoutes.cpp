// "/Teacher/...": a teacher's classes (create, list, dissolve), their pupils, their textbook,
// learning mode and start week, and the tasks given to them with each pupil's progress. Every
// class id is looked up among the caller's own classes. Also the class QR pictures under
// "/media/classqr/<id>.png" (the text is the class's No, which a class search finds).
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ClassStore.h"
#include "PngWriter.h"
#include "Routes.h"
#include "TextBookCourse.h"
#include "TextRule.h"

namespace {

using ClassStore::ownClass;
using ClassStore::parseId;

// Reads a row column as a 64-bit integer; every id and time in these routes goes through it, and
// ids go back to the app as decimal text via std::to_string.
long long num(const Value& row, const char* key) { return longLongValue(valueFor(row, key)); }

// Characters of UTF-8 text (lead bytes).
std::size_t characters(const std::string& s) {
  std::size_t n = 0;
  // Counts each byte whose top two bits are not 10, so continuation bytes are skipped. A name of
  // 30 three-byte characters (90 bytes) counts as 30 and passes; a 31st character is refused.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Every route below that takes a ClassId gives this one reply whether the id fails to parse, names
// no class, or names another teacher's class.
const char* const kNotYours = "没有找到这个班级";
// Far more classes than any teacher keeps; it bounds what one account can make.
constexpr long long kMaxClassesPerTeacher = 200;

// The state of a pupil's work on a task, by how many of its `total` items the pupil opened.
std::string taskState(long long opened, long long total) {
  // With total 4, opened 2 is in progress and opened 4 is finished. A task with no items has
  // opened 0 for every pupil, so its state is always empty text.
  if (opened == 0) return "";
  return opened >= total ? "已完成" : "进行中";
}

}  // namespace

void registerTeacherRoutes(Api& api) {
  // Only classes whose teacher_id is the caller are listed, oldest id first; having none still
  // answers success with an empty list.
  api.get("/Teacher/ClassList", Access::User, [&api](ApiRequest& req) {
    auto& db = api.context().db();
    Value list = Value::array();
    for (const auto& r : db.query("SELECT id, name, textbook_id FROM classes WHERE teacher_id = ? ORDER BY id", {req.userId})) {
      // A class whose teacher has not yet chosen a textbook sends a null TextBookId.
      Value book = r["textbook_id"].is_null() ? Value(nullptr) : Value(std::to_string(num(r, "textbook_id")));
      list.push_back(Value{{"ClassId", std::to_string(num(r, "id"))},
                           {"Name", r["name"]},
                           {"TextBookId", book},
                           {"QrCode", ClassStore::qrUrl(req, num(r, "id"))}});
    }
    return Reply::ok(list);
  });

  api.postWrite("/Teacher/CreateClass", Access::User, [&api](ApiRequest& req) {
    auto& db = api.context().db();
    // The checks run in this order (role, empty name, control characters, length) before any
    // transaction starts.
    if (!ClassStore::isTeacher(db, req.userId)) return Reply::fail("只有老师可以创建班级");
    const std::string name = req.fields.name("Name");
    if (name.empty()) return Reply::fail("班级名称不能为空");
    if (!TextRule::acceptable(name, TextRule::Lines::None)) {
      return Reply::fail(TextRule::oneLineRefusal(name, "班级名称不能包含换行或制表符"));
    }
    if (characters(name) > 30) return Reply::fail("班级名称不能超过30个字");
    return inTransaction(db, [&] {
      // The count is read inside the same transaction as the insert below.
      if (num(*db.queryOne("SELECT COUNT(*) AS n FROM classes WHERE teacher_id = ?", {req.userId}), "n") >=
          kMaxClassesPerTeacher) {
        return Reply::fail("每位老师最多创建" + std::to_string(kMaxClassesPerTeacher) + "个班级，请先解散不用的班级");
      }
      // One generator per thread, seeded once, so worker threads never share generator state and
      // need no lock.
      static thread_local std::mt19937 random{std::random_device{}()};
      // Class numbers are always six digits, from 100000 to 999999.
      std::uniform_int_distribution<int> six(100000, 999999);
      std::string no;
      // Draws again while an existing class already has the number. A dissolved class's row is
      // deleted, so its number may be drawn again later.
      do {
        no = std::to_string(six(random));
      } while (db.queryOne("SELECT 1 FROM classes WHERE no = ?", {no}));
      // Textbook, learning mode and start week are left unset here, so ClassList sends a null
      // TextBookId until SaveClassTextBookStartWeek runs.
      db.run("INSERT INTO classes (no, name, teacher_id, created_at) VALUES (?, ?, ?, ?)",
             {no, name, req.userId, api.context().now()});
      // The new id goes back as text, like every other id these routes send.
      return Reply::ok(std::to_string(db.lastInsertId()), "班级创建成功");
    });
  });

  api.postWrite("/Teacher/DissolutionClass", Access::User, [&api](ApiRequest& req) {
    auto& db = api.context().db();
    // cls holds the numeric class id only when the trimmed text names one of the caller's classes.
    auto cls = ownClass(db, req.userId, req.fields.trimmed("ClassId"));
    if (!cls) return Reply::fail(kNotYours);
    // The class's open challenge attempts close with it: submitted later, they still answer the
    // pupil but make no challenge.
    db.transaction([&] {
      db.run("UPDATE challenge_attempts SET done = 1 WHERE class_id = ? AND done = 0", {*cls});
      db.run("DELETE FROM classes WHERE id = ?", {*cls});
    });
    return Reply::ok(nullptr, "班级已解散");
  });

  api.get("/Teacher/ClassStudentList", Access::User, [&api](ApiRequest& req) {
    auto& db = api.context().db();
    auto cls = ownClass(db, req.userId, req.fields.trimmed("ClassId"));
    if (!cls) return Reply::fail(kNotYours);
    Value list = Value::array();
    // Ordered by joining time with user id breaking ties, so the order is stable;
    // ClassTaskInfoList lists pupils in the same order.
    for (const auto& r : db.query(
             "SELECT u.id, u.nick_name, u.user_name, u.avatar, m.joined_at FROM class_members m JOIN users u"
             " ON u.id = m.user_id WHERE m.class_id = ? ORDER BY m.joined_at, u.id",
             {*cls})) {
      list.push_back(Value{{"StudentId", std::to_string(num(r, "id"))},
                           {"StudentName", ClassStore::displayName(r)},
                           {"CreatedDateTime", ClassStore::dateText(num(r, "joined_at"))},
                           {"Avatar", ClassStore::avatarUrl(req, r["avatar"])}});
    }
    // A class without members answers failure, not an empty list.
    if (list.empty()) return Reply::fail("该班级没有成员");
    return Reply::ok(list);
  });

  api.postWrite("/Teacher/RemvoeStudent", Access::User, [&api](ApiRequest& req) {
    auto& db = api.context().db();
    auto cls = ownClass(db, req.userId, req.fields.trimmed("ClassId"));
    if (!cls) return Reply::fail(kNotYours);
    auto pupil = parseId(req.fields.trimmed("StudentId"));
    // memberClass takes the class id as text, so the numeric cls is turned back into a string.
    if (!pupil || !ClassStore::memberClass(db, *pupil, std::to_string(*cls))) return Reply::fail("该学生不在这个班级");
    // Membership, the pupil's type 1 textbook row for this class, and the pupil's challenges in
    // this class are all removed in one transaction. The pupil's other textbook rows stay.
    return inTransaction(db, [&] {
      db.run("DELETE FROM class_members WHERE class_id = ? AND user_id = ?", {*cls, *pupil});
      db.run("DELETE FROM my_textbooks WHERE user_id = ? AND class_id = ? AND type = 1", {*pupil, *cls});
      ClassStore::endChallengesOf(db, *cls, *pupil);
      return Reply::ok(nullptr, "移除成功");
    });
  });

  api.get("/Teacher/WeekTeachingPlanList", Access::User, [&api](ApiRequest& req) {
    auto& db = api.context().db();
    // Needs only the teacher role; no class is named here, only a textbook and a learning mode.
    if (!ClassStore::isTeacher(db, req.userId)) return Reply::fail("只有老师可以设置班级教材");
    auto book = parseId(req.fields.trimmed("TextBookId"));
    auto mode = parseId(req.fields.trimmed("LearningMode"));
    // The plan is looked up only when both values parse; a missing value and an unknown pair get
    // the same refusal.
    auto plan = book && mode ? db.queryOne("SELECT id FROM teaching_plans WHERE textbook_id = ? AND learning_mode = ?",
                                           {*book, *mode})
                             : std::nullopt;
    if (!plan) return Reply::fail("该教材模式下未设置教学规划信息");
    Value weeks = Value::array();
    for (const auto& w : db.query(
             "SELECT w.week_index, w.name, u.name AS unit FROM plan_weeks w JOIN textbook_units u"
             " ON u.id = w.textbook_unit_id WHERE w.plan_id = ? ORDER BY w.week_index",
             {num(*plan, "id")})) {
      Value tasks = Value::array();
      for (const auto& t : db.query(
               "SELECT t.name, u.name AS unit FROM teaching_tasks t JOIN textbook_units u ON u.id = t.textbook_unit_id"
               " WHERE t.plan_id = ? AND t.week_index = ? ORDER BY t.sort",
               {num(*plan, "id"), num(w, "week_index")})) {
        // TextBookUnitPart is always sent as empty text.
        tasks.push_back(Value{{"TaskName", t["name"]}, {"TextBookUnit", t["unit"]}, {"TextBookUnitPart", ""}});
      }
      weeks.push_back(
          Value{{"WeekIndex", num(w, "week_index")}, {"WeekIndexName", w["name"]}, {"TeachingTaskList", tasks}});
    }
    return Reply::ok(weeks);
  });

  api.postWrite("/Teacher/SaveClassTextBookStartWeek", Access::User, [&api](ApiRequest& req) {
    auto& db = api.context().db();
    auto cls = ownClass(db, req.userId, req.fields.trimmed("ClassId"));
    if (!cls) return Reply::fail(kNotYours);
    auto book = parseId(req.fields.trimmed("TextBookId"));
    if (!book || !db.queryOne("SELECT 1 FROM textbooks WHERE id = ?", {*book})) return Reply::fail("没有找到这本教材");
    auto mode = parseId(req.fields.trimmed("LearningMode"));
    // The learning mode is limited to 1 through 3 before any week is looked up.
    if (!mode || *mode < 1 || *mode > 3) return Reply::fail("请选择学习模式");
    auto week = parseId(req.fields.trimmed("WeekIndex"));
    // The week must exist in the plan for that textbook and mode. With book 7, mode 2 and week 5,
    // the save goes ahead only if that plan has a week with index 5.
    if (!week || !db.queryOne("SELECT 1 FROM plan_weeks w JOIN teaching_plans p ON p.id = w.plan_id"
                              " WHERE p.textbook_id = ? AND p.learning_mode = ? AND w.week_index = ?",
                              {*book, *mode, *week})) {
      return Reply::fail("该教材没有这一周");
    }
    // These three columns are what kOwnerSelect reads for class rows (type 1), so pupils' class
    // textbooks follow this setting.
    db.run("UPDATE classes SET textbook_id = ?, learning_mode = ?, start_week = ? WHERE id = ?",
           {*book, *mode, *week, *cls});
    return Reply::ok(nullptr, "设置成功");
  });

  api.get("/Teacher/ClassTaskList", Access::User, [&api](ApiRequest& req) {
    auto& db = api.context().db();
    auto cls = ownClass(db, req.userId, req.fields.trimmed("ClassId"));
    if (!cls) return Reply::fail(kNotYours);
    Value list = Value::array();
    // Inner joins: a class task whose teaching task, plan week or unit row is missing is left out
    // of the list.
    for (const auto& r : db.query(
             "SELECT c.id, c.teaching_task_id, c.created_at, t.name, w.name AS week, u.img FROM class_tasks c"
             " JOIN teaching_tasks t ON t.id = c.teaching_task_id JOIN plan_weeks w"
             " ON w.plan_id = t.plan_id AND w.week_index = t.week_index JOIN textbook_units u ON u.id = t.textbook_unit_id"
             " WHERE c.class_id = ? ORDER BY c.id",
             {*cls})) {
      list.push_back(Value{{"ClassTaskId", std::to_string(num(r, "id"))},
                           {"TeachingTaskId", std::to_string(num(r, "teaching_task_id"))},
                           {"Title", stringValue(r["week"]) + " " + stringValue(r["name"])},
                           {"Img", TextBookCourse::mediaUrl(req, r["img"])},
                           {"CreatedDateTime", ClassStore::dateText(num(r, "created_at"))}});
    }
    if (list.empty()) return Reply::fail("该班级还未添加任务");
    return Reply::ok(list);
  });

  api.postWrite("/Teacher/SaveClassTask", Access::User, [&api](ApiRequest& req) {
    auto& db = api.context().db();
    auto cls = ownClass(db, req.userId, req.fields.trimmed("ClassId"));
    if (!cls) return Reply::fail(kNotYours);
    // The field holds one or more task ids separated by '|', such as "12|15|20".
    const std::string text = req.fields.trimmed("TeachingTaskId");
    std::vector<long long> ids;
    std::set<long long> seen;
    std::size_t start = 0;
    while (true) {
      const auto bar = text.find('|', start);
      // For "12|15", the first piece runs from 0 to the bar at 2 and gives "12"; start then
      // becomes 3, no further bar is found, and the rest, "15", is parsed.
      auto id = parseId(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
      // The first bad piece refuses the whole batch before anything is written; this includes a
      // repeat such as "12|12", caught by seen.
      if (!id || !seen.insert(*id).second || !db.queryOne("SELECT 1 FROM teaching_tasks WHERE id = ?", {*id})) {
        return Reply::fail("任务编号不正确");
      }
      ids.push_back(*id);
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    // The limit is checked only after every piece has been parsed and looked up.
    if (ids.size() > 50) return Reply::fail("一次最多添加50个任务");
    return inTransaction(db, [&] {
      // A batch holding a task the class has already is refused whole, naming each such task as
      // the task lists name it.
      std::string held;
      // Every task the class already holds is collected before refusing, joined with "、", so one
      // reply names them all.
      for (long long id : ids) {
        auto task = db.queryOne(
            "SELECT t.name, w.name AS week FROM class_tasks c JOIN teaching_tasks t ON t.id = c.teaching_task_id"
            " JOIN plan_weeks w ON w.plan_id = t.plan_id AND w.week_index = t.week_index"
            " WHERE c.class_id = ? AND c.teaching_task_id = ?",
            {*cls, id});
        if (task) held += (held.empty() ? "" : "、") + stringValue((*task)["week"]) + " " + stringValue((*task)["name"]);
      }
      if (!held.empty()) return Reply::fail("该任务已存在：" + held);
      // One time for the whole batch, so tasks added together share the same CreatedDateTime.
      const long long now = api.context().now();
      for (long long id : ids) {
        db.run("INSERT INTO class_tasks (class_id, teaching_task_id, created_at) VALUES (?, ?, ?)", {*cls, id, now});
      }
      return Reply::ok(nullptr, "添加成功");
    });
  });

  api.get("/Teacher/ClassTaskInfoList", Access::User, [&api](ApiRequest& req) {
    auto& db = api.context().db();
    auto cls = ownClass(db, req.userId, req.fields.trimmed("ClassId"));
    if (!cls) return Reply::fail(kNotYours);
    auto id = parseId(req.fields.trimmed("ClassTaskId"));
    auto task = id ? db.queryOne(
                         "SELECT t.id, t.name, w.name AS week FROM class_tasks c JOIN teaching_tasks t"
                         " ON t.id = c.teaching_task_id JOIN plan_weeks w ON w.plan_id = t.plan_id"
                         " AND w.week_index = t.week_index WHERE c.id = ? AND c.class_id = ?",
                         {*id, *cls})
                   : std::nullopt;
    if (!task) return Reply::fail("没有找到这个任务");
    const long long taskId = num(*task, "id");
    // total is the item count of the teaching task; taskState compares each pupil's opened count
    // with it.
    const long long total = num(*db.queryOne("SELECT COUNT(*) AS n FROM teaching_task_items WHERE teaching_task_id = ?",
                                             {taskId}), "n");
    // Per pupil, one look-up of the key of each of the task's items (foot-prints keep ids as the
    // app sent them, as text), so the cost is the class times the task, whatever else they opened.
    Value pupils = Value::array();
    for (const auto& r : db.query(
             "SELECT u.id, u.nick_name, u.user_name, u.avatar, m.joined_at,"
             " (SELECT MAX(f.created_at) FROM footprints f WHERE f.user_id = u.id AND f.teaching_task_id = ?) AS seen,"
             " (SELECT COUNT(*) FROM teaching_task_items i WHERE i.teaching_task_id = ? AND EXISTS (SELECT 1 FROM"
             "   footprints f WHERE f.user_id = u.id AND f.teaching_task_item_id = CAST(i.id AS TEXT))) AS opened"
             " FROM class_members m JOIN users u ON u.id = m.user_id WHERE m.class_id = ? ORDER BY m.joined_at, u.id",
             {std::to_string(taskId), taskId, *cls})) {
      // CreatedDateTime is the pupil's latest opening of this task, or the joining time when the
      // pupil never opened it.
      const long long when = r["seen"].is_null() ? num(r, "joined_at") : num(r, "seen");
      pupils.push_back(Value{{"StudentName", ClassStore::displayName(r)},
                             {"CreatedDateTime", ClassStore::dateText(when)},
                             {"Avatar", ClassStore::avatarUrl(req, r["avatar"])},
                             {"TaskStateName", taskState(num(r, "opened"), total)}});
    }
    return Reply::ok(
        Value{{"Title", stringValue((*task)["week"]) + " " + stringValue((*task)["name"])}, {"StudentList", pupils}});
  });

  api.pagesUnder("/media/classqr/", [&api](const httplib::Request& req, httplib::Response& res) {
    // matches[1] is the file name after the prefix.
    const std::string name = req.matches[1];
    const std::string suffix = ".png";
    std::optional<long long> id;
    // "42.png" gives the id 42. ".png" alone, "42.jpg" or a non-numeric stem leave id empty and
    // end in 404.
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      id = parseId(name.substr(0, name.size() - suffix.size()));
    }
    auto row = id ? api.context().db().queryOne("SELECT no FROM classes WHERE id = ?", {*id}) : std::nullopt;
    // The picture encodes the class's No, not its id.
    const std::string png = row ? PngWriter::qrCode(stringValue((*row)["no"])) : std::string();
    // A bad name, an unknown class or an empty PNG from the writer all answer a plain-text 404.
    if (png.empty()) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    res.status = 200;
    res.set_content(png, "image/png");
  });
}
