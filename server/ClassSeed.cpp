// Tables of the class paths ("/Teacher/...", "/Student/..."): the challenges between classmates
// and the exam attempts a challenge is played with. Classes, their members and the tasks a
// teacher gives a class are the study step's tables (TextBookSeed.cpp); this step adds to them.
//
// Stable ids (tests and the README refer to them):
//   users            1003 xiaogang 小刚 13800000003, 1004 xiaoli 小丽 13800000004 (no picture),
//                    2002 zhanglaoshi 张老师 13900000002 (teacher); password 123456
//   classes          1 "三年级一班" gains members 1003 and 1004; 2 "三年级二班", No "302119",
//                    teacher 2001, no member, textbook 1 from week 1; 3 "四年级三班", No "402113", teacher
//                    2002, no member
//   my_textbooks     4 (1003, class 1), 5 (1004, class 1)
//   class_tasks      1 task 1111 "单词与句型" and 2 task 1112 "知识点", both of class 1; 小刚 has
//                    opened every item of task 1111, 小丽 one of them
//   challenges       of class 1, on the test tasks 1113 and 1123:
//                    1 1001 → 1003, 80 : 80, decided (a draw)    2 1001 → 1003, 79.5 : 80, decided
//                    3 1001 → 1004, 90 : null, open              4 1003 → 1001, 85 : null, open
//                    5 1003 → 1001, 70 : 95, decided (1001 won)
//   textbooks        4 人教版PEP英语四年级上册 (北京市 110000), units 401..403, plans 41, 42 and
//                    43 (41 a step of its own, "ClassModeOnePlan"); plan 42 week 2 has no task
#include <ctime>
#include <string>

#include "Routes.h"
#include "Seed.h"
#include "TextBookCourse.h"

