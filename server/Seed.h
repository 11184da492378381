#pragma once
// The database schema and the sample data, made by one seed step per path segment (see
// Routes.h). Every step creates its tables (IF NOT EXISTS) at each start and adds its sample
// once, when its own marker row is missing, so a database made by an older build gains the
// tables and samples of steps added since, and a step may extend rows an earlier step made.
#include <initializer_list>
#include <string>

#include "Database.h"

// One row of the region tree; a province has no parent.
struct SeedRegion {
  const char* code;
  const char* name;
  const char* parent;
  long long level;
};
// Adds the regions a sample step brings; a region already there is kept as it is.
void insertRegions(Database& db, std::initializer_list<SeedRegion> regions);

class Seed {
 public:
  // Runs every step in one transaction.
  static void run(Database& db);
  // True the first time a step asks on this database: the marker row `step` is then written
  // (in the same transaction, so a failed sample leaves no marker).
  static bool firstTime(Database& db, const std::string& step);
};
