// "/Student/...": what a pupil asks of a class. "/Student/GetTextBook" gives the textbook of one
// of the pupil's classes as a list of covers (empty while the class has none). A pupil finds
// classes (by a part of the name, a teacher's mobile or the class's No), joins and leaves them,
// gets the class's tasks, classmates and the challenges issued and received. Every class id is
// looked up among the caller's own classes.
#include "ClassStore.h"
#include "Routes.h"
#include "TextBookCourse.h"

namespace {

long long num(const Value& row, const char* key) { return longLongValue(valueFor(row, key)); }

// "%" and "_" of the key match themselves.
std::string likePattern(const std::string& key) {
  // The backslash is escaped too, as it is the ESCAPE character of the query: "a_b" becomes
  // "%a\_b%", which finds names containing the text a_b.
  std::string out = "%";
  for (char c : key) {
    if (c == '%' || c == '_' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('%');
  return out;
}

// The ids go out as text; the row must carry id, no, name and the teacher's nick_name and
// user_name columns, which both class queries select.
Value classRecord(const Value& r) {
  return Value{{"ClassId", std::to_string(num(r, "id"))},
               {"No", valueFor(r, "no")},
               {"Name", valueFor(r, "name")},
               {"TeacherName", ClassStore::displayName(r)}};
}

// The challenges of a class where the caller is `side` ("student_id": issued, "challenger_id":
// received); Student* is the caller, Challenger* the other pupil either way.
Value challengeList(Database& db, const ApiRequest& req, long long classId, bool issued) {
  // The two queries differ only in the filter column and in which score and user columns become
  // mine, theirs and other; newest first, with the id breaking ties in created_at.
  const char* sql = issued
      ? "SELECT c.*, c.student_score AS mine, c.challenger_score AS theirs, c.challenger_id AS other"
        " FROM challenges c WHERE c.class_id = ? AND c.student_id = ? ORDER BY c.created_at DESC, c.id DESC"
      : "SELECT c.*, c.challenger_score AS mine, c.student_score AS theirs, c.student_id AS other"
        " FROM challenges c WHERE c.class_id = ? AND c.challenger_id = ? ORDER BY c.created_at DESC, c.id DESC";
  Value list = Value::array();
  for (const auto& r : db.query(sql, {classId, req.userId})) {
    // The caller's own user row is fetched again for every challenge; a missing user row gives
    // null avatar and name rather than a failure.
    auto me = db.queryOne("SELECT nick_name, user_name, avatar FROM users WHERE id = ?", {req.userId});
    auto other = db.queryOne("SELECT nick_name, user_name, avatar FROM users WHERE id = ?", {num(r, "other")});
    // A task whose unit or textbook is gone yields no row, and the three text fields fall back to
    // empty strings.
    auto where = db.queryOne(
        "SELECT b.name AS book, u.name AS unit, t.name AS task FROM teaching_tasks t JOIN textbook_units u"
        " ON u.id = t.textbook_unit_id JOIN textbooks b ON b.id = u.textbook_id WHERE t.id = ?",
        {num(r, "teaching_task_id")});
    // StudentExaminationState is 1 only when the challenge state is 2, and 0 for every other
    // state.
    list.push_back(Value{
        {"ChallengeId", std::to_string(num(r, "id"))},
        {"ChallengeState", num(r, "state")},
        {"Challenger", std::to_string(num(r, "other"))},
        {"ChallengerAvatar", other ? ClassStore::avatarUrl(req, (*other)["avatar"]) : Value(nullptr)},
        {"ChallengerName", other ? Value(ClassStore::displayName(*other)) : Value(nullptr)},
        {"ChallengerScore", valueFor(r, "theirs")},
        {"CreatedDateTime", ClassStore::dateText(num(r, "created_at"))},
        {"StudentAvatar", me ? ClassStore::avatarUrl(req, (*me)["avatar"]) : Value(nullptr)},
        {"StudentExaminationState", num(r, "state") == 2 ? 1 : 0},
        {"StudentId", std::to_string(req.userId)},
        {"StudentName", me ? Value(ClassStore::displayName(*me)) : Value(nullptr)},
        {"StudentScore", valueFor(r, "mine")},
        {"TextBookName", where ? valueFor(*where, "book") : Value("")},
        {"TextBookUnitName", where ? valueFor(*where, "unit") : Value("")},
        {"TextBookUnitPartName", where ? valueFor(*where, "task") : Value("")}});
  }
  return list;
}

}  // namespace

// Every handler captures api by reference, so api must outlive the registered routes.
void registerStudentRoutes(Api& api) {
  api.get("/Student/GetTextBook", Access::User, [&api](ApiRequest& req) {
    auto& db = api.context().db();
    // An unknown id and a class the caller is not in give the same failure.
    auto classId = TextBookCourse::parseId(req.fields.trimmed("ClassId"));
    if (!classId || !db.queryOne("SELECT 1 FROM class_members WHERE class_id = ? AND user_id = ?",
                                 {*classId, req.userId})) {
      return Reply::fail("班级不存在");
    }
    Value data = Value::array();
    // The inner join yields nothing while the class has no textbook, so the reply is then an empty
    // list, not a failure.
    for (const auto& r : db.query("SELECT t.id, t.name, t.img FROM classes c JOIN textbooks t ON t.id = c.textbook_id"
                                  " WHERE c.id = ?",
                                  {*classId})) {
      data.push_back(Value{{"Img", TextBookCourse::mediaUrl(req, r["img"])}, {"Name", r["name"]}, {"TextBookId", r["id"]}});
    }
    return Reply::ok(data);
  });

  api.get("/Student/MyClass", Access::User, [&api](ApiRequest& req) {
    auto& db = api.context().db();
    Value list = Value::array();
    // Ordered by join time, with the class id breaking ties.
    for (const auto& r : db.query(
             "SELECT c.id, c.no, c.name, u.nick_name, u.user_name FROM class_members m JOIN classes c ON c.id = m.class_id"
             " JOIN users u ON u.id = c.teacher_id WHERE m.user_id = ? ORDER BY m.joined_at, c.id",
             {req.userId})) {
      list.push_back(classRecord(r));
    }
    return Reply::ok(list);
  });

  api.get("/Student/ClassSearch", Access::User, [&api](ApiRequest& req) {
    auto& db = api.context().db();
    const std::string key = req.fields.trimmed("ClassKey");
    // An empty key is refused before the query; its pattern "%%" would match every class name.
    if (key.empty()) return Reply::fail("输入搜索的班级名称");
    Value list = Value::array();
    // The key is tried as part of a class name, as a teacher's mobile and as a class No; at most
    // 20 classes come back, lowest id first.
    for (const auto& r : db.query(
             "SELECT c.id, c.no, c.name, u.nick_name, u.user_name FROM classes c JOIN users u ON u.id = c.teacher_id"
             " WHERE c.name LIKE ? ESCAPE '\\' OR u.mobile = ? OR c.no = ? ORDER BY c.id LIMIT 20",
             {likePattern(key), key, key})) {
      list.push_back(classRecord(r));
    }
    return Reply::ok(list);
  });

  api.postWrite("/Student/StudentJoinClass", Access::User, [&api](ApiRequest& req) {
    auto& db = api.context().db();
    if (!ClassStore::isPupil(db, req.userId)) return Reply::fail("只有学生可以加入班级");
    auto cls = ClassStore::parseId(req.fields.trimmed("ClassId"));
    // Existence is checked before the transaction; only membership is checked again inside it.
    if (!cls || !db.queryOne("SELECT 1 FROM classes WHERE id = ?", {*cls})) return Reply::fail("没有找到这个班级");
    return inTransaction(db, [&] {
      // Checking membership inside the transaction keeps two concurrent joins from both inserting
      // a membership row.
      if (ClassStore::memberClass(db, req.userId, std::to_string(*cls))) return Reply::fail("你已经加入了该班级");
      const long long now = api.context().now();
      db.run("INSERT INTO class_members (class_id, user_id, joined_at) VALUES (?, ?, ?)", {*cls, req.userId, now});
      // The new shelf entry goes after the caller's others: sorts 0, 1, 2 give 3, and no entries
      // give -1 + 1 = 0.
      auto last = db.queryOne("SELECT COALESCE(MAX(sort), -1) AS s FROM my_textbooks WHERE user_id = ?", {req.userId});
      // OR IGNORE keeps a row that already conflicts under the table's constraints instead of
      // failing the join.
      db.run(
          "INSERT OR IGNORE INTO my_textbooks (user_id, type, class_id, sort, created_at) VALUES (?, 1, ?, ?, ?)",
          {req.userId, *cls, (last ? num(*last, "s") : -1) + 1, now});
      return Reply::ok(nullptr, "加入班级成功");
    });
  });

  api.postWrite("/Student/DropOutClass", Access::User, [&api](ApiRequest& req) {
    auto& db = api.context().db();
    auto cls = ClassStore::memberClass(db, req.userId, req.fields.trimmed("ClassId"));
    if (!cls) return Reply::fail("你不在这个班级");
    return inTransaction(db, [&] {
      // Membership, the type 1 shelf entry of this class and the caller's challenges in it end
      // together, or none of them.
      db.run("DELETE FROM class_members WHERE class_id = ? AND user_id = ?", {*cls, req.userId});
      db.run("DELETE FROM my_textbooks WHERE user_id = ? AND class_id = ? AND type = 1", {req.userId, *cls});
      ClassStore::endChallengesOf(db, *cls, req.userId);
      return Reply::ok(nullptr, "已退出班级");
    });
  });

  api.get("/Student/GetClassTask", Access::User, [&api](ApiRequest& req) {
    auto& db = api.context().db();
    auto cls = ClassStore::memberClass(db, req.userId, req.fields.trimmed("ClassId"));
    if (!cls) return Reply::fail("你不在这个班级");
    // The caller's type 1 shelf row for this class; its id is sent as
    // ClassTextBookIdOrMyTextBookId, or an empty string when there is none.
    auto owner = db.queryOne("SELECT id FROM my_textbooks WHERE user_id = ? AND class_id = ? AND type = 1",
                             {req.userId, *cls});
    Value list = Value::array();
    // Inner joins drop a class task whose teaching task or plan week row is missing; the title is
    // the week name, a space and the task name.
    for (const auto& r : db.query(
             "SELECT t.id, t.name, t.textbook_unit_id, w.name AS week, c.created_at FROM class_tasks c"
             " JOIN teaching_tasks t ON t.id = c.teaching_task_id JOIN plan_weeks w"
             " ON w.plan_id = t.plan_id AND w.week_index = t.week_index WHERE c.class_id = ? ORDER BY c.id",
             {*cls})) {
      list.push_back(Value{{"TeachingTaskId", std::to_string(num(r, "id"))},
                           {"Title", stringValue(valueFor(r, "week")) + " " + stringValue(valueFor(r, "name"))},
                           {"TextBookUnitId", std::to_string(num(r, "textbook_unit_id"))},
                           {"CreatedDateTime", ClassStore::dateText(num(r, "created_at"))},
                           {"TextBookUnitPartId", ""},
                           {"ClassTextBookIdOrMyTextBookId", owner ? std::to_string(num(*owner, "id")) : std::string()}});
    }
    // No tasks is a failure here, not an empty list.
    if (list.empty()) return Reply::fail("该班级还没有任务");
    return Reply::ok(list);
  });

  api.get("/Student/MyClassmates", Access::User, [&api](ApiRequest& req) {
    auto& db = api.context().db();
    auto cls = ClassStore::memberClass(db, req.userId, req.fields.trimmed("ClassId"));
    if (!cls) return Reply::fail("你不在这个班级");
    Value list = Value::array();
    // The caller is left out; ordered by join time, then user id.
    for (const auto& r : db.query(
             "SELECT u.id, u.nick_name, u.user_name, u.avatar, m.joined_at FROM class_members m JOIN users u"
             " ON u.id = m.user_id WHERE m.class_id = ? AND m.user_id <> ? ORDER BY m.joined_at, u.id",
             {*cls, req.userId})) {
      list.push_back(Value{{"StudentId", std::to_string(num(r, "id"))},
                           {"StudentName", ClassStore::displayName(r)},
                           {"Avatar", ClassStore::avatarUrl(req, valueFor(r, "avatar"))},
                           {"CreatedDateTime", ClassStore::dateText(num(r, "joined_at"))}});
    }
    // A class with only the caller gives this failure.
    if (list.empty()) return Reply::fail("你还没有小伙伴");
    return Reply::ok(list);
  });

  api.get("/Student/GetChallenge", Access::User, [&api](ApiRequest& req) {
    auto& db = api.context().db();
    auto cls = ClassStore::memberClass(db, req.userId, req.fields.trimmed("ClassId"));
    if (!cls) return Reply::fail("你不在这个班级");
    Value list = challengeList(db, req, *cls, true);
    // No challenges issued is a failure, while GetChallenged below answers an empty list with
    // success.
    if (list.empty()) return Reply::fail("你还没有发起挑战");
    return Reply::ok(list);
  });

  api.get("/Student/GetChallenged", Access::User, [&api](ApiRequest& req) {
    auto& db = api.context().db();
    auto cls = ClassStore::memberClass(db, req.userId, req.fields.trimmed("ClassId"));
    if (!cls) return Reply::fail("你不在这个班级");
    return Reply::ok(challengeList(db, req, *cls, false));
  });
}
