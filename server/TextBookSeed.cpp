// The sample course of the study road: textbooks and where they are offered, units and their
// knowledge modules, weekly plans per textbook and learning mode, the weeks' teaching tasks, a
// class with its teacher and pupil, the pupil's own textbooks, a second pupil without any.
//
// Stable ids (other sample steps extend this course by them):
//   textbooks        1 人教版PEP英语三年级上册 (offered in 北京市 110000 and 江苏省 320000)
//                    2 人教版PEP英语三年级下册 (same regions)
//                    3 译林版英语三年级上册    (only 苏州市 320500)
//   textbook_units   t*100 + u for unit u = 1..3 of textbook t (101..103, 201..203, 301..303);
//                    unit 3 of each textbook is locked for free study until unlocked (2 energy);
//                    303 has no picture
//   unit_modules     (unit, KnowledgeModule 1..8) for every unit: 单词拼背 词汇 句型 语篇 知识点
//                    写作 其他 听写
//   teaching_plans   t*10 + m for textbook t and learning mode m = 1..3 (11..33); textbook 1's
//                    plans have 4 weeks, textbooks 2 and 3 have 3; week w teaches unit min(w, 3)
//   teaching_tasks   plan*100 + week*10 + n, n = 1 "单词与句型" (Level 3), 2 "知识点" (Level 2),
//                    3 "单元习题" (Type 1, test training); plan 11 week 2 also has task 1124
//                    with a long name. So the class's week 1 holds 1111, 1112, 1113.
//   teaching_task_items  created here (empty); the task-item sample fills it. A week's
//                    Percentage counts this table's rows of the week's tasks.
//   users            1001 xiaoming (demo pupil, from the accounts step), 2001 laoshi (teacher),
//                    1002 xiaohong 13800000002 / 123456, 朝阳区, no class, no textbook
//   classes          1 "三年级一班", No "302118", teacher 2001, textbook 1, mode 1, start week 2;
//                    member 1001
//   my_textbooks     (TextBookItemId = ClassTextBookIdOrMyTextBookId) for pupil 1001:
//                    1 the class's textbook (Type 1, class 1), 2 textbook 2 (Type 2, mode 1),
//                    3 textbook 3 (Type 2, mode 1); new rows count on from 4
//   task_results     pupil 1001, owner 1: task 1111 CompleteLevel 1, task 1112 CompleteLevel 2
//   regions          苏州市 gains 姑苏区, and 吴中区 a fourth level (长桥街道)
//   (the class step, ClassSeed.cpp, adds users 1003, 1004, 2002, classes 2 and 3, my_textbooks 4
//   and 5, and textbook 4 with units 401..403 and plans 42, 43)
#include <ctime>
#include <string>
#include <vector>

#include "Routes.h"
#include "Seed.h"
#include "TextBookCourse.h"

