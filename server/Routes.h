#pragma once
// One registration function per API area (one source file each).
#include "Api.h"

void registerTokenRoutes(Api& api);
void registerAppRoutes(Api& api);
void registerAccountRoutes(Api& api);
void registerUserRoutes(Api& api);
void registerTeachingTaskRoutes(Api& api);
void registerOAuthRoutes(Api& api);
void registerPageRoutes(Api& api);
void registerTextBookRoutes(Api& api);
void registerTextBookMediaRoutes(Api& api);  // covers and unit pictures under "/media/"
void registerSignRoutes(Api& api);
void registerFreiarbeitRoutes(Api& api);
void registerStudentRoutes(Api& api);
void registerTextBookTaskItemRoutes(Api& api);  // "/TextBook/TeachingTaskItem", item pictures
void registerExaminationRoutes(Api& api);

// Registers every area above.
void registerAllRoutes(Api& api);
