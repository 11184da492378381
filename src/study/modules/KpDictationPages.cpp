#include "study/modules/KpDictationPages.h"

#include "study/modules/KpDictate.h"
#include "study/modules/KpDictateController.h"
#include "support/KpTaskItemPages.h"

void KpDictationPages::registerAll() {
  KpTaskItemPages::set(8, [](const KpTaskItemRecord& record, const std::optional<std::string>&) {
    auto page = KpDictateController::create();
    if (auto data = std::get_if<Value>(&record)) page->setDictate(KpDictate::initWithDIctionary(*data));
    return std::static_pointer_cast<UIViewController>(page);
  });
}
