#pragma once
// The database schema and the sample data. Each API area brings one step that creates its
// tables (IF NOT EXISTS) and adds its sample rows when its main table is empty, so a database
// made by an older build gains the tables and sample of areas added since.
#include "Database.h"

// Regions, accounts, tokens, sign-ins, foot-prints; the demo pupil and teacher.
void seedAccounts(Database& db);

class Seed {
 public:
  // Runs every step in one transaction.
  static void run(Database& db);
};
