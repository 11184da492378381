// The class paths of the demo server: who may do what to which class, the search, the task
// lists, and challenges issued and answered through the exam paths.
#include <sqlite3.h>

#include <set>

#include "DemoApiFixture.h"
#include "capture/CodeReader.h"
#include "capture/PixelImage.h"

namespace {

// Further seeded accounts beside the fixture's kPupil and kTeacher. Elsewhere the tests treat 小刚
// as 1003, 小丽 as 1004 and 小红 as 1002; 小刚 and 小丽 are members of class 1.
const Login kGang{"13800000003", "xiaogang", "123456", "Student-"};
const Login kLi{"13800000004", "xiaoli", "123456", "Student-"};
const Login kZhang{"13900000002", "zhanglaoshi", "123456", "Teacher-"};
const Login kHong{"13800000002", "xiaohong", "123456", "Student-"};

class ClassRoutes : public DemoApi {
 protected:
  // Fields are sent as a multipart form and the token as a query parameter. envelope turns the
  // reply into a Value, so a refused call is still inspected through its fields.
  Value post(const std::string& path, const std::string& token, const std::map<std::string, std::string>& fields) {
    httplib::MultipartFormDataItems form;
    for (const auto& [k, v] : fields) form.push_back({k, v, "", ""});
    return envelope(client->Post("/api" + path, {{"access_token", token}}, form));
  }
  // Fields go as query parameters through the fixture's userGet, with the same path prefix as
  // post.
  Value get(const std::string& path, const std::string& token, httplib::Params fields = {}) {
    return userGet("/api" + path, token, std::move(fields));
  }
  // Collects one field from each element. A non-array data, as a refusal may return, gives an
  // empty list, so the comparison fails with a readable difference instead of throwing.
  static std::vector<std::string> names(const Value& list, const char* key = "Name") {
    std::vector<std::string> out;
    if (list.is_array()) {
      for (const auto& e : list) out.push_back(stringValue(e[key]));
    }
    return out;
  }
};

// A dissolved class's id is never another's, and its open challenge attempt, submitted later,
// answers the pupil and makes no challenge. An own textbook removed and added again gets a new id.
// A database from before gains these keys at start.
TEST_F(ClassRoutes, ClassAndOwnerIdsAreNeverGivenAgain) {
  const std::string ming = loggedInToken(kPupil), wang = loggedInToken(kTeacher), zhang = loggedInToken(kZhang);
  const std::string li = loggedInToken(kLi);
  // Returns the new class's id as text, which later goes straight into SQL strings.
  auto newClass = [&](const std::string& teacher, const char* name) {
    const Value made = post("/Teacher/CreateClass", teacher, {{"Name", name}});
    EXPECT_EQ(made["success"], true) << made.dump();
    return stringValue(made["data"]);
  };
  // Makes a class with 小明 and 小丽 as members and optionally opens a kind 1 attempt from 小明 against
  // 1004. It then dissolves the class and lets another teacher make a new one, whose id must
  // differ from the dissolved one.
  auto dissolveAndReplace = [&](bool withChallenge) {
    const std::string gone = newClass(wang, "将解散的班");
    for (const auto* pupil : {&ming, &li}) {
      ASSERT_EQ(post("/Student/StudentJoinClass", *pupil, {{"ClassId", gone}})["success"], true);
    }
    std::string attempt;
    if (withChallenge) {
      const Value test = get("/Examination/ET", ming,
                             {{"Type", "1"}, {"ClassId", gone}, {"ToUserId", "1004"}, {"TeachingTaskId", "1113"}});
      ASSERT_EQ(test["success"], true) << test.dump();
      attempt = stringValue(test["data"]["StudentExaminationId"]);
    }
    // The dissolve comes after the attempt is handed out, so the attempt outlives the class it was
    // made in.
    ASSERT_EQ(post("/Teacher/DissolutionClass", wang, {{"ClassId", gone}})["success"], true);
    const std::string next = newClass(zhang, "新班");
    EXPECT_NE(next, gone);
    if (!withChallenge) return;
    // Counted before the submit. Submitting the orphaned attempt must add no challenge, and none
    // may appear under the new class's id either.
    const long long challenges = dbNumber("SELECT COUNT(*) FROM challenges");
    const Value submitted = post("/Examination/SubmitStudentExamination", ming, {{"studentExaminationId", attempt}});
    EXPECT_EQ(submitted["success"], true) << submitted.dump();
    EXPECT_EQ(dbNumber("SELECT COUNT(*) FROM challenges"), challenges);
    // next is spliced into the SQL as digits returned by the server.
    EXPECT_EQ(dbNumber("SELECT COUNT(*) FROM challenges WHERE class_id = " + next), 0);
  };
  // Deletes 小明's row for textbook 2 and adds the book again; the new row's id must differ each
  // round.
  auto removeAndAddBook = [&] {
    auto ownerOfBook2 = [&] {
      return dbNumber("SELECT id FROM my_textbooks WHERE user_id = 1001 AND textbook_id = 2");
    };
    // The second time round the row removed holds the largest id.
    for (int round = 0; round < 2; ++round) {
      const long long before = ownerOfBook2();
      ASSERT_EQ(post("/TextBook/DeleteMyTextBook", ming, {{"TextBookItemId", std::to_string(before)}})["success"], true);
      ASSERT_EQ(post("/TextBook/CreateMyTextBook", ming, {{"TextBookId", "2"}, {"LearningMode", "1"}})["success"], true);
      EXPECT_NE(ownerOfBook2(), before) << round;
    }
  };
  // The first pass runs on the schema as the server made it.
  dissolveAndReplace(true);
  removeAndAddBook();

  // As a build from before made them: plain integer keys.
  for (const char* table : {"classes", "my_textbooks"}) {
    const std::string t = table;
    dbExec(
           "PRAGMA foreign_keys = OFF; BEGIN;"
           "CREATE TABLE old_" + t + " AS SELECT * FROM " + t + "; DROP TABLE " + t + ";"
           "CREATE TABLE " + t + " (id INTEGER PRIMARY KEY, " +
               (t == "classes" ? "no TEXT NOT NULL UNIQUE, name TEXT NOT NULL, teacher_id INTEGER NOT NULL REFERENCES"
                                 " users(id) ON DELETE CASCADE, textbook_id INTEGER REFERENCES textbooks(id),"
                                 " learning_mode INTEGER NOT NULL DEFAULT 1, start_week INTEGER NOT NULL DEFAULT 1,"
                                 " created_at INTEGER NOT NULL"
                               : "user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE, type INTEGER NOT"
                                 " NULL, class_id INTEGER REFERENCES classes(id) ON DELETE CASCADE, textbook_id INTEGER"
                                 " REFERENCES textbooks(id) ON DELETE CASCADE, learning_mode INTEGER, default_week"
                                 " INTEGER NOT NULL DEFAULT 1, sort INTEGER NOT NULL, created_at INTEGER NOT NULL") +
               "); INSERT INTO " + t + " SELECT * FROM old_" + t + "; DROP TABLE old_" + t + ";"
               "DELETE FROM sqlite_sequence WHERE name = '" + t + "'; COMMIT;");
  }
  // Row counts are taken before the restart; starting on the old schema must keep every class,
  // member and textbook row.
  const long long classes = dbNumber("SELECT COUNT(*) FROM classes");
  const long long members = dbNumber("SELECT COUNT(*) FROM class_members");
  const long long owners = dbNumber("SELECT COUNT(*) FROM my_textbooks");
  server->restart();
  // The client is rebuilt against the port the restarted server reports.
  client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
  EXPECT_EQ(dbNumber("SELECT COUNT(*) FROM classes"), classes);
  EXPECT_EQ(dbNumber("SELECT COUNT(*) FROM class_members"), members);
  EXPECT_EQ(dbNumber("SELECT COUNT(*) FROM my_textbooks"), owners);
  // After start, both schema objects the server adds for my_textbooks exist.
  EXPECT_EQ(dbNumber("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('my_textbooks_class',"
                                       " 'my_textbooks_own')"),
            2);
  // 小明 still sees his three textbooks through the API, not just in the table.
  EXPECT_EQ(get("/TextBook/MyTextBookList", ming)["data"].size(), 3u);
  // The second pass proves the migrated tables no longer give ids out again; no challenge is
  // needed this time.
  dissolveAndReplace(false);
  removeAndAddBook();
}

TEST_F(ClassRoutes, EveryClassPathRefusesAClassThatIsNotTheCallers) {
  const std::string zhang = loggedInToken(kZhang), hong = loggedInToken(kHong);
  struct Case {
    bool isPost;
    const char* path;
    std::map<std::string, std::string> fields;
    const std::string* token;
  };
  // Class 1 is 王老师's, with 小明, 小刚 and 小丽; 张老师 and 小红 are strangers to it.
  const Case cases[] = {
      {true, "/Teacher/DissolutionClass", {{"ClassId", "1"}}, &zhang},
      {false, "/Teacher/ClassStudentList", {{"ClassId", "1"}}, &zhang},
      {true, "/Teacher/RemvoeStudent", {{"ClassId", "1"}, {"StudentId", "1003"}}, &zhang},
      {true, "/Teacher/SaveClassTextBookStartWeek",
       {{"ClassId", "1"}, {"TextBookId", "1"}, {"LearningMode", "1"}, {"WeekIndex", "1"}}, &zhang},
      {false, "/Teacher/ClassTaskList", {{"ClassId", "1"}}, &zhang},
      {true, "/Teacher/SaveClassTask", {{"ClassId", "1"}, {"TeachingTaskId", "1121"}}, &zhang},
      {false, "/Teacher/ClassTaskInfoList", {{"ClassId", "1"}, {"ClassTaskId", "1"}}, &zhang},
      {true, "/Student/DropOutClass", {{"ClassId", "1"}}, &hong},
      {false, "/Student/GetClassTask", {{"ClassId", "1"}}, &hong},
      {false, "/Student/MyClassmates", {{"ClassId", "1"}}, &hong},
      {false, "/Student/GetChallenge", {{"ClassId", "1"}}, &hong},
      {false, "/Student/GetChallenged", {{"ClassId", "1"}}, &hong},
      {false, "/Student/GetTextBook", {{"ClassId", "1"}}, &hong},
  };
  // Each case goes as a POST form or as GET query parameters, and each must be refused for a class
  // the caller neither teaches nor belongs to.
  for (const auto& c : cases) {
    httplib::Params q(c.fields.begin(), c.fields.end());
    expectRefused(c.isPost ? post(c.path, *c.token, c.fields) : get(c.path, *c.token, q), c.path);
  }
  // Nothing was changed by the refusals.
  const std::string wang = loggedInToken(kTeacher);
  // The owner's view is unchanged: the same three members, sorted by name, and the same two tasks.
  EXPECT_EQ(names(get("/Teacher/ClassStudentList", wang, {{"ClassId", "1"}})["data"], "StudentName"),
            (std::vector<std::string>{"小刚", "小丽", "小明"}));
  EXPECT_EQ(get("/Teacher/ClassTaskList", wang, {{"ClassId", "1"}})["data"].size(), 2u);
  // A pupil is no teacher: not even of a class id that exists.
  expectRefused(post("/Teacher/CreateClass", hong, {{"Name", "我的班"}}), "pupil creates");
  // A pupil's token is refused on a teacher path even for class 1, which exists.
  expectRefused(get("/Teacher/ClassTaskList", hong, {{"ClassId", "1"}}), "pupil lists tasks");
}

TEST_F(ClassRoutes, CreateNamesAreTrimmedAndBoundedAndNumbersUnique) {
  const std::string wang = loggedInToken(kTeacher);
  // A name of only spaces is trimmed to nothing and refused with its own message.
  Value empty = post("/Teacher/CreateClass", wang, {{"Name", "   "}});
  expectRefused(empty, "blank name");
  EXPECT_EQ(empty["message"], "班级名称不能为空");
  // 31 single-byte characters is one over the limit.
  expectRefused(post("/Teacher/CreateClass", wang, {{"Name", std::string(31, 'x')}}), "31 characters");
  // The name is stored trimmed. The TeacherName field is not used: the search below names the
  // caller as the teacher.
  Value made = post("/Teacher/CreateClass", wang, {{"Name", "  三年级三班 "}, {"TeacherName", "x"}});
  ASSERT_EQ(made["success"], true) << made.dump();
  const std::string id = made["data"];
  Value list = get("/Teacher/ClassList", wang)["data"];
  // The new class comes last, after the two seeded ones.
  EXPECT_EQ(names(list), (std::vector<std::string>{"三年级一班", "三年级二班", "三年级三班"}));
  EXPECT_EQ(list[2]["ClassId"], id);
  // The QR address is built from the server's base URL and the class id.
  EXPECT_EQ(list[2]["QrCode"], server->baseUrl() + "/media/classqr/" + id + ".png");
  // A new class has no textbook yet; a seeded one names its textbook by id.
  EXPECT_TRUE(list[2]["TextBookId"].is_null()) << list[2].dump();
  // Seeded classes name their textbook by id, as a non-empty string.
  EXPECT_TRUE(list[0]["TextBookId"].is_string() && !list[0]["TextBookId"].get<std::string>().empty())
      << list[0].dump();
  // Thirty Chinese characters are thirty, not ninety.
  std::string thirty;
  // 30 characters of 3 bytes each, 90 bytes, are accepted, so the limit counts characters, not
  // bytes.
  for (int i = 0; i < 30; ++i) thirty += "班";
  EXPECT_EQ(post("/Teacher/CreateClass", wang, {{"Name", thirty}})["success"], true);
  // Its QR picture holds the class's No, which a search finds.
  auto png = client->Get("/media/classqr/" + id + ".png");
  // The QR picture is fetched from the address listed for the class and decoded. It must hold
  // exactly one code with a text value.
  ASSERT_TRUE(png && png->status == 200);
  auto image = PixelImage::fromPNGData(png->body);
  ASSERT_TRUE(image);
  auto codes = CodeReader::read(*image, {"org.iso.QRCode"});
  ASSERT_EQ(codes.size(), 1u);
  ASSERT_TRUE(codes[0]->stringValue());
  const std::string hong = loggedInToken(kHong);
  // Searching by the code's text finds only the new class, under its trimmed name and its owner's
  // name.
  Value hits = get("/Student/ClassSearch", hong, {{"ClassKey", *codes[0]->stringValue()}})["data"];
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0]["Name"], "三年级三班");
  EXPECT_EQ(hits[0]["TeacherName"], "王老师");
  // An id with no class gives 404, not a picture.
  EXPECT_EQ(client->Get("/media/classqr/99.png")->status, 404);
}

