#pragma once
// Every path the demo server answers, by the FIRST segment of its path: "/api/<Segment>/..."
// is answered in <Segment>Routes.cpp, pages and files at the root ("/<segment>/...") likewise.
// A segment with tables of its own creates them, and adds its sample rows, in <Segment>Seed.cpp.
//
// A new segment: write <Segment>Routes.cpp (and <Segment>Seed.cpp when it keeps data), declare
// both functions below, and call them from registerAllRoutes and seedAllSteps (Routes.cpp).
// A seed step creates its tables with CREATE TABLE IF NOT EXISTS on every start, and adds its
// sample only when its own marker is missing: `if (Seed::firstTime(db, "<Segment>")) { ... }`.
#include "Api.h"
#include "Database.h"

// "/Token/..."        TokenRoutes.cpp, TokenSeed.cpp
void registerTokenRoutes(Api& api);
void seedToken(Database& db);
// "/App/..."          AppRoutes.cpp
void registerAppRoutes(Api& api);
// "/Region/..."       RegionRoutes.cpp, RegionSeed.cpp
void registerRegionRoutes(Api& api);
void seedRegion(Database& db);
// "/User/..."         UserRoutes.cpp, UserSeed.cpp
void registerUserRoutes(Api& api);
void seedUser(Database& db);
// "/Account/..."      AccountRoutes.cpp, AccountSeed.cpp
void registerAccountRoutes(Api& api);
void seedAccount(Database& db);
// "/OAuthPlatform/..." OAuthPlatformRoutes.cpp, OAuthPlatformSeed.cpp
void registerOAuthPlatformRoutes(Api& api);
void seedOAuthPlatform(Database& db);
// "/SMS/..."          SMSRoutes.cpp, SMSSeed.cpp
void registerSMSRoutes(Api& api);
void seedSMS(Database& db);
// "/Feedback/..."     FeedbackRoutes.cpp, FeedbackSeed.cpp
void registerFeedbackRoutes(Api& api);
void seedFeedback(Database& db);
// "/TeachingTask/..." TeachingTaskRoutes.cpp, TeachingTaskSeed.cpp
void registerTeachingTaskRoutes(Api& api);
void seedTeachingTask(Database& db);
// "/Test/..."         TestRoutes.cpp (only with --show-sent-codes or --test-hooks)
void registerTestRoutes(Api& api);
// "/TextBook/..."     TextBookRoutes.cpp, TextBookSeed.cpp (the study course; also classes and
//                     own textbooks, which the "/Student/..." and "/Teacher/..." paths share)
void registerTextBookRoutes(Api& api);
void seedTextBook(Database& db);
// "/Sign/..."         SignRoutes.cpp
void registerSignRoutes(Api& api);
// "/Freiarbeit/..."   FreiarbeitRoutes.cpp
void registerFreiarbeitRoutes(Api& api);
// "/Student/..."      StudentRoutes.cpp
void registerStudentRoutes(Api& api);
// "/TextBook/TeachingTaskItem" TextBookTaskItemRoutes.cpp, TextBookTaskItemSeed.cpp (the course's
//                     task items and lesson videos; item pictures under "/media/item/")
void registerTextBookTaskItemRoutes(Api& api);
void seedTextBookTaskItem(Database& db);
// "/TextBook/GetTeachingTaskList", "/TextBook/GetLearningModeByTextBookId" TextBookTaskChoiceRoutes.cpp
void registerTextBookTaskChoiceRoutes(Api& api);
// "/Teacher/..."      TeacherRoutes.cpp (class QR pictures under "/media/classqr/"), ClassSeed.cpp
//                     (class tasks and challenges; the classes of the study step gain members)
void registerTeacherRoutes(Api& api);
void seedClass(Database& db);
// "/Examination/..." ExaminationRoutes.cpp, ExaminationSeed.cpp
void registerExaminationRoutes(Api& api);
void seedExamination(Database& db);
// "/Video/..."       VideoRoutes.cpp (energy-gated lesson videos; its own unlock table)
void registerVideoRoutes(Api& api);
void seedVideo(Database& db);
// "/Examination/..." error book and statistics paths: ErrorBook.cpp, seeded by ErrorBookSeed.cpp
void seedErrorBook(Database& db);
// The lesson videos: the video cloud's qualities of every video id and each unit's explanation
// videos ("/TeachingTask/ExplainVideoList"), VideocloudSeed.cpp
void seedVideos(Database& db);

// Pages and files outside "/api".
// "/Help/..."         HelpRoutes.cpp
void registerHelpRoutes(Api& api);
// "/CMS/..."          CMSRoutes.cpp
void registerCMSRoutes(Api& api);
// "/media/..."        MediaRoutes.cpp; the course's covers and unit pictures TextBookMediaRoutes.cpp
void registerMediaRoutes(Api& api);
void registerTextBookMediaRoutes(Api& api);
// "/videocloud/playinfo" VideocloudRoutes.cpp (the video cloud's play information; signed, not
//                     under the envelope); its clips "/media/video/..." VideoMediaRoutes.cpp
void registerVideocloudRoutes(Api& api);
void registerVideoMediaRoutes(Api& api);

// Registers every segment above.
void registerAllRoutes(Api& api);
// Every seed step above, in an order where a step finds the tables of the steps it builds on.
void seedAllSteps(Database& db);
