// The demo server's study paths over loopback: plans, week check and unlock, sign-in, task
// lists, my textbooks, covers by region, free study, and that every id is the user's own.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "StudyApi.h"
#include "support/DemoServer.h"
#include "support/TestEnv.h"

namespace {

// Each test gets a fresh DemoServer with the first pupil logged in. Tests that need the second
// pupil create another StudyApi on the same server.
class StudyApiTest : public KpTest {
 protected:
  void SetUp() override {
    KpTest::SetUp();
    server = std::make_unique<DemoServer>();
    ASSERT_GT(server->port(), 0);
    pupil = std::make_unique<StudyApi>(*server);
    ASSERT_TRUE(pupil->logIn("13800000001", "xiaoming"));
  }

  // Collects key from each element as long long. A list that is not an array, such as the null
  // data of a refused reply, gives an empty vector.
  static std::vector<long long> ids(const Value& list, const char* key) {
    std::vector<long long> out;
    if (list.is_array()) {
      for (const auto& e : list) out.push_back(e[key].get<long long>());
    }
    return out;
  }
  // A refusal here means success is false and the message is not empty; the code field is not
  // checked.
  static void expectRefused(const Value& reply, const std::string& what) {
    EXPECT_EQ(reply["success"], false) << what << ": " << reply.dump();
    EXPECT_FALSE(stringValue(reply["message"]).empty()) << what;
  }

