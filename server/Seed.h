#pragma once
// The database schema and the sample data. Each API area brings one step that creates its
// tables (IF NOT EXISTS) and adds its sample rows when its main table is empty, so a database
// made by an older build gains the tables and sample of areas added since.
#include "Database.h"

#include <initializer_list>

// One row of the region tree; a province has no parent.
struct SeedRegion {
  const char* code;
  const char* name;
  const char* parent;
  long long level;
};
// Adds the regions a sample step brings; a region already there is kept as it is.
void insertRegions(Database& db, std::initializer_list<SeedRegion> regions);

// Regions, accounts, tokens, sign-ins, foot-prints; the demo pupil and teacher.
void seedAccounts(Database& db);

// Textbooks, units, plans and tasks, classes, own textbooks, the second pupil (TextBookSeed.cpp).
void seedTextBooks(Database& db);
// The task items of the course and the lesson videos (TextBookTaskItemSeed.cpp).
void seedTextBookTaskItems(Database& db);

class Seed {
 public:
  // Runs every step in one transaction.
  static void run(Database& db);
};
