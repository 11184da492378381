// Tables of "/SMS/...": live verification codes and the sends that limit them.
#include "Routes.h"
#include "SmsCodes.h"

void seedSMS(Database& db) { SmsCodes::createSchema(db); }