TEST_F(ClassRoutes, SearchTakesKeysOnlyAsValues) {
  const std::string hong = loggedInToken(kHong);
  struct Case {
    const char* key;
    std::vector<std::string> names;
  };
  // Keys match names, class numbers and teacher phone numbers. "%" and "_" count as themselves,
  // not as wildcards, and text shaped like query parameters or SQL is taken as a plain key that
  // matches nothing.
  const Case cases[] = {
      {"三年级", {"三年级一班", "三年级二班"}},
      {"302118", {"三年级一班"}},
      {"13900000002", {"四年级三班"}},
      {"%", {}},      // a literal percent sign, in no name
      {"_年级", {}},  // a literal underscore
      {"x&UserId=5", {}},
      {"' OR 1=1 --", {}},
  };
  for (const auto& c : cases) {
    Value reply = get("/Student/ClassSearch", hong, {{"ClassKey", c.key}});
    EXPECT_EQ(reply["success"], true) << c.key;
    EXPECT_EQ(names(reply["data"]), c.names) << c.key;
  }
  // A class whose name holds "%" is found by it.
  const std::string wang = loggedInToken(kTeacher);
  // Once a name does hold "%", searching for "%" finds that class and no other.
  ASSERT_EQ(post("/Teacher/CreateClass", wang, {{"Name", "100%英语"}})["success"], true);
  EXPECT_EQ(names(get("/Student/ClassSearch", hong, {{"ClassKey", "%"}})["data"]), (std::vector<std::string>{"100%英语"}));
}

