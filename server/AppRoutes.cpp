// "/App/Init": start-up switches.
#include "Routes.h"

void registerAppRoutes(Api& api) {
  api.get("/App/Init", Access::Public,
          [](ApiRequest&) { return Reply::ok(Value{{"IsShowReferrer", 1}}); });
}
