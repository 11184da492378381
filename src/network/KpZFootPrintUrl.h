#pragma once
// Reports that the pupil opened a task item; the reply is only logged.
#include <string>

class KpZFootPrintUrl {
 public:
  static void getTeachingTaskId(const std::string& teachingTaskId, const std::string& teachingTaskItemId,
                                const std::string& classTextBookIdOrMyTextBookId);
};
