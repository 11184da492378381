// "/User/GetPowerQuantity": the user's energy-block count.
#include "Routes.h"

void registerUserRoutes(Api& api) {
  api.get("/User/GetPowerQuantity", Access::User, [&api](ApiRequest& req) {
    auto row = api.context().db().queryOne("SELECT power_count FROM users WHERE id = ?", {req.userId});
    if (!row) return Reply::fail("用户不存在");
    return Reply::ok((*row)["power_count"]);
  });
}
