/*
 * Sends the three ids of an opened task item as a GET through KpNetwork. Nothing comes back to the
 * caller; the reply is only written to the log.
 */
#include "KpZFootPrintUrl.h"

#include "KpNetwork.h"
#include "foundation/Log.h"

void KpZFootPrintUrl::getTeachingTaskId(const std::string& teachingTaskId, const std::string& teachingTaskItemId,
                                        const std::string& classTextBookIdOrMyTextBookId) {
  Value fields{{"TeachingTaskId", teachingTaskId},
               {"TeachingTaskItemId", teachingTaskItemId},
               {"ClassTextBookIdOrMyTextBookId", classTextBookIdOrMyTextBookId}};
  KpNetwork::GETWithURL("/TeachingTask/TeachingTaskItemFootPrint", fields, [](const Value& reply) {
    // The log line starts with the path, so this reply can be told from others in the log.
    NSLog("/TeachingTask/TeachingTaskItemFootPrint   " + describe(reply));
  });
}
