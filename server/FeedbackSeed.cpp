// Tables of "/Feedback/...".
#include "Routes.h"

// Creates, if absent, the feedback table, its rows tied to users with a cascading delete, and an
// index on user and time for the per-user lookups by date.
void seedFeedback(Database& db) {
  db.script(R"SQL(
CREATE TABLE IF NOT EXISTS feedback (
  id            INTEGER PRIMARY KEY,
  user_id       INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  ui_optimize   INTEGER NOT NULL,
  is_bug        INTEGER NOT NULL,
  content_error INTEGER NOT NULL,
  content       TEXT NOT NULL,
  created_at    INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS feedback_of_user ON feedback (user_id, created_at);
)SQL");
}
