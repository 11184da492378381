// "/Region/List": one level of the region tree. `Type` is the level ("1" provinces, "2" cities,
// "3" districts) and `RegionId` the parent ("" for the provinces).
#include "Routes.h"

void registerRegionRoutes(Api& api) {
  api.get("/Region/List", Access::Public, [&api](ApiRequest& req) {
    const std::string type = req.fields.trimmed("Type");
    const std::string parent = req.fields.trimmed("RegionId");
    if (type != "1" && type != "2" && type != "3") return Reply::fail("地区级别不正确");
    const long long level = std::stoll(type);
    std::vector<Value> rows;
    auto& db = api.context().db();
    const char* sql =
        "SELECT r.code, r.name, EXISTS (SELECT 1 FROM regions c WHERE c.parent_code = r.code) AS has_child"
        " FROM regions r WHERE r.level = ? AND (? = '' OR r.parent_code = ?) ORDER BY r.code";
    if (level > 1 && parent.empty()) return Reply::fail("请选择上级地区");
    rows = db.query(sql, {level, parent, parent});
    Value data = Value::array();
    for (const auto& r : rows) {
      data.push_back(Value{{"RegionId", r["code"]}, {"Name", r["name"]}, {"HasChild", r["has_child"]}});
    }
    return Reply::ok(data);
  });
}
