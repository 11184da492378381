// Tables of "/TeachingTask/...": the foot-prints of opened tasks and task items.
#include "Routes.h"

void seedTeachingTask(Database& db) {
  db.script(R"SQL(
CREATE TABLE IF NOT EXISTS footprints (
  id                             INTEGER PRIMARY KEY,
  user_id                        INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  teaching_task_id               TEXT NOT NULL,
  teaching_task_item_id          TEXT NOT NULL DEFAULT '',
  class_textbook_or_my_textbook  TEXT NOT NULL DEFAULT '',
  type                           TEXT NOT NULL DEFAULT '',
  created_at                     INTEGER NOT NULL
);
)SQL");
}