TEST_F(ClassRoutes, JoinLeaveAndRemoveChangeMembership) {
  const std::string hong = loggedInToken(kHong), wang = loggedInToken(kTeacher);
  // With no classes the data is an empty array, not null.
  EXPECT_EQ(get("/Student/MyClass", hong)["data"], Value::array());
  ASSERT_EQ(post("/Student/StudentJoinClass", hong, {{"ClassId", "1"}})["success"], true);
  // A second join is answered with its own message rather than adding a duplicate membership.
  Value again = post("/Student/StudentJoinClass", hong, {{"ClassId", "1"}});
  EXPECT_EQ(again["message"], "你已经加入了该班级");
  EXPECT_EQ(names(get("/Student/MyClass", hong)["data"]), (std::vector<std::string>{"三年级一班"}));
  // The class's textbook is now one of the pupil's plan owners.
  EXPECT_EQ(get("/Student/GetTextBook", hong, {{"ClassId", "1"}})["data"].size(), 1u);
  Value tasks = get("/Student/GetClassTask", hong, {{"ClassId", "1"}})["data"];
  ASSERT_EQ(tasks.size(), 2u);
  // Each class task carries the id of the textbook entry it belongs to.
  EXPECT_FALSE(stringValue(tasks[0]["ClassTextBookIdOrMyTextBookId"]).empty());
  ASSERT_EQ(post("/Teacher/RemvoeStudent", wang, {{"ClassId", "1"}, {"StudentId", "1002"}})["success"], true);
  // Removing someone who is no longer a member is refused.
  expectRefused(post("/Teacher/RemvoeStudent", wang, {{"ClassId", "1"}, {"StudentId", "1002"}}), "removed twice");
  EXPECT_EQ(get("/Student/MyClass", hong)["data"], Value::array());
  // Joining and then leaving class 3 brings the list back to an empty array.
  ASSERT_EQ(post("/Student/StudentJoinClass", hong, {{"ClassId", "3"}})["success"], true);
  ASSERT_EQ(post("/Student/DropOutClass", hong, {{"ClassId", "3"}})["success"], true);
  EXPECT_EQ(get("/Student/MyClass", hong)["data"], Value::array());
  // A teacher joins no class.
  expectRefused(post("/Student/StudentJoinClass", wang, {{"ClassId", "3"}}), "teacher joins");
}