  std::unique_ptr<DemoServer> server;
  std::unique_ptr<StudyApi> pupil;
};

// Owners come in my-textbook order, 1, 2, 3. Owner 1 has its class, four weeks and default week 2;
// owner 2 has no class and three weeks.
TEST_F(StudyApiTest, PlanListsOwnersInMyTextbooksOrder) {
  Value plan = pupil->get("/api/TextBook/TeachingPlanWeekList");
  ASSERT_EQ(plan["success"], true) << plan.dump();
  const Value& data = plan["data"];
  ASSERT_EQ(ids(data, "ClassTextBookIdOrMyTextBookId"), (std::vector<long long>{1, 2, 3}));
  EXPECT_EQ(data[0]["ClassName"], "三年级一班");
  EXPECT_EQ(data[0]["ClassId"], 1);
  EXPECT_EQ(data[0]["TextBookId"], 1);
  EXPECT_EQ(data[0]["DefaultWeekIndex"], 2);
  EXPECT_EQ(data[0]["TeachingPlanWeekInfoList"].size(), 4u);
  EXPECT_EQ(data[1]["ClassId"], nullptr);
  EXPECT_EQ(data[1]["TeachingPlanWeekInfoList"].size(), 3u);
  const Value& week = data[0]["TeachingPlanWeekInfoList"][0];
  EXPECT_EQ(week["WeekIndex"], 1);
  EXPECT_EQ(week["WeekIndexName"], "第1周");
  EXPECT_EQ(week["TeachingPlanId"], 11);
  EXPECT_NE(stringValue(week["TeachingContent"]).find("<p>"), std::string::npos);

  // Re-ordered: the plan follows.
  ASSERT_EQ(pupil->post("/api/TextBook/SaveMyTextBookSort", {{"TextBookItemIdWithIndex", "3_0|1_1|2_2"}})["success"],
            true);
  // Each pair is an item id, an underscore and its new index. "3_0|1_1|2_2" puts item 3 first, so
  // the plan reads 3, 1, 2.
  EXPECT_EQ(ids(pupil->get("/api/TextBook/TeachingPlanWeekList")["data"], "ClassTextBookIdOrMyTextBookId"),
            (std::vector<long long>{3, 1, 2}));

  // The second pupil has no textbook: data null.
  StudyApi second(*server);
  // The second pupil's plan reply must hold the data key, set to null.
  ASSERT_TRUE(second.logIn("13800000002", "xiaohong"));
  Value none = second.get("/api/TextBook/TeachingPlanWeekList");
  EXPECT_TRUE(none.contains("data") && none["data"].is_null()) << none.dump();
}

// For owner 1, weeks 1 and 2 are open (code 0) and weeks 3 and 4 locked (code 1); owner 2's week 2
// is locked. Week 5 (beyond owner 1's four), week 0, "2x", unknown owner 9 and an empty owner must
// each be refused.
TEST_F(StudyApiTest, WeekCheckAndUnlockChargeThreeBlocks) {
  struct Case {
    const char* owner;
    const char* week;
    int code;  // -1: refused
  };
  const Case cases[] = {
      {"1", "1", 0}, {"1", "2", 0}, {"1", "3", 1}, {"1", "4", 1}, {"2", "1", 0}, {"2", "2", 1},
      {"1", "5", -1}, {"1", "0", -1}, {"1", "2x", -1}, {"9", "1", -1}, {"", "1", -1},
  };
  for (const auto& c : cases) {
    Value r = pupil->get("/api/TextBook/BeforeGoTeachingTaskList",
                         {{"ClassTextBookIdOrMyTextBookId", c.owner}, {"WeekIndex", c.week}});
    const std::string what = std::string(c.owner) + "/" + c.week;
    if (c.code < 0) {
      expectRefused(r, what);
      continue;
    }
    EXPECT_EQ(r["success"], true) << what;
    EXPECT_EQ(r["code"], c.code) << what;
    if (c.code == 1) { EXPECT_EQ(r["message"], "解锁本周需要消耗3个能量块") << what; }
  }

  // The pupil starts with 5 blocks. Unlocking week 3 costs 3, leaving 2, and the week then checks
  // as open.
  ASSERT_EQ(pupil->energy(), 5);
  const httplib::Params week3{{"ClassTextBookIdOrMyTextBookId", "1"}, {"WeekIndex", "3"}};
  EXPECT_EQ(pupil->get("/api/TextBook/TeachingTaskWeekUnlock", week3)["success"], true);
  EXPECT_EQ(pupil->energy(), 2);
  EXPECT_EQ(pupil->get("/api/TextBook/BeforeGoTeachingTaskList", week3)["code"], 0);
  // Unlocking it again costs nothing; week 4 needs more than is left.
  EXPECT_EQ(pupil->get("/api/TextBook/TeachingTaskWeekUnlock", week3)["success"], true);
  EXPECT_EQ(pupil->energy(), 2);
  // With 2 blocks left against the 3 a week costs, this unlock is refused and the balance must not
  // move.
  Value shortOf = pupil->get("/api/TextBook/TeachingTaskWeekUnlock",
                             {{"ClassTextBookIdOrMyTextBookId", "1"}, {"WeekIndex", "4"}});
  expectRefused(shortOf, "too little energy");
  EXPECT_EQ(pupil->energy(), 2);

  // Another pupil cannot name this pupil's owner.
  StudyApi second(*server);
  ASSERT_TRUE(second.logIn("13800000002", "xiaohong"));
  // Owner ids belong to one pupil: owner 1, named by the second pupil, is refused.
  expectRefused(second.get("/api/TextBook/TeachingTaskWeekUnlock", week3), "another user's owner");
}

// Signing in adds 5 to the starting 5, giving 10. A second sign-in the same day is refused,
// carries no message_detail, and leaves the balance at 10.
TEST_F(StudyApiTest, SignInOnceADayForFiveBlocks) {
  Value first = pupil->get("/api/Sign/doSign");
  EXPECT_EQ(first["success"], true);
  EXPECT_EQ(first["code"], 1);
  EXPECT_EQ(first["message_detail"], "签到成功，获得5个能量块");
  EXPECT_EQ(pupil->energy(), 10);
  Value again = pupil->get("/api/Sign/doSign");
  expectRefused(again, "second sign-in");
  EXPECT_FALSE(again.contains("message_detail"));
  EXPECT_EQ(pupil->energy(), 10);
}

TEST_F(StudyApiTest, TaskListOfAnOpenWeek) {
  const httplib::Params week1{{"TeachingPlanId", "11"}, {"WeekIndex", "1"}, {"ClassTextBookIdOrMyTextBookId", "1"}};
  Value r = pupil->get("/api/TextBook/TeachingTaskList", week1);
  ASSERT_EQ(r["success"], true) << r.dump();
  const Value& d = r["data"];
  EXPECT_EQ(d["TextBookName"], "人教版PEP英语三年级上册");
  EXPECT_EQ(d["TextBookUnitId"], 101);
  EXPECT_EQ(d["TextBookUnitName"], "Unit 1 Hello!");
  EXPECT_EQ(d["WeekIndexName"], "第1周");
  EXPECT_EQ(d["ClassTextBookIdOrMyTextBookId"], 1);
  EXPECT_EQ(d["Percentage"], 0);
  // Week 1 of plan 11 for owner 1 lists tasks 1111, 1112 and 1113. The first entry is compared
  // whole, so any added field fails the check.
  ASSERT_EQ(ids(d["TeachingTaskInfos"], "TeachingTaskId"), (std::vector<long long>{1111, 1112, 1113}));
  EXPECT_EQ(d["TeachingTaskInfos"][0], (Value{{"Name", "单词与句型"}, {"TeachingTaskId", 1111}, {"Level", 3},
                                              {"CompleteLevel", 1}, {"Type", 0}}));
  EXPECT_EQ(d["TeachingTaskInfos"][1]["CompleteLevel"], 2);
  EXPECT_EQ(d["TeachingTaskInfos"][2]["Type"], 1);

  // Percentage: the week's items this pupil opened for this owner (week 1 holds the eight items
  // of 1111 and the one of 1112).
  const std::pair<const char*, const char*> opened[] = {{"1111", "11111"}, {"1112", "11121"}, {"1112", "11121"}};
  // Three foot-prints name only two distinct items, 11111 and 11121. The repeat counts once, so
  // Percentage becomes 2 of the week's nine items.
  for (const auto& [task, item] : opened) {
    pupil->get("/api/TeachingTask/TeachingTaskItemFootPrint",
               {{"TeachingTaskId", task}, {"TeachingTaskItemId", item}, {"ClassTextBookIdOrMyTextBookId", "1"}});
  }
  // A foot-print for another owner does not count here.
  pupil->get("/api/TeachingTask/TeachingTaskItemFootPrint",
             {{"TeachingTaskId", "1111"}, {"TeachingTaskItemId", "11112"}, {"ClassTextBookIdOrMyTextBookId", "2"}});
  // If the owner-2 foot-print for 11112 were counted, the value would be 3/9.
  EXPECT_DOUBLE_EQ(pupil->get("/api/TextBook/TeachingTaskList", week1)["data"]["Percentage"].get<double>(), 2.0 / 9);

  struct Refusal {
    const char* what;
    httplib::Params fields;
  };
  // Each case is refused: a locked week, plan 21 named under owner 1, and owner 77, which the
  // pupil does not have.
  const Refusal refusals[] = {
      {"locked week", {{"TeachingPlanId", "11"}, {"WeekIndex", "3"}, {"ClassTextBookIdOrMyTextBookId", "1"}}},
      {"plan of another owner", {{"TeachingPlanId", "21"}, {"WeekIndex", "1"}, {"ClassTextBookIdOrMyTextBookId", "1"}}},
      {"unknown owner", {{"TeachingPlanId", "11"}, {"WeekIndex", "1"}, {"ClassTextBookIdOrMyTextBookId", "77"}}},
  };
  for (const auto& c : refusals) expectRefused(pupil->get("/api/TextBook/TeachingTaskList", c.fields), c.what);
}

TEST_F(StudyApiTest, MyTextbooksDeleteAndStrictSort) {
  Value list = pupil->get("/api/TextBook/MyTextBookList");
  // The pupil holds items 1, 2 and 3. Item 1 has Type 1 and carries the class name; items 2 and 3
  // have Type 2.
  ASSERT_EQ(ids(list["data"], "TextBookItemId"), (std::vector<long long>{1, 2, 3}));
  EXPECT_EQ(ids(list["data"], "Type"), (std::vector<long long>{1, 2, 2}));
  EXPECT_EQ(list["data"][0]["ClassName"], "三年级一班");
  EXPECT_EQ(list["data"][0]["TextBookName"], "人教版PEP英语三年级上册");

  // Each string breaks the format one way: empty, an item missing, an index repeated, an index
  // skipped, an id repeated, an extra item 4, a trailing '|', ',' as separator, a leading space, a
  // negative index, a non-numeric id.
  const char* badSorts[] = {"", "1_0|2_1", "1_0|2_1|3_1", "1_0|2_1|3_3", "1_0|1_1|2_2", "1_0|2_1|3_2|4_3",
                            "1_0|2_1|3_2|", "1_0,2_1,3_2", " 1_0|2_1|3_2", "1_0|2_1|3_-2", "a_0|2_1|3_2"};
  for (const char* s : badSorts) {
    expectRefused(pupil->post("/api/TextBook/SaveMyTextBookSort", {{"TextBookItemIdWithIndex", s}}), s);
  }
  // None of the refused sorts may have changed the order.
  EXPECT_EQ(ids(pupil->get("/api/TextBook/MyTextBookList")["data"], "TextBookItemId"),
            (std::vector<long long>{1, 2, 3}));
  ASSERT_EQ(pupil->post("/api/TextBook/SaveMyTextBookSort", {{"TextBookItemIdWithIndex", "2_0|3_1|1_2"}})["success"],
            true);
  EXPECT_EQ(ids(pupil->get("/api/TextBook/MyTextBookList")["data"], "TextBookItemId"),
            (std::vector<long long>{2, 3, 1}));

  // Item 1 and unknown item 44 cannot be deleted, and the second pupil cannot delete item 2. The
  // owner's delete of 2 then turns the order 2, 3, 1 into 3, 1.
  expectRefused(pupil->post("/api/TextBook/DeleteMyTextBook", {{"TextBookItemId", "1"}}), "class textbook");
  expectRefused(pupil->post("/api/TextBook/DeleteMyTextBook", {{"TextBookItemId", "44"}}), "unknown");
  StudyApi second(*server);
  ASSERT_TRUE(second.logIn("13800000002", "xiaohong"));
  expectRefused(second.post("/api/TextBook/DeleteMyTextBook", {{"TextBookItemId", "2"}}), "another user's");
  EXPECT_EQ(pupil->post("/api/TextBook/DeleteMyTextBook", {{"TextBookItemId", "2"}})["success"], true);
  EXPECT_EQ(ids(pupil->get("/api/TextBook/MyTextBookList")["data"], "TextBookItemId"),
            (std::vector<long long>{3, 1}));
}

TEST_F(StudyApiTest, CoversByRegionAndCreatingAnOwnTextbook) {
  struct Case {
    const char* region;
    std::vector<long long> books;  // empty with refused: refused
    bool refused;
  };
  // A case expects either the listed book ids or, when refused is set, a refusal. An empty list
  // with refused false means success with no books.
  const Case cases[] = {
      // Textbook 4 (the class sample's) is offered in 北京市 only.
      {"110108", {1, 2, 4}, false}, {"110000", {1, 2, 4}, false}, {"320500", {1, 2, 3}, false},
      {"320506001", {1, 2, 3}, false}, {"320100", {1, 2}, false}, {"440000", {}, false},
      {"", {}, true},           {"999999", {}, true},
  };
  for (const auto& c : cases) {
    Value r = pupil->get("/api/TextBook/GetTextBookListByRegion", {{"RegionId", c.region}});
    if (c.refused) {
      expectRefused(r, c.region);
    } else {
      EXPECT_EQ(ids(r["data"], "TextBookId"), c.books) << c.region;
    }
  }
  // An empty region id is refused with exactly this message.
  EXPECT_EQ(pupil->get("/api/TextBook/GetTextBookListByRegion", {{"RegionId", ""}})["message"], "请先选择地区");
  Value covers = pupil->get("/api/TextBook/GetTextBookListByRegion", {{"RegionId", "320500"}});
  // The third cover for this region must be book 3's. Only the path from "/media/" on is fetched,
  // through raw, which always asks the loopback server.
  const std::string img = stringValue(covers["data"][2]["Img"]);
  ASSERT_NE(img.find("/media/textbook/3.png"), std::string::npos) << img;
  auto png = pupil->raw(img.substr(img.find("/media/")));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->status, 200);
  // A PNG file starts with one signature byte followed by the letters "PNG".
  EXPECT_EQ(png->body.substr(1, 3), "PNG");
  EXPECT_EQ(pupil->raw("/media/textbook/77.png")->status, 404);

