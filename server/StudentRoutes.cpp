// "/Student/...": what a pupil asks of a class. "/Student/GetTextBook" gives the textbook of one
// of the pupil's classes as a list of covers (empty while the class has none).
#include "Routes.h"
#include "TextBookCourse.h"

void registerStudentRoutes(Api& api) {
  api.get("/Student/GetTextBook", Access::User, [&api](ApiRequest& req) {
    auto& db = api.context().db();
    auto classId = TextBookCourse::parseId(req.fields.trimmed("ClassId"));
    if (!classId || !db.queryOne("SELECT 1 FROM class_members WHERE class_id = ? AND user_id = ?",
                                 {*classId, req.userId})) {
      return Reply::fail("班级不存在");
    }
    Value data = Value::array();
    for (const auto& r : db.query("SELECT t.id, t.name, t.img FROM classes c JOIN textbooks t ON t.id = c.textbook_id"
                                  " WHERE c.id = ?",
                                  {*classId})) {
      data.push_back(Value{{"Img", TextBookCourse::mediaUrl(req, r["img"])}, {"Name", r["name"]}, {"TextBookId", r["id"]}});
    }
    return Reply::ok(data);
  });
}