TEST_F(ClassRoutes, ClassTaskIdListsAreCheckedWhole) {
  const std::string wang = loggedInToken(kTeacher);
  std::string fifty_one;
  for (int i = 0; i < 51; ++i) fifty_one += (i ? "|" : "") + std::to_string(1111 + (i % 3) + 10 * (i / 3 % 3));
  // Each list is refused whole: empty, an empty item at either end or in the middle, a duplicate,
  // an unknown id, non-digits, and SQL text.
  for (const char* bad : {"", "|1121", "1121|", "1121||1122", "1121|1121", "1121|99999", "abc", "1121 OR 1=1"}) {
    Value reply = post("/Teacher/SaveClassTask", wang, {{"ClassId", "2"}, {"TeachingTaskId", bad}});
    expectRefused(reply, bad);
  }
  // None of the refused lists saved anything, since class 2 still has no tasks.
  EXPECT_EQ(get("/Teacher/ClassTaskList", wang, {{"ClassId", "2"}})["message"], "该班级还未添加任务");
  ASSERT_EQ(post("/Teacher/SaveClassTask", wang, {{"ClassId", "2"}, {"TeachingTaskId", "1121|1122"}})["success"], true);
  // Tasks already in the class: nothing of the list is saved, and the refusal names each of them.
  EXPECT_EQ(post("/Teacher/SaveClassTask", wang, {{"ClassId", "2"}, {"TeachingTaskId", "1123|1122"}})["message"],
            "该任务已存在：第2周 知识点");
  EXPECT_EQ(post("/Teacher/SaveClassTask", wang, {{"ClassId", "2"}, {"TeachingTaskId", "1122|1123|1121"}})["message"],
            "该任务已存在：第2周 知识点、第2周 单词与句型");
  const Value tasks = get("/Teacher/ClassTaskList", wang, {{"ClassId", "2"}})["data"];
  // Only the first save's two tasks exist, listed in task-id order.
  EXPECT_EQ(names(tasks, "Title"), (std::vector<std::string>{"第2周 单词与句型", "第2周 知识点"}));
  EXPECT_EQ(names(tasks, "TeachingTaskId"), (std::vector<std::string>{"1121", "1122"}));
}

