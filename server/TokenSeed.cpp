// Tables of "/Token/...": issued tokens (kept only as digests).
#include "Routes.h"

void seedToken(Database& db) {
  db.script(R"SQL(
CREATE TABLE IF NOT EXISTS tokens (
  token_digest TEXT PRIMARY KEY,        -- SHA-256 of the token; the token itself is not kept
  user_id      INTEGER REFERENCES users(id) ON DELETE SET NULL,
  issued_at    INTEGER NOT NULL
);
)SQL");
}
