// "/App/Init": start-up switches.
#include "Routes.h"

// Answers the app's start-up call with whether the referrer feature is shown.
void registerAppRoutes(Api& api) {
  api.get("/App/Init", Access::Public, [&api](ApiRequest&) {
    return Reply::ok(Value{{"IsShowReferrer", api.context().options().isShowReferrer}});
  });
}
