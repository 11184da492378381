#pragma once
// The paths behind the account screens: verification codes, regions, registration, password
// reset, mobile binding, the personal centre (avatar, profile, referral, feedback) and the
// pages and pictures those screens open.
#include "Api.h"
#include "Database.h"

void registerSmsRoutes(Api& api);
void registerRegionRoutes(Api& api);
void registerAccountScreenRoutes(Api& api);
void registerProfileRoutes(Api& api);
void registerAccountMediaRoutes(Api& api);

// Every area above.
void registerAccountScreens(Api& api);

// Tables of the areas above and their sample (more regions).
void seedAccountScreens(Database& db);