  StudyApi second(*server);
  ASSERT_TRUE(second.logIn("13800000002", "xiaohong"));
  // Create calls that must be refused: book 3 with mode 0, 4 or empty, unknown book 9, and an
  // empty book id.
  const char* refusedModes[][2] = {{"3", "0"}, {"3", "4"}, {"3", ""}, {"9", "1"}, {"", "1"}};
  for (const auto& m : refusedModes) {
    expectRefused(second.post("/api/TextBook/CreateMyTextBook", {{"TextBookId", m[0]}, {"LearningMode", m[1]}}),
                  std::string(m[0]) + "/" + m[1]);
  }
  // With plan row 32 deleted, creating book 3 in mode 2 is expected to be refused for lack of a
  // plan, while mode 1 still succeeds.
  second.sql("DELETE FROM teaching_plans WHERE id = 32");
  expectRefused(second.post("/api/TextBook/CreateMyTextBook", {{"TextBookId", "3"}, {"LearningMode", "2"}}),
                "mode without a plan");
  ASSERT_EQ(second.post("/api/TextBook/CreateMyTextBook", {{"TextBookId", "3"}, {"LearningMode", "1"}})["success"],
            true);
  // Once book 3 is listed, another create for it is refused, even in a different mode.
  expectRefused(second.post("/api/TextBook/CreateMyTextBook", {{"TextBookId", "3"}, {"LearningMode", "3"}}),
                "listed already");
  // The new textbook is the second pupil's only plan entry: Type 2, with week 1 on plan 31.
  Value plan = second.get("/api/TextBook/TeachingPlanWeekList");
  ASSERT_EQ(plan["data"].size(), 1u) << plan.dump();
  EXPECT_EQ(plan["data"][0]["TextBookName"], "译林版英语三年级上册");
  EXPECT_EQ(plan["data"][0]["Type"], 2);
  EXPECT_EQ(plan["data"][0]["TeachingPlanWeekInfoList"][0]["TeachingPlanId"], 31);
}