TEST_F(ClassRoutes, ResultsFollowThePupilsFootprints) {
  const std::string wang = loggedInToken(kTeacher);
  Value info = get("/Teacher/ClassTaskInfoList", wang, {{"ClassId", "1"}, {"ClassTaskId", "1"}})["data"];
  EXPECT_EQ(info["Title"], "第1周 单词与句型");
  ASSERT_EQ(info["StudentList"].size(), 3u);
  std::map<std::string, std::string> state;
  // Maps each member to their state for task 1. 小明's state is empty, while the others are done or
  // in progress.
  for (const auto& p : info["StudentList"]) state[p["StudentName"]] = p["TaskStateName"];
  EXPECT_EQ(state, (std::map<std::string, std::string>{{"小刚", "已完成"}, {"小丽", "进行中"}, {"小明", ""}}));
  // 小丽 has no picture: a null, not an empty URL.
  Value members = get("/Teacher/ClassStudentList", wang, {{"ClassId", "1"}})["data"];
  // Members come in the order 小刚, 小丽, 小明; 小刚's avatar is a full address under the server's base
  // URL.
  EXPECT_TRUE(members[1]["Avatar"].is_null());
  EXPECT_EQ(members[0]["Avatar"], server->baseUrl() + "/media/avatar/a3.png");
}

