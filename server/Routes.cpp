#include "Routes.h"

#include "AccountScreens.h"

void registerAllRoutes(Api& api) {
  registerTokenRoutes(api);
  registerAppRoutes(api);
  registerAccountRoutes(api);
  registerUserRoutes(api);
  registerTeachingTaskRoutes(api);
  registerAccountScreens(api);
  registerOAuthRoutes(api);
  registerPageRoutes(api);
}