// Book 3 has units 301 to 303, and only the last has a null Img; unknown book 8 is refused.
TEST_F(StudyApiTest, FreeStudyUnitsModulesAndUnitUnlock) {
  Value units = pupil->get("/api/TextBook/TextBookUnitList", {{"TextBookId", "3"}});
  ASSERT_EQ(ids(units["data"], "TextBookUnitId"), (std::vector<long long>{301, 302, 303}));
  EXPECT_NE(stringValue(units["data"][0]["Img"]).find("/media/unit/301.png"), std::string::npos);
  EXPECT_TRUE(units["data"][2]["Img"].is_null());
  expectRefused(pupil->get("/api/TextBook/TextBookUnitList", {{"TextBookId", "8"}}), "unknown book");

  // Unit 101 opens at no cost (code 0) and lists its eight modules in order 1 to 8.
  Value open = pupil->get("/api/Freiarbeit/doFreiarbeit", {{"TextBookUnitId", "101"}});
  EXPECT_EQ(open["success"], true);
  EXPECT_EQ(open["code"], 0);
  Value modules = pupil->get("/api/TextBook/KnowledgeModuleList", {{"TextBookUnitId", "101"}});
  ASSERT_EQ(ids(modules["data"], "KnowledgeModule"), (std::vector<long long>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(modules["data"][4]["Name"], "知识点");

  const httplib::Params unit3{{"TextBookUnitId", "103"}};
  // Unit 103 is locked. doFreiarbeit still succeeds, but with code 1 and the cost in its message,
  // and its module list is refused until the unit is unlocked.
  Value locked = pupil->get("/api/Freiarbeit/doFreiarbeit", unit3);
  EXPECT_EQ(locked["success"], true);
  EXPECT_EQ(locked["code"], 1);
  EXPECT_EQ(locked["message"], "解锁本单元需要消耗2个能量块");
  expectRefused(pupil->get("/api/TextBook/KnowledgeModuleList", unit3), "locked unit");
  // The unlock takes 2 of the 5 blocks, leaving 3. Unit 203's unlock then leaves 1, too few for
  // unit 303, whose refusal must not change the balance.
  EXPECT_EQ(pupil->get("/api/Freiarbeit/FreiarbeitUnLock", unit3)["success"], true);
  EXPECT_EQ(pupil->energy(), 3);
  EXPECT_EQ(pupil->get("/api/Freiarbeit/doFreiarbeit", unit3)["code"], 0);
  EXPECT_EQ(pupil->get("/api/TextBook/KnowledgeModuleList", unit3)["data"].size(), 8u);
  EXPECT_EQ(pupil->get("/api/Freiarbeit/FreiarbeitUnLock", {{"TextBookUnitId", "203"}})["success"], true);
  expectRefused(pupil->get("/api/Freiarbeit/FreiarbeitUnLock", {{"TextBookUnitId", "303"}}), "too little energy");
  EXPECT_EQ(pupil->energy(), 1);
  // Unit 104 is unknown, so it is refused rather than reported as locked.
  expectRefused(pupil->get("/api/Freiarbeit/doFreiarbeit", {{"TextBookUnitId", "104"}}), "unknown unit");
}

TEST_F(StudyApiTest, ClassTextbookOnlyForMembers) {
  // The pupil's class 1 offers only textbook 1. Class 2 is refused as not existing, and the second
  // pupil is refused class 1 as not a member.
  Value mine = pupil->get("/api/Student/GetTextBook", {{"ClassId", "1"}});
  EXPECT_EQ(ids(mine["data"], "TextBookId"), (std::vector<long long>{1}));
  expectRefused(pupil->get("/api/Student/GetTextBook", {{"ClassId", "2"}}), "no such class");
  StudyApi second(*server);
  ASSERT_TRUE(second.logIn("13800000002", "xiaohong"));
  expectRefused(second.get("/api/Student/GetTextBook", {{"ClassId", "1"}}), "not a member");
}

// A task's items go only to a pupil who may open the task under the owner named: a task of
// the owner's plan in an open week, or a task the teacher gave the pupil's own class.
TEST_F(StudyApiTest, TaskItemsOnlyForOpenWeeksAndTheClassTasksOfMyClass) {
  // Adds class 7 with book 3, class tasks 2111 for class 1 and 3111 for class 7, and owner row 9
  // pointing at class 7.
  pupil->sql(
      "INSERT INTO classes (id, no, name, teacher_id, textbook_id, learning_mode, start_week, created_at)"
      " VALUES (7, '302177', '三年级七班', 2001, 3, 1, 1, 0);"
      "INSERT INTO class_tasks (class_id, teaching_task_id, created_at) VALUES (1, 2111, 0), (7, 3111, 0);"
      // An owner row of a class the pupil is not in.
      "INSERT INTO my_textbooks (id, user_id, type, class_id, sort, created_at) VALUES (9, 1001, 1, 7, 9, 0);");
  // Asks for the Next item of a task, with an empty item id and bType 1.
  auto fetch = [this](const char* owner, const char* task) {
    return pupil->get("/api/TextBook/TeachingTaskItem", {{"TeachingTaskId", task}, {"TeachingTaskItemId", ""},
                                                         {"ClassTextBookIdOrMyTextBookId", owner}, {"bType", "1"},
                                                         {"Type", "Next"}});
  };
  struct Case {
    const char* what;
    const char* owner;
    const char* task;
    const char* refusal;  // null: served
  };
  // Served means success true with code 1. Refused means success false, code 0, null data, and
  // exactly the message given.
  const Case cases[] = {
      {"open week of the class's plan", "1", "1111", nullptr},
      {"locked week of the class's plan", "1", "1131", "本周尚未解锁"},
      {"the class's book in another mode", "1", "1211", "教学任务不存在"},
      {"class task of another book", "1", "2111", nullptr},
      {"own book, open week", "2", "2111", nullptr},
      {"own book, locked week", "2", "2121", "本周尚未解锁"},
      {"class task of a class I am not in", "1", "3111", "教学任务不存在"},
      {"owner row of a class I am not in", "9", "3111", "教学任务不存在"},
  };
  for (const auto& c : cases) {
    Value r = fetch(c.owner, c.task);
    if (!c.refusal) {
      EXPECT_EQ(r["success"], true) << c.what << ": " << r.dump();
      EXPECT_EQ(r["code"], 1) << c.what;
      continue;
    }
    EXPECT_EQ(r["success"], false) << c.what << ": " << r.dump();
    EXPECT_EQ(r["code"], 0) << c.what;
    EXPECT_TRUE(r["data"].is_null()) << c.what;
    EXPECT_EQ(r["message"], c.refusal) << c.what;
  }
  // A locked week's items take no foot-print either; unlocked, both go through.
  const httplib::Params print{{"TeachingTaskId", "1131"}, {"TeachingTaskItemId", "11311"},
                              {"ClassTextBookIdOrMyTextBookId", "1"}};
  // Owner 1's week 3 is locked, so the foot-print for item 11311 of task 1131 is refused. After
  // the 3-block unlock, both the items and the foot-print are served.
  expectRefused(pupil->get("/api/TeachingTask/TeachingTaskItemFootPrint", print), "foot-print in a locked week");
  ASSERT_EQ(pupil->get("/api/TextBook/TeachingTaskWeekUnlock", {{"ClassTextBookIdOrMyTextBookId", "1"}, {"WeekIndex", "3"}})
                ["success"],
            true);
  EXPECT_EQ(fetch("1", "1131")["code"], 1);
  EXPECT_EQ(pupil->get("/api/TeachingTask/TeachingTaskItemFootPrint", print)["success"], true);
}

// Among the Type 3 regions under 320500, region 320506 must appear with HasChild 1.
TEST_F(StudyApiTest, RegionTreeReachesAFourthLevel) {
  Value districts = pupil->get("/api/Region/List", {{"Type", "3"}, {"RegionId", "320500"}});
  ASSERT_TRUE(districts["data"].is_array()) << districts.dump();
  bool wuzhong = false;
  for (const auto& d : districts["data"]) {
    if (d["RegionId"] == "320506") {
      wuzhong = true;
      EXPECT_EQ(d["HasChild"], 1);
    }
  }
  EXPECT_TRUE(wuzhong);
}

}  // namespace
