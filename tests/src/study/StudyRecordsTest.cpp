// The study records read from reply objects: the null rules, raw values, integers and lists.
#include <gtest/gtest.h>

#include "study/KpClass.h"
#include "textbooks/KpPleaseStudy.h"
#include "study/KpTask.h"
#include "study/KpTextBookUnit.h"
#include "study/KpZAdress.h"
#include "study/KpZChooseBook3.h"
#include "study/KpZJiaoCaiLieBiaoController.h"
#include "study/KpZMyBook.h"

namespace {

using Text = std::optional<std::string>;

// One owner record with a week list. Null ids stay null Values and absent ones read null; quoted
// numbers become integers, and numbers become text where the field is text.
TEST(StudyRecords, PlanOwnerAndWeek) {
  const Value owner = parseJSON(R"({"ClassId": null, "ClassName": "三年级一班", "TextBookId": 3,
      "ClassTextBookIdOrMyTextBookId": 7, "DefaultWeekIndex": "2", "Type": 1, "IsDefault": null, "code": "1",
      "TeachingPlanWeekInfoList": [{"WeekIndex": 1, "WeekIndexName": "第1周", "TeachingContent": null,
        "TeachingPlanId": 11}, {}]})").value();
  const KpClass c = KpClass::initWithDictionary(owner);
  EXPECT_TRUE(c.classId.is_null());
  EXPECT_EQ(c.className, "三年级一班");
  EXPECT_EQ(c.textBookId, 3);  // raw: stays a number
  EXPECT_TRUE(c.textBookName.is_null());
  EXPECT_EQ(c.DefaultWeekIndex, 2);
  EXPECT_EQ(c.type, Text("1"));
  // A null IsDefault reads 0.
  EXPECT_EQ(c.isDefult, 0);
  EXPECT_EQ(c.classTextBookId, std::nullopt);
  EXPECT_EQ(c.code, 1);
  ASSERT_EQ(c.teachingPlanArray.size(), 2u);
  EXPECT_EQ(c.teachingPlanArray[0].weeekIndex, Text("1"));
  // A null text inside a week reads as "", while the empty second week leaves its name unset.
  EXPECT_EQ(c.teachingPlanArray[0].teachingContent, Text(""));
  EXPECT_EQ(c.teachingPlanArray[0].teachingPlanId, Text("11"));
  EXPECT_EQ(c.teachingPlanArray[1].weekIndexName, std::nullopt);
  // Lists walk arrays only; anything else is no crash and no weeks.
  for (const char* weeks : {R"(null)", R"("x")", R"({"a": 1})", R"(3)"}) {
    // Each non-array value is spliced in as TeachingPlanWeekInfoList, and its text goes into the
    // failure message.
    const Value odd = parseJSON(std::string(R"({"TeachingPlanWeekInfoList": )") + weeks + "}").value();
    EXPECT_TRUE(KpClass::initWithDictionary(odd).teachingPlanArray.empty()) << weeks;
  }
  // A top-level string takes the same path and gives an empty record.
  EXPECT_TRUE(KpClass::initWithDictionary(Value("not an object")).teachingPlanArray.empty());
}

TEST(StudyRecords, TaskListAndTasks) {
  struct Case {
    const char* json;
    const char* percentage;
    double number;
  };
  // Percentage keeps a number or string as text and turns null or absent into "<null>"; floatValue
  // then reads "<null>" as 0.
  const Case cases[] = {{R"({"Percentage": 0.5})", "0.5", 0.5},
                        {R"({"Percentage": null})", "<null>", 0},
                        {R"({})", "<null>", 0},
                        {R"({"Percentage": "0.25"})", "0.25", 0.25},
                        {R"({"Percentage": 1})", "1", 1}};
  for (const auto& c : cases) {
    const KpTask t = KpTask::initWithDictionary(parseJSON(c.json).value());
    EXPECT_EQ(t.percentage, c.percentage) << c.json;
    EXPECT_DOUBLE_EQ(floatValue(Value(t.percentage)), c.number) << c.json;
  }
  const KpTask t = KpTask::initWithDictionary(parseJSON(R"({"TextBookUnitId": 101, "WeekIndexName": null,
      "TeachingTaskInfos": [{"Name": "单词与句型", "TeachingTaskId": 1111, "Level": "3", "CompleteLevel": 1,
        "Type": null}, {"Level": true}]})").value());
  EXPECT_EQ(t.textBookUnitId, 101);
  EXPECT_TRUE(t.weekIndexName.is_null());
  ASSERT_EQ(t.taskInfosArray.size(), 2u);
  EXPECT_EQ(t.taskInfosArray[0].teachingTaskId, Text("1111"));
  // "3" reads as Level 3 and a null Type as 0; in the second info, true reads as Level 1.
  EXPECT_EQ(t.taskInfosArray[0].level, 3);
  EXPECT_EQ(t.taskInfosArray[0].completelevel, 1);
  EXPECT_EQ(t.taskInfosArray[0].type, 0);
  EXPECT_EQ(t.taskInfosArray[1].name, std::nullopt);
  EXPECT_EQ(t.taskInfosArray[1].level, 1);
}