// A class's progress and a week's share of opened items find the task's items, the week's tasks
// and a pupil's foot-print of an item by index: they cost what the class and the week hold, not
// what the course or the pupils' history holds.
TEST_F(ClassRoutes, ProgressFindsItemsTasksAndFootPrintsByIndex) {
  sqlite3* db = nullptr;
  // The database is opened read-only, just to ask SQLite how it would run the server's look-ups.
  ASSERT_EQ(sqlite3_open_v2(server->dbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  for (const char* lookUp : {"SELECT id FROM teaching_task_items WHERE teaching_task_id = 1111",
                             "SELECT id FROM teaching_tasks WHERE plan_id = 11 AND week_index = 1",
                             "SELECT 1 FROM footprints WHERE user_id = 1003 AND teaching_task_item_id = '11111'"}) {
    sqlite3_stmt* st = nullptr;
    // Column 3 of EXPLAIN QUERY PLAN is the step's detail text. A plan with any full-table SCAN
    // fails, and one that uses no INDEX fails too.
    ASSERT_EQ(sqlite3_prepare_v2(db, (std::string("EXPLAIN QUERY PLAN ") + lookUp).c_str(), -1, &st, nullptr), SQLITE_OK);
    std::string plan;
    while (sqlite3_step(st) == SQLITE_ROW) plan += reinterpret_cast<const char*>(sqlite3_column_text(st, 3)) + std::string(";");
    sqlite3_finalize(st);
    EXPECT_EQ(plan.find("SCAN"), std::string::npos) << lookUp << ": " << plan;
    EXPECT_NE(plan.find("INDEX"), std::string::npos) << lookUp << ": " << plan;
  }
  sqlite3_close(db);
}

TEST_F(ClassRoutes, PlansAndStartWeek) {
  const std::string wang = loggedInToken(kTeacher);
  Value plan = get("/Teacher/WeekTeachingPlanList", wang, {{"TextBookId", "1"}, {"LearningMode", "1"}});
  // Textbook 1 in mode 1 has four weeks; the first holds three tasks.
  ASSERT_EQ(plan["data"].size(), 4u);
  EXPECT_EQ(plan["data"][0]["TeachingTaskList"].size(), 3u);
  EXPECT_EQ(get("/Teacher/WeekTeachingPlanList", wang, {{"TextBookId", "9"}, {"LearningMode", "1"}})["message"],
            "该教材模式下未设置教学规划信息");
  Value four = get("/Teacher/WeekTeachingPlanList", wang, {{"TextBookId", "4"}, {"LearningMode", "2"}})["data"];
  // A week with no tasks is listed with an empty array rather than left out.
  EXPECT_EQ(four[1]["TeachingTaskList"], Value::array());
  // Refused: an unknown textbook, modes 4 and 0, a start week of 4 for textbooks 2 and 4 in mode
  // 1, and a week that is not a number.
  for (const auto& [book, mode, week] : std::vector<std::tuple<const char*, const char*, const char*>>{
           {"9", "1", "1"}, {"1", "4", "1"}, {"1", "0", "1"}, {"2", "1", "4"}, {"4", "1", "4"}, {"1", "1", "x"}}) {
    expectRefused(post("/Teacher/SaveClassTextBookStartWeek", wang,
                       {{"ClassId", "2"}, {"TextBookId", book}, {"LearningMode", mode}, {"WeekIndex", week}}),
                  std::string(book) + "/" + mode + "/" + week);
  }
  EXPECT_EQ(post("/Teacher/SaveClassTextBookStartWeek", wang,
                 {{"ClassId", "2"}, {"TextBookId", "2"}, {"LearningMode", "1"}, {"WeekIndex", "3"}})["success"],
            true);
  // Type 3 gives the unit's one exercise task, and type 1 its three tasks.
  EXPECT_EQ(names(get("/TextBook/GetTeachingTaskList", wang, {{"TextBookUnitId", "101"}, {"Type", "3"}})["data"]),
            (std::vector<std::string>{"第1周 单元习题"}));
  EXPECT_EQ(get("/TextBook/GetTeachingTaskList", wang, {{"TextBookUnitId", "101"}, {"Type", "1"}})["data"].size(), 3u);
  EXPECT_EQ(names(get("/TextBook/GetLearningModeByTextBookId", wang, {{"TextBookId", "4"}})["data"]),
            (std::vector<std::string>{"正常模式", "慢跑模式", "火箭模式"}));
}

TEST_F(ClassRoutes, EveryCoverOfferedToAPupilCanBeAdded) {
  // The app adds a textbook in the first learning mode; the second pupil has none yet.
  const std::string hong = loggedInToken(kHong);
  std::set<std::string> added;
  // Textbooks offered in several regions are posted only once, the first time they appear.
  for (const char* region : {"110105", "110000", "320500", "320506001"}) {
    for (const auto& id : names(get("/TextBook/GetTextBookListByRegion", hong, {{"RegionId", region}})["data"],
                                "TextBookId")) {
      if (!added.insert(id).second) continue;
      Value reply = post("/TextBook/CreateMyTextBook", hong, {{"TextBookId", id}, {"LearningMode", "1"}});
      EXPECT_EQ(reply["success"], true) << region << " textbook " << id << ": " << reply.dump();
    }
  }
  // The regions together offered exactly textbooks 1 to 4, and each one could be added.
  EXPECT_EQ(added, (std::set<std::string>{"1", "2", "3", "4"}));
}

TEST_F(ClassRoutes, ChallengesAreIssuedAndAnsweredThroughTheirTests) {
  const std::string ming = loggedInToken(kPupil), li = loggedInToken(kLi), hong = loggedInToken(kHong);
  // Seeded data: 小明 has issued three challenges in class 1. The open one comes first with no
  // challenger score, and the oldest has his score of 80.
  Value issued = get("/Student/GetChallenge", ming, {{"ClassId", "1"}})["data"];
  ASSERT_EQ(issued.size(), 3u);
  for (const auto& c : issued) EXPECT_EQ(c["StudentName"], "小明");
  EXPECT_TRUE(issued[0]["ChallengerScore"].is_null());  // the open one, newest first
  EXPECT_EQ(issued[2]["StudentScore"], 80.0);
  Value received = get("/Student/GetChallenged", ming, {{"ClassId", "1"}})["data"];
  // He has received two: the won one first with his 95, then an open one with no score yet.
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0]["ChallengerName"], "小刚");
  EXPECT_EQ(received[0]["StudentScore"], 95.0);  // the won one, newest first
  EXPECT_TRUE(received[1]["StudentScore"].is_null());
  EXPECT_EQ(get("/Student/GetChallenge", li, {{"ClassId", "1"}})["success"], false);

  // Kind 1 needs a classmate of the class.
  for (const char* to : {"", "1002", "1001", "2001", "x"}) {
    expectRefused(get("/Examination/ET", ming, {{"Type", "1"}, {"ClassId", "1"}, {"ToUserId", to}, {"TeachingTaskId", "1113"}}),
                  to);
  }
  expectRefused(get("/Examination/ET", hong, {{"Type", "1"}, {"ClassId", "1"}, {"ToUserId", "1004"}, {"TeachingTaskId", "1113"}}),
                "not a member");
  // A valid challenge against 小丽 on task 1123 opens an attempt id.
  Value test = get("/Examination/ET", ming, {{"Type", "1"}, {"ClassId", "1"}, {"ToUserId", "1004"}, {"TeachingTaskId", "1123"}});
  ASSERT_EQ(test["success"], true) << test.dump();
  const std::string attempt = stringValue(test["data"]["StudentExaminationId"]);
  ASSERT_FALSE(attempt.empty());
  ASSERT_EQ(post("/Examination/SubmitStudentExamination", ming, {{"studentExaminationId", attempt}})["success"], true);
  post("/Examination/SubmitStudentExamination", ming, {{"studentExaminationId", attempt}});  // a repeat makes no second
  Value mine = get("/Student/GetChallenge", ming, {{"ClassId", "1"}})["data"];
  // One more issued challenge than the seeded three.
  ASSERT_EQ(mine.size(), 4u);
  Value toLi = get("/Student/GetChallenged", li, {{"ClassId", "1"}})["data"];
  ASSERT_EQ(toLi.size(), 2u);  // the seeded open one and the new one
  const std::string newest = toLi[0]["ChallengeId"];
  // The new challenge comes first in 小丽's list, still open with state 0.
  EXPECT_EQ(toLi[0]["ChallengeState"], 0);

  // Kind 3 only for an open challenge addressed to the caller.
  expectRefused(get("/Examination/ET", ming, {{"Type", "3"}, {"ChallengeId", newest}}), "issuer answers");
  expectRefused(get("/Examination/ET", li, {{"Type", "3"}, {"ChallengeId", "1"}}), "someone else's");
  Value answer = get("/Examination/ET", li, {{"Type", "3"}, {"ChallengeId", newest}});
  ASSERT_EQ(answer["success"], true) << answer.dump();
  ASSERT_EQ(post("/Examination/SubmitStudentExamination", li,
                 {{"studentExaminationId", stringValue(answer["data"]["StudentExaminationId"])}})["success"],
            true);
  Value decided = get("/Student/GetChallenged", li, {{"ClassId", "1"}})["data"][0];
  // Her submit settles it: state 2 and a numeric score.
  EXPECT_EQ(decided["ChallengeState"], 2);
  EXPECT_TRUE(decided["StudentScore"].is_number());
  // A settled challenge says so; one that is not there (or not the caller's) says that.
  struct Refusal {
    const char* what;
    const std::string* token;
    std::string id;
    const char* message;
  };
  // Settled challenges, new or seeded, get the completed message. Both someone else's and a
  // missing id get the same not-found message.
  for (const auto& r : {Refusal{"decided", &li, newest, "这个挑战已经完成"},
                        Refusal{"decided long ago", &ming, "5", "这个挑战已经完成"},
                        Refusal{"someone else's", &li, "1", "没有找到这个挑战"},
                        Refusal{"none such", &li, "999", "没有找到这个挑战"}}) {
    const Value reply = get("/Examination/ET", *r.token, {{"Type", "3"}, {"ChallengeId", r.id}});
    expectRefused(reply, r.what);
    EXPECT_EQ(reply["message"], r.message) << r.what;
  }
}

