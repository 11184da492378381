#pragma once
// The task items of the sample course, as the task-item player steps through them: a teaching
// task's items for a plan owner of the user, or a knowledge module's items of a unit the user
// may study freely, at a free-study place the server names by an opaque id.
#include <optional>
#include <string>

#include "Api.h"
#include "Database.h"

class TextBookTaskItems {
 public:
  // The task, when the user may open it under the plan owner `ownerId`: a task of the owner's
  // plan in a week open to the user, or a task the teacher gave the owner's class (a member's
  // only). Otherwise nullopt, with the reason in `refusal`.
  static std::optional<long long> taskOfOwner(Database& db, long long userId, const std::string& taskId,
                                              const std::string& ownerId, std::string& refusal);
  // The free-study item, when it exists and its unit is free or unlocked for the user.
  static std::optional<long long> freeItem(Database& db, long long userId, const std::string& itemId);
  // Why a foot-print of these ids is refused; none when it may be recorded.
  static std::optional<std::string> footPrintRefusal(Database& db, long long userId, const RequestFields& fields);
};