TEST(StudyRecords, MyBookNullReadsAsText) {
  const KpZMyBook b = KpZMyBook::initWithDictionary(
      parseJSON(R"({"ClassName": null, "TextBookName": "英语", "TextBookItemId": 7, "Type": "2"})").value());
  // A null ClassName reads as a fixed text rather than an empty value, while an absent TextBookId
  // stays unset.
  EXPECT_EQ(b.className, Text("返回为null"));
  EXPECT_EQ(b.textBookName, Text("英语"));
  EXPECT_EQ(b.textBookId, std::nullopt);
  EXPECT_EQ(b.textBookItemId, Text("7"));
  EXPECT_EQ(b.type, 2);
  // A null Type reads 0.
  EXPECT_EQ(KpZMyBook::initWithDictionary(parseJSON(R"({"Type": null})").value()).type, 0);

  std::vector<KpZMyBook> books(3);
  books[0].textBookItemId = "7";
  books[1].textBookItemId = "3";
  books[2].textBookItemId = "9";
  // sortField writes each book's item id with its position as id_index, joined by '|'.
  EXPECT_EQ(KpZJiaoCaiLieBiaoController::sortField(books), "7_0|3_1|9_2");
}

TEST(StudyRecords, RegionCoverAndRawRecords) {
  struct Case {
    const char* json;
    Text name;
    Text regionId;
    int hasChild;
  };
  // Null texts read "" but absent ones stay unset; a numeric RegionId becomes text, a quoted
  // HasChild becomes 1, and false reads 0.
  const Case cases[] = {
      {R"({"Name": "苏州市", "RegionId": "320500", "HasChild": 1})", "苏州市", "320500", 1},
      {R"({"Name": null, "RegionId": null, "HasChild": null})", "", "", 0},
      {R"({"RegionId": 320500, "HasChild": "1"})", std::nullopt, "320500", 1},
      {R"({"HasChild": false})", std::nullopt, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    const KpZAdress a = KpZAdress::initWithDictionary(parseJSON(c.json).value());
    EXPECT_EQ(a.name, c.name) << c.json;
    EXPECT_EQ(a.regionId, c.regionId) << c.json;
    EXPECT_EQ(a.HasChild, c.hasChild) << c.json;
  }
  const KpZChooseBook3 cover =
      KpZChooseBook3::initWithDictionary(parseJSON(R"({"Img": null, "Name": "英语", "TextBookId": 3})").value());
  // The cover turns a null image into "", while the shelf record keeps the raw null and the raw
  // number.
  EXPECT_EQ(cover.imageUrl, Text(""));
  EXPECT_EQ(cover.textBookId, Text("3"));
  const KpPleaseStudy shelf = KpPleaseStudy::initWithDictionary(parseJSON(R"({"Img": null, "TextBookId": 3})").value());
  EXPECT_TRUE(shelf.bookImageURL.is_null());
  EXPECT_EQ(shelf.bookId, 3);
  const KpTextBookUnit unit = KpTextBookUnit::initWithDictionary(parseJSON(R"({"TextBookUnitId": "101"})").value());
  // A quoted unit id stays the text "101"; the absent name reads null.
  EXPECT_EQ(unit.unitId, "101");
  EXPECT_TRUE(unit.unitName.is_null());
}

}  // namespace
