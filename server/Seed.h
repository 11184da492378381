#pragma once
// The database schema and the sample data of a fresh database.
#include "Database.h"

class Seed {
 public:
  // Creates missing tables; fills the sample data when the database has no users yet.
  static void run(Database& db);

 private:
  static void coreSchema(Database& db);
  static void coreSample(Database& db);
};