namespace {

void schema(Database& db) {
  db.script(R"SQL(
CREATE TABLE IF NOT EXISTS textbooks (
  id   INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  img  TEXT                             -- server path of the cover; null: none
);
CREATE TABLE IF NOT EXISTS textbook_regions (
  textbook_id INTEGER NOT NULL REFERENCES textbooks(id) ON DELETE CASCADE,
  region_code TEXT NOT NULL REFERENCES regions(code),
  PRIMARY KEY (textbook_id, region_code)
);
CREATE TABLE IF NOT EXISTS textbook_units (
  id          INTEGER PRIMARY KEY,
  textbook_id INTEGER NOT NULL REFERENCES textbooks(id) ON DELETE CASCADE,
  sort        INTEGER NOT NULL,
  name        TEXT NOT NULL,
  img         TEXT,                     -- server path of the picture; null: none
  free        INTEGER NOT NULL DEFAULT 1 -- 0: free study needs an unlock
);
CREATE TABLE IF NOT EXISTS unit_modules (
  unit_id          INTEGER NOT NULL REFERENCES textbook_units(id) ON DELETE CASCADE,
  knowledge_module INTEGER NOT NULL CHECK (knowledge_module BETWEEN 1 AND 8),
  name             TEXT NOT NULL,
  PRIMARY KEY (unit_id, knowledge_module)
);
CREATE TABLE IF NOT EXISTS teaching_plans (
  id            INTEGER PRIMARY KEY,
  textbook_id   INTEGER NOT NULL REFERENCES textbooks(id) ON DELETE CASCADE,
  learning_mode INTEGER NOT NULL CHECK (learning_mode BETWEEN 1 AND 3),
  UNIQUE (textbook_id, learning_mode)
);
CREATE TABLE IF NOT EXISTS plan_weeks (
  plan_id          INTEGER NOT NULL REFERENCES teaching_plans(id) ON DELETE CASCADE,
  week_index       INTEGER NOT NULL,
  name             TEXT NOT NULL,
  teaching_content TEXT NOT NULL,     -- HTML
  teaching_result  TEXT NOT NULL DEFAULT '',
  textbook_unit_id INTEGER NOT NULL REFERENCES textbook_units(id),
  PRIMARY KEY (plan_id, week_index)
);
CREATE TABLE IF NOT EXISTS teaching_tasks (
  id               INTEGER PRIMARY KEY,
  plan_id          INTEGER NOT NULL,
  week_index       INTEGER NOT NULL,
  sort             INTEGER NOT NULL,
  name             TEXT NOT NULL,
  level            INTEGER NOT NULL DEFAULT 0,  -- stars of the task
  type             INTEGER NOT NULL DEFAULT 0,  -- 1: a test-training task
  textbook_unit_id INTEGER NOT NULL REFERENCES textbook_units(id),
  FOREIGN KEY (plan_id, week_index) REFERENCES plan_weeks(plan_id, week_index) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS teaching_task_items (
  id               INTEGER PRIMARY KEY,
  teaching_task_id INTEGER REFERENCES teaching_tasks(id) ON DELETE CASCADE, -- null: free study only
  textbook_unit_id INTEGER REFERENCES textbook_units(id) ON DELETE CASCADE,
  knowledge_module INTEGER NOT NULL CHECK (knowledge_module BETWEEN 1 AND 8),
  sort             INTEGER NOT NULL,
  name             TEXT NOT NULL DEFAULT '',
  content          TEXT NOT NULL DEFAULT '{}'  -- the item's reply data (JSON)
);
-- Class and plan-owner ids are never given again (a database made before gains this key at start,
-- Seed.cpp).
CREATE TABLE IF NOT EXISTS classes (
  id            INTEGER PRIMARY KEY AUTOINCREMENT,
  no            TEXT NOT NULL UNIQUE,             -- six digits the users see
  name          TEXT NOT NULL,
  teacher_id    INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  textbook_id   INTEGER REFERENCES textbooks(id), -- null until the teacher sets one
  learning_mode INTEGER NOT NULL DEFAULT 1 CHECK (learning_mode BETWEEN 1 AND 3),
  start_week    INTEGER NOT NULL DEFAULT 1,
  created_at    INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS class_members (
  class_id  INTEGER NOT NULL REFERENCES classes(id) ON DELETE CASCADE,
  user_id   INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  joined_at INTEGER NOT NULL,
  PRIMARY KEY (class_id, user_id)
);
-- Tasks a class's teacher gave the class: of the class's textbook or of any other book.
CREATE TABLE IF NOT EXISTS class_tasks (
  id               INTEGER PRIMARY KEY,
  class_id         INTEGER NOT NULL REFERENCES classes(id) ON DELETE CASCADE,
  teaching_task_id INTEGER NOT NULL REFERENCES teaching_tasks(id) ON DELETE CASCADE,
  created_at       INTEGER NOT NULL,
  UNIQUE (class_id, teaching_task_id)
);
-- A pupil's plan owners in the pupil's order: a class's textbook (Type 1, one row per member,
-- added when the pupil joins) or an own textbook (Type 2). The row id is both TextBookItemId
-- and ClassTextBookIdOrMyTextBookId.
CREATE TABLE IF NOT EXISTS my_textbooks (
  id            INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id       INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  type          INTEGER NOT NULL CHECK (type IN (1, 2)),
  class_id      INTEGER REFERENCES classes(id) ON DELETE CASCADE,
  textbook_id   INTEGER REFERENCES textbooks(id) ON DELETE CASCADE,
  learning_mode INTEGER CHECK (learning_mode BETWEEN 1 AND 3),
  default_week  INTEGER NOT NULL DEFAULT 1,  -- own textbooks: open without unlocking up to here
  sort          INTEGER NOT NULL,
  created_at    INTEGER NOT NULL,
  CHECK ((type = 1 AND class_id IS NOT NULL AND textbook_id IS NULL) OR
         (type = 2 AND class_id IS NULL AND textbook_id IS NOT NULL AND learning_mode IS NOT NULL))
);
-- A week's tasks and a task's items, for the week's share of opened items and a class's progress.
CREATE INDEX IF NOT EXISTS teaching_tasks_week ON teaching_tasks (plan_id, week_index);
CREATE INDEX IF NOT EXISTS teaching_task_items_task ON teaching_task_items (teaching_task_id);
CREATE UNIQUE INDEX IF NOT EXISTS my_textbooks_class ON my_textbooks (user_id, class_id) WHERE type = 1;
CREATE UNIQUE INDEX IF NOT EXISTS my_textbooks_own ON my_textbooks (user_id, textbook_id) WHERE type = 2;
CREATE TABLE IF NOT EXISTS week_unlocks (
  user_id        INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  my_textbook_id INTEGER NOT NULL REFERENCES my_textbooks(id) ON DELETE CASCADE,
  week_index     INTEGER NOT NULL,
  unlocked_at    INTEGER NOT NULL,
  PRIMARY KEY (user_id, my_textbook_id, week_index)
);
CREATE TABLE IF NOT EXISTS task_results (
  user_id          INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  my_textbook_id   INTEGER NOT NULL REFERENCES my_textbooks(id) ON DELETE CASCADE,
  teaching_task_id INTEGER NOT NULL REFERENCES teaching_tasks(id) ON DELETE CASCADE,
  complete_level   INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (user_id, my_textbook_id, teaching_task_id)
);
CREATE TABLE IF NOT EXISTS unit_unlocks (
  user_id     INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  unit_id     INTEGER NOT NULL REFERENCES textbook_units(id) ON DELETE CASCADE,
  unlocked_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, unit_id)
);
)SQL");
}

struct SampleBook {
  long long id;
  const char* name;
  int weeks;
  const char* units[3];
  const char* words[3];  // the words each unit teaches, for the weeks' teaching content
};

const SampleBook kBooks[] = {
    {1, "人教版PEP英语三年级上册", 4, {"Unit 1 Hello!", "Unit 2 Colours", "Unit 3 Look at me!"},
     {"ruler, pencil, eraser, crayon", "red, green, yellow, blue", "face, ear, eye, nose, mouth"}},
    {2, "人教版PEP英语三年级下册", 3, {"Unit 1 Welcome back to school!", "Unit 2 My family", "Unit 3 At the zoo"},
     {"UK, Canada, USA, China", "father, mother, man, woman", "thin, fat, tall, short"}},
    {3, "译林版英语三年级上册", 3, {"Unit 1 Hello", "Unit 2 I'm Liu Tao", "Unit 3 My friends"},
     {"hello, hi, good morning", "I, am, yes, no", "this, my, friend, he, she"}},
};

const char* const kModeNames[] = {"正常模式", "慢跑模式", "火箭模式"};

void sample(Database& db, long long now) {
  insertRegions(db, {
      {"320000", "江苏省", nullptr, 1},     {"320500", "苏州市", "320000", 2},
      {"320506", "吴中区", "320500", 3},    {"320508", "姑苏区", "320500", 3},
      {"320506001", "长桥街道", "320506", 4},
  });

  for (const auto& b : kBooks) {
    db.run("INSERT INTO textbooks (id, name, img) VALUES (?, ?, ?)",
           {b.id, std::string(b.name), "/media/textbook/" + std::to_string(b.id) + ".png"});
    if (b.id == 3) {
      db.run("INSERT INTO textbook_regions (textbook_id, region_code) VALUES (?, '320500')", {b.id});
    } else {
      db.run("INSERT INTO textbook_regions (textbook_id, region_code) VALUES (?, '110000'), (?, '320000')",
             {b.id, b.id});
    }
    for (int u = 1; u <= 3; ++u) {
      const long long unitId = TextBookCourse::unitId(b.id, u);
      const bool pictured = unitId != 303;
      db.run("INSERT INTO textbook_units (id, textbook_id, sort, name, img, free) VALUES (?, ?, ?, ?, ?, ?)",
             {unitId, b.id, static_cast<long long>(u), std::string(b.units[u - 1]),
              pictured ? SqlParam("/media/unit/" + std::to_string(unitId) + ".png") : SqlParam(nullptr),
              static_cast<long long>(u == 3 ? 0 : 1)});
      for (int m = 1; m <= 8; ++m) {
        db.run("INSERT INTO unit_modules (unit_id, knowledge_module, name) VALUES (?, ?, ?)",
               {unitId, static_cast<long long>(m), std::string(TextBookCourse::moduleName(m))});
      }
    }
    for (int mode = 1; mode <= 3; ++mode) {
      const long long planId = TextBookCourse::planId(b.id, mode);
      db.run("INSERT INTO teaching_plans (id, textbook_id, learning_mode) VALUES (?, ?, ?)",
             {planId, b.id, static_cast<long long>(mode)});
      for (int w = 1; w <= b.weeks; ++w) {
        const int u = w < 3 ? w : 3;
        const long long unitId = TextBookCourse::unitId(b.id, u);
        const std::string unit = b.units[u - 1];
        std::string content = "<p><b>" + unit + "</b>（" + kModeNames[mode - 1] + "）</p>";
        if (w <= 3) {
          content += "<p>单词：" + std::string(b.words[u - 1]) + "</p><p>句型与课文朗读，知识点讲解。</p>";
        } else {
          content += "<p>复习第一至第三单元的单词和句型，完成单元习题。</p>";
        }
        db.run(
            "INSERT INTO plan_weeks (plan_id, week_index, name, teaching_content, teaching_result,"
            " textbook_unit_id) VALUES (?, ?, ?, ?, ?, ?)",
            {planId, static_cast<long long>(w), "第" + std::to_string(w) + "周", content,
             std::string("掌握本周单词和句型"), unitId});
        struct Task {
          int n;
          std::string name;
          long long level;
          long long type;
        };
        std::vector<Task> tasks = {{1, "单词与句型", 3, 0}, {2, "知识点", 2, 0}, {3, "单元习题", 0, 1}};
        if (planId == 11 && w == 2) {
          tasks.push_back({4, "课文朗读与表演：Let's talk 和 Let's learn 两部分的对话跟读、角色扮演及重点句型复习", 1, 0});
        }
        for (const auto& t : tasks) {
          db.run(
              "INSERT INTO teaching_tasks (id, plan_id, week_index, sort, name, level, type, textbook_unit_id)"
              " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
              {TextBookCourse::taskId(planId, w, t.n), planId, static_cast<long long>(w),
               static_cast<long long>(t.n), t.name, t.level, t.type, unitId});
        }
      }
    }
  }

  // The second pupil has the demo pupil's password; its stored hash is reused, since hashing
  // once more would slow every start of a fresh server.
  db.run(
      "INSERT OR IGNORE INTO users (id, user_type, mobile, user_name, nick_name, avatar, power_count, region_code,"
      " referrer, password_salt, password_hash, password_iterations)"
      " SELECT 1002, 'Student', '13800000002', 'xiaohong', '小红', '/media/avatar/a2.png', 5, '110105', 'KP1002', password_salt,"
      " password_hash, password_iterations FROM users WHERE id = 1001");

  db.run(
      "INSERT INTO classes (id, no, name, teacher_id, textbook_id, learning_mode, start_week, created_at)"
      " VALUES (1, '302118', '三年级一班', 2001, 1, 1, 2, ?)",
      {now});
  db.run("INSERT INTO class_members (class_id, user_id, joined_at) VALUES (1, 1001, ?)", {now});
  db.run(
      "INSERT INTO my_textbooks (id, user_id, type, class_id, textbook_id, learning_mode, sort, created_at)"
      " VALUES (1, 1001, 1, 1, NULL, NULL, 0, ?), (2, 1001, 2, NULL, 2, 1, 1, ?), (3, 1001, 2, NULL, 3, 1, 2, ?)",
      {now, now, now});
  db.run(
      "INSERT INTO task_results (user_id, my_textbook_id, teaching_task_id, complete_level)"
      " VALUES (1001, 1, 1111, 1), (1001, 1, 1112, 2)");
}

}  // namespace

void seedTextBook(Database& db) {
  schema(db);
  if (Seed::firstTime(db, "TextBook")) sample(db, static_cast<long long>(std::time(nullptr)));
}
