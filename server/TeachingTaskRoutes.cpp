// "/TeachingTask/KnowledgePointCategoryVideoList": a knowledge point's videos (the exam store's).
// "/TeachingTask/ExplainVideoList": a unit's explanation videos with their questions
// (VideocloudSeed.cpp); a unit without any answers success false, data null.
// "/TeachingTask/TeachingTaskItemFootPrint": records that the user opened a task item (or, with
// Type "1" and no item, a task) of one of the user's plan owners, or an item of free study. A
// repeat renews the time of the one row its ids and Type have.
#include <cctype>

#include "Examination.h"
#include "Routes.h"
#include "TextBookTaskItems.h"

void registerTeachingTaskRoutes(Api& api) {
  api.get("/TeachingTask/TeachingTaskItemFootPrint", Access::User, [&api](ApiRequest& req) {
    auto& ctx = api.context();
    const std::string taskId = req.fields.trimmed("TeachingTaskId");
    const std::string type = req.fields.trimmed("Type");
    if (type != "" && type != "1") return Reply::fail("参数错误");
    if (auto refusal = TextBookTaskItems::footPrintRefusal(ctx.db(), req.userId, req.fields)) return Reply::fail(*refusal);
    ctx.db().run(
        "INSERT INTO footprints (user_id, teaching_task_id, teaching_task_item_id,"
        " class_textbook_or_my_textbook, type, created_at) VALUES (?, ?, ?, ?, ?, ?)"
        " ON CONFLICT (user_id, teaching_task_item_id, class_textbook_or_my_textbook, teaching_task_id, type)"
        " DO UPDATE SET created_at = MAX(created_at, excluded.created_at)",
        {req.userId, taskId, req.fields.trimmed("TeachingTaskItemId"),
         req.fields.trimmed("ClassTextBookIdOrMyTextBookId"), type, ctx.now()});
    return Reply::ok();
  });
  api.get("/TeachingTask/KnowledgePointCategoryVideoList", Access::User,
          [&api](ApiRequest& req) { return Examination::knowledgePointVideos(api.context().db(), req); });
  api.get("/TeachingTask/ExplainVideoList", Access::User, [&api](ApiRequest& req) {
    auto& db = api.context().db();
    const auto unitId = Examination::parseId(req.fields.trimmed("TextBookUnitId"));
    if (!unitId || !db.queryOne("SELECT 1 FROM textbook_units WHERE id = ?", {*unitId})) return Reply::fail("单元不存在");
    Value list = Value::array();
    for (const auto& v : db.query("SELECT id, name, video_id, target_id, target_type, has_list FROM explain_videos"
                                  " WHERE unit_id = ? ORDER BY sort, id",
                                  {*unitId})) {
      Value questions = nullptr;
      if (longLongValue(valueFor(v, "has_list")) == 1) {
        questions = Value::array();
        for (const auto& q : db.query("SELECT id, question_id FROM explain_video_questions WHERE explain_id = ?"
                                      " ORDER BY sort, id",
                                      {longLongValue(valueFor(v, "id"))})) {
          questions.push_back(Value{{"KnowledgePointCategoryVideoId", longLongValue(valueFor(q, "id"))},
                                    {"QuestionId", longLongValue(valueFor(q, "question_id"))}});
        }
      }
      list.push_back(Value{{"Name", stringValue(valueFor(v, "name"))},
                           {"Video", stringValue(valueFor(v, "video_id"))},
                           {"TargetId", stringValue(valueFor(v, "target_id"))},
                           {"TargetType", longLongValue(valueFor(v, "target_type"))},
                           {"QuestionList", questions}});
    }
    if (list.empty()) return Reply::fail("该单元暂无讲解视频");
    return Reply::ok(list);
  });
}
