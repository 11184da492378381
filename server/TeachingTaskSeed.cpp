// Tables of "/TeachingTask/...": the foot-prints of opened tasks and task items, one row per
// pupil, task, item, plan owner and Type, whose time is that of the latest opening.
#include "Routes.h"
#include "Seed.h"

void seedTeachingTask(Database& db) {
  db.script(R"SQL(
CREATE TABLE IF NOT EXISTS footprints (
  id                             INTEGER PRIMARY KEY,
  user_id                        INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  teaching_task_id               TEXT NOT NULL,
  teaching_task_item_id          TEXT NOT NULL DEFAULT '',
  class_textbook_or_my_textbook  TEXT NOT NULL DEFAULT '',
  type                           TEXT NOT NULL DEFAULT '',  -- '' an item, '1' a task opened
  created_at                     INTEGER NOT NULL           -- the latest opening
);
)SQL");
  // A database from before kept a row per call, with any Type: the Types the app never sends
  // become '' and each key keeps its latest row, so that the key can be unique.
  if (Seed::firstTime(db, "FootPrintsOnePerKey")) {
    db.script(R"SQL(
UPDATE footprints SET type = '' WHERE type NOT IN ('', '1');
DELETE FROM footprints WHERE id NOT IN (
  SELECT id FROM (
    SELECT id, ROW_NUMBER() OVER (
      PARTITION BY user_id, teaching_task_item_id, class_textbook_or_my_textbook, teaching_task_id, type
      ORDER BY created_at DESC, id DESC) AS latest
    FROM footprints)
  WHERE latest = 1);
)SQL");
  }
  // The key leads with what the task list and a pupil's task state look up (pupil, item, owner);
  // the class progress finds a pupil's latest opening of a task.
  db.script(R"SQL(
CREATE UNIQUE INDEX IF NOT EXISTS footprints_key
  ON footprints (user_id, teaching_task_item_id, class_textbook_or_my_textbook, teaching_task_id, type);
CREATE INDEX IF NOT EXISTS footprints_task ON footprints (user_id, teaching_task_id, created_at);
)SQL");
}
