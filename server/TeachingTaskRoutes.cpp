// "/TeachingTask/KnowledgePointCategoryVideoList": a knowledge point's videos (the exam store's).
// "/TeachingTask/TeachingTaskItemFootPrint": records that the user opened a task item (or, with
// Type "1" and no item, a task) of one of the user's plan owners, or an item of free study.
#include "Examination.h"
#include "Routes.h"
#include "TextBookTaskItems.h"

void registerTeachingTaskRoutes(Api& api) {
  api.get("/TeachingTask/TeachingTaskItemFootPrint", Access::User, [&api](ApiRequest& req) {
    auto& ctx = api.context();
    const std::string taskId = req.fields.trimmed("TeachingTaskId");
    if (auto refusal = TextBookTaskItems::footPrintRefusal(ctx.db(), req.userId, req.fields)) return Reply::fail(*refusal);
    ctx.db().run(
        "INSERT INTO footprints (user_id, teaching_task_id, teaching_task_item_id,"
        " class_textbook_or_my_textbook, type, created_at) VALUES (?, ?, ?, ?, ?, ?)",
        {req.userId, taskId, req.fields.trimmed("TeachingTaskItemId"),
         req.fields.trimmed("ClassTextBookIdOrMyTextBookId"), req.fields.trimmed("Type"), ctx.now()});
    return Reply::ok();
  });
  api.get("/TeachingTask/KnowledgePointCategoryVideoList", Access::User,
          [&api](ApiRequest& req) { return Examination::knowledgePointVideos(api.context().db(), req); });
}
