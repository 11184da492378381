#include "Routes.h"

#include "AccountScreens.h"
#include "MediaRoutes.h"

void registerAllRoutes(Api& api) {
  registerTokenRoutes(api);
  registerAppRoutes(api);
  registerAccountRoutes(api);
  registerUserRoutes(api);
  registerTeachingTaskRoutes(api);
  registerAccountScreens(api);
  registerOAuthRoutes(api);
  registerPageRoutes(api);
  registerMediaRoutes(api);
  registerTextBookRoutes(api);
  registerSignRoutes(api);
  registerFreiarbeitRoutes(api);
  registerStudentRoutes(api);
  registerTextBookTaskItemRoutes(api);
  registerExaminationRoutes(api);
}
