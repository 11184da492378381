#include "Routes.h"

void registerAllRoutes(Api& api) {
  registerTokenRoutes(api);
  registerAppRoutes(api);
  registerAccountRoutes(api);
  registerUserRoutes(api);
  registerTeachingTaskRoutes(api);
  registerOAuthRoutes(api);
  registerPageRoutes(api);
}