// A challenge is between two pupils of the class from its hand-out to its submit: one whose
// opponent leaves, or whose issuer is removed, before it is submitted ends as plain practice (its
// answers stored, its submit scored, no challenge made or decided), and a challenge that can no
// longer be made is refused at its hand-out with no attempt.
TEST_F(ClassRoutes, AChallengeHoldsOnlyWhileBothPupilsAreInTheClass) {
  const std::string ming = loggedInToken(kPupil), li = loggedInToken(kLi), gang = loggedInToken(kGang),
                    wang = loggedInToken(kTeacher);
  // Expects the request to succeed and returns only its data, which answer and submit then read.
  auto handOut = [&](const std::string& token, const httplib::Params& fields) {
    const Value test = get("/Examination/ET", token, fields);
    EXPECT_EQ(test["success"], true) << test.dump();
    return test["data"];
  };
  auto challenge = [&](const std::string& token, const char* to) {
    return handOut(token, {{"Type", "1"}, {"ClassId", "1"}, {"ToUserId", to}, {"TeachingTaskId", "1123"}});
  };
  // Answers the test's first plain choice question with its first option.
  auto answer = [&](const std::string& token, const Value& test) {
    for (const auto& g : test["apiQuestionGroupList"]) {
      for (const auto& q : g["apiQuestionList"]) {
        // Skips questions of other types and drag questions, answering only the first plain choice
        // question found.
        if (q["QuestionType"] != 1 || q["IsDrag"] != 0) continue;
        return post("/Examination/SubmitStudentExaminationQuestion", token,
                    {{"studentExaminationQuestionId", stringValue(q["StudentExaminationQuestionId"])},
                     {"questionSubmitAnswerStr", stringValue(q["apiQuestionAnswerList"][0]["QuestionAnswerId"])}});
      }
    }
    ADD_FAILURE() << "no choice question";
    return Value();
  };
  // A submit must answer with its success message and mark the attempt as submitted in the
  // database.
  auto submit = [&](const std::string& token, const Value& test) {
    const std::string id = stringValue(test["StudentExaminationId"]);
    const Value reply = post("/Examination/SubmitStudentExamination", token, {{"studentExaminationId", id}});
    EXPECT_EQ(reply["message"], "提交成功") << reply.dump();
    EXPECT_EQ(dbNumber("SELECT submitted FROM exam_attempts WHERE id = " + id), 1);
  };
  // Counts challenge rows with issuer in student_id and opponent in challenger_id, as the seeded
  // ids are used here.
  auto challenges = [&](int issuer, int opponent) {
    return dbNumber("SELECT COUNT(*) FROM challenges WHERE student_id = " + std::to_string(issuer) +
                    " AND challenger_id = " + std::to_string(opponent));
  };

  // 小明 challenges 小刚 while both are members: the challenge is made, and 小刚 starts answering it.
  const long long toGang = challenges(1001, 1003);
  // Handed out and submitted while both are members, so exactly one challenge row is added.
  submit(ming, challenge(ming, "1003"));
  ASSERT_EQ(challenges(1001, 1003), toGang + 1);
  const std::string open = std::to_string(dbNumber(
      "SELECT id FROM challenges WHERE student_id = 1001 AND challenger_id = 1003 ORDER BY id DESC LIMIT 1"));
  // 小刚 takes the answering test now, while 小明 is still a member, so the removal below happens
  // between hand-out and submit.
  const Value gangAnswers = handOut(gang, {{"Type", "3"}, {"ChallengeId", open}});

  // 小明 challenges 小丽, who leaves the class before he answers and submits.
  const long long toLi = challenges(1001, 1004);
  // The test is handed out while 小丽 is a member. She leaves before 小明 answers, so his answer and
  // submit still succeed but add no challenge row.
  const Value liTest = challenge(ming, "1004");
  ASSERT_EQ(post("/Student/DropOutClass", li, {{"ClassId", "1"}})["success"], true);
  EXPECT_EQ(answer(ming, liTest)["success"], true);
  submit(ming, liTest);
  EXPECT_EQ(challenges(1001, 1004), toLi) << "a challenge of a pupil who left";

  // The teacher removes 小明: 小刚's answer to his challenge decides nothing.
  const Value stale = get("/Student/GetChallenged", ming, {{"ClassId", "1"}})["data"];
  ASSERT_EQ(post("/Teacher/RemvoeStudent", wang, {{"ClassId", "1"}, {"StudentId", "1001"}})["success"], true);
  EXPECT_EQ(answer(gang, gangAnswers)["success"], true);
  submit(gang, gangAnswers);
  // With the issuer gone, 小刚's submit leaves the challenge open at state 0.
  EXPECT_EQ(dbNumber("SELECT state FROM challenges WHERE id = " + open), 0);

  // Hand-outs of challenges that can no longer be made: refused, no attempt.
  struct Refused {
    const char* what;
    const std::string* token;
    httplib::Params fields;
    const char* message;
  };
  std::string fromList;
  // Takes the last open challenge in the stale list; the assert below needs at least one.
  for (const auto& c : stale) {
    if (c["ChallengeState"] == 0) fromList = stringValue(c["ChallengeId"]);
  }
  ASSERT_FALSE(fromList.empty());
  const std::vector<Refused> refusals = {
      {"the removed pupil opens a challenge from his stale list", &ming, {{"Type", "3"}, {"ChallengeId", fromList}},
       "你不在这个班级"},
      {"the issuer was removed", &gang, {{"Type", "3"}, {"ChallengeId", open}}, "发起挑战的同学已不在这个班级，挑战不能进行"},
      {"the opponent left", &gang, {{"Type", "1"}, {"ClassId", "1"}, {"ToUserId", "1004"}, {"TeachingTaskId", "1123"}},
       "只能挑战本班的同学"},
  };
  // Each refusal comes with its own message, and the number of attempts stays the same.
  for (const auto& r : refusals) {
    const long long attempts = dbNumber("SELECT COUNT(*) FROM exam_attempts");
    const Value reply = get("/Examination/ET", *r.token, r.fields);
    expectRefused(reply, r.what);
    EXPECT_EQ(reply["message"], r.message) << r.what;
    EXPECT_EQ(dbNumber("SELECT COUNT(*) FROM exam_attempts"), attempts) << r.what;
  }
}

}  // namespace

// One id rule on every path: up to 18 digits (leading zeros too) name the record, 19 name none.
TEST_F(ClassRoutes, IdsFollowOneRuleOnClassAndExamPaths) {
  const std::string hong = loggedInToken(kHong), pupil = loggedInToken(kPupil);
  // Left-pads with zeros to the given width: padded("1", 19) is eighteen zeros then 1.
  auto padded = [](const std::string& id, std::size_t width) { return std::string(width - id.size(), '0') + id; };
  // Nineteen digits are refused even when their value is 1; eighteen name class 1 and the join
  // succeeds.
  expectRefused(post("/Student/StudentJoinClass", hong, {{"ClassId", padded("1", 19)}}), "19 digits");
  EXPECT_EQ(post("/Student/StudentJoinClass", hong, {{"ClassId", padded("1", 18)}})["success"], true);
  // The exam path follows the same rule for an attempt id.
  expectRefused(post("/Examination/ShowSubmitStudentExamination", pupil, {{"studentExaminationId", padded("9002", 19)}}),
                "19 digits");
  EXPECT_EQ(post("/Examination/ShowSubmitStudentExamination", pupil, {{"studentExaminationId", padded("9002", 18)}})["success"],
            true);
}