namespace {

void schema(Database& db) {
  db.script(R"SQL(
-- student_id issued the challenge, challenger_id is the classmate it is addressed to.
CREATE TABLE IF NOT EXISTS challenges (
  id               INTEGER PRIMARY KEY,
  class_id         INTEGER NOT NULL REFERENCES classes(id) ON DELETE CASCADE,
  student_id       INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  challenger_id    INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  teaching_task_id INTEGER NOT NULL REFERENCES teaching_tasks(id) ON DELETE CASCADE,
  student_score    REAL,                          -- null until given
  challenger_score REAL,
  state            INTEGER NOT NULL DEFAULT 0,    -- 0 open, 2 decided
  created_at       INTEGER NOT NULL
);
-- The exam attempts of kinds 1 (issue) and 3 (answer) and what their submission settles.
CREATE TABLE IF NOT EXISTS challenge_attempts (
  attempt_id       INTEGER PRIMARY KEY,
  kind             INTEGER NOT NULL CHECK (kind IN (1, 3)),
  class_id         INTEGER NOT NULL,
  to_user_id       INTEGER,
  teaching_task_id INTEGER NOT NULL,
  challenge_id     INTEGER,
  done             INTEGER NOT NULL DEFAULT 0
);
)SQL");
}

const char* const kFourthBookUnits[] = {"Unit 1 My classroom", "Unit 2 My schoolbag", "Unit 3 My friends"};

void fourthBookPlan(Database& db, int mode) {
  const long long planId = TextBookCourse::planId(4, mode);
  db.run("INSERT INTO teaching_plans (id, textbook_id, learning_mode) VALUES (?, 4, ?)",
         {planId, static_cast<long long>(mode)});
  for (int w = 1; w <= 3; ++w) {
    const long long unitId = TextBookCourse::unitId(4, w);
    db.run(
        "INSERT INTO plan_weeks (plan_id, week_index, name, teaching_content, teaching_result, textbook_unit_id)"
        " VALUES (?, ?, ?, ?, '掌握本周单词和句型', ?)",
        {planId, static_cast<long long>(w), "第" + std::to_string(w) + "周",
         "<p><b>" + std::string(kFourthBookUnits[w - 1]) + "</b></p>", unitId});
    if (planId == 42 && w == 2) continue;
    db.run(
        "INSERT INTO teaching_tasks (id, plan_id, week_index, sort, name, level, type, textbook_unit_id)"
        " VALUES (?, ?, ?, 1, '单词与句型', 3, 0, ?), (?, ?, ?, 3, '单元习题', 0, 1, ?)",
        {TextBookCourse::taskId(planId, w, 1), planId, static_cast<long long>(w), unitId,
         TextBookCourse::taskId(planId, w, 3), planId, static_cast<long long>(w), unitId});
  }
}

void sample(Database& db, long long now) {
  // New accounts share the demo pupil's stored password hash (hashing again slows each start).
  struct Account {
    long long id;
    const char* type;
    const char* mobile;
    const char* userName;
    const char* nickName;
    const char* avatar;  // " ": no picture
  };
  const Account accounts[] = {
      {1003, "Student", "13800000003", "xiaogang", "小刚", "/media/avatar/a3.png"},
      {1004, "Student", "13800000004", "xiaoli", "小丽", " "},
      {2002, "Teacher", "13900000002", "zhanglaoshi", "张老师", "/media/avatar/a2.png"},
  };
  for (const auto& a : accounts) {
    db.run(
        "INSERT OR IGNORE INTO users (id, user_type, mobile, user_name, nick_name, avatar, power_count, region_code,"
        " referrer, password_salt, password_hash, password_iterations)"
        " SELECT ?, ?, ?, ?, ?, ?, 5, '110108', ?, password_salt, password_hash, password_iterations"
        " FROM users WHERE id = 1001",
        {a.id, std::string(a.type), std::string(a.mobile), std::string(a.userName), std::string(a.nickName),
         std::string(a.avatar), "KP" + std::to_string(a.id)});
  }

  db.run(
      "INSERT INTO classes (id, no, name, teacher_id, textbook_id, learning_mode, start_week, created_at)"
      " VALUES (2, '302119', '三年级二班', 2001, 1, 1, 1, ?), (3, '402113', '四年级三班', 2002, NULL, 1, 1, ?)",
      {now - 3600, now - 7200});
  db.run("INSERT INTO class_members (class_id, user_id, joined_at) VALUES (1, 1003, ?), (1, 1004, ?)",
         {now - 86400, now - 43200});
  db.run(
      "INSERT INTO my_textbooks (id, user_id, type, class_id, textbook_id, learning_mode, sort, created_at)"
      " VALUES (4, 1003, 1, 1, NULL, NULL, 0, ?), (5, 1004, 1, 1, NULL, NULL, 0, ?)",
      {now, now});

  db.run("INSERT INTO class_tasks (id, class_id, teaching_task_id, created_at) VALUES (1, 1, 1111, ?), (2, 1, 1112, ?)",
         {now - 7200, now - 3600});
  for (int code = 1; code <= 8; ++code) {
    db.run(
        "INSERT INTO footprints (user_id, teaching_task_id, teaching_task_item_id, class_textbook_or_my_textbook, type,"
        " created_at) VALUES (1003, '1111', ?, '4', '1', ?)",
        {std::to_string(11110 + code), now - 600});
  }
  db.run(
      "INSERT INTO footprints (user_id, teaching_task_id, teaching_task_item_id, class_textbook_or_my_textbook, type,"
      " created_at) VALUES (1004, '1111', '11111', '5', '1', ?)",
      {now - 300});

  db.run(
      "INSERT INTO challenges (id, class_id, student_id, challenger_id, teaching_task_id, student_score,"
      " challenger_score, state, created_at) VALUES"
      " (1, 1, 1001, 1003, 1113, 80, 80, 2, ?), (2, 1, 1001, 1003, 1123, 79.5, 80, 2, ?),"
      " (3, 1, 1001, 1004, 1113, 90, NULL, 0, ?), (4, 1, 1003, 1001, 1113, 85, NULL, 0, ?),"
      " (5, 1, 1003, 1001, 1123, 70, 95, 2, ?)",
      {now - 5000, now - 4000, now - 3000, now - 2000, now - 1000});

  // A fourth textbook; its mode-2 plan has a week without tasks.
  db.run("INSERT INTO textbooks (id, name, img) VALUES (4, '人教版PEP英语四年级上册', '/media/textbook/4.png')");
  db.run("INSERT INTO textbook_regions (textbook_id, region_code) VALUES (4, '110000')");
  for (int u = 1; u <= 3; ++u) {
    db.run("INSERT INTO textbook_units (id, textbook_id, sort, name, img, free) VALUES (?, 4, ?, ?, NULL, 1)",
           {TextBookCourse::unitId(4, u), static_cast<long long>(u), std::string(kFourthBookUnits[u - 1])});
    for (int m = 1; m <= 8; ++m) {
      db.run("INSERT INTO unit_modules (unit_id, knowledge_module, name) VALUES (?, ?, ?)",
             {TextBookCourse::unitId(4, u), static_cast<long long>(m), std::string(TextBookCourse::moduleName(m))});
    }
  }
  for (int mode = 2; mode <= 3; ++mode) fourthBookPlan(db, mode);
}

}  // namespace

void seedClass(Database& db) {
  schema(db);
  if (Seed::firstTime(db, "Class")) sample(db, static_cast<long long>(std::time(nullptr)));
  // The app adds a textbook with mode 1, and pupils are offered textbook 4: without this plan
  // its cover could not be added. A step of its own, so that a database seeded before gains it.
  if (Seed::firstTime(db, "ClassModeOnePlan") &&
      db.queryOne("SELECT 1 FROM textbooks WHERE id = 4") &&
      !db.queryOne("SELECT 1 FROM teaching_plans WHERE id = 41")) {
    fourthBookPlan(db, 1);
  }
}
