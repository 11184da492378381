/*
 * Registers every route segment and runs every seed step, each group in a fixed order.
 */
#include "Routes.h"

void registerAllRoutes(Api& api) {
  registerTokenRoutes(api);
  registerAppRoutes(api);
  registerRegionRoutes(api);
  registerUserRoutes(api);
  registerAccountRoutes(api);
  registerOAuthPlatformRoutes(api);
  registerSMSRoutes(api);
  registerFeedbackRoutes(api);
  registerTeachingTaskRoutes(api);
  registerTestRoutes(api);
  registerHelpRoutes(api);
  registerCMSRoutes(api);
  registerMediaRoutes(api);
  registerTextBookMediaRoutes(api);
  registerTextBookRoutes(api);
  registerSignRoutes(api);
  registerFreiarbeitRoutes(api);
  registerStudentRoutes(api);
  registerTextBookTaskItemRoutes(api);
  registerExaminationRoutes(api);
  registerVideoRoutes(api);
}

// Region is seeded first and user before token and account, so later steps find the tables they
// build on; a new step must keep this order.
void seedAllSteps(Database& db) {
  seedRegion(db);
  seedUser(db);
  seedToken(db);
  seedAccount(db);
  seedOAuthPlatform(db);
  seedSMS(db);
  seedFeedback(db);
  seedTeachingTask(db);
  seedTextBook(db);
  seedTextBookTaskItem(db);
  seedExamination(db);
  seedVideo(db);
  seedErrorBook(db);
}
