/*
 * Creates run delegates only for version-1 callbacks and, when one is destroyed, hands its
 * reference value to the dealloc callback if one is set.
 */
#include "uikit/CTRunDelegate.h"

std::shared_ptr<CTRunDelegate> CTRunDelegate::CTRunDelegateCreate(const CTRunDelegateCallbacks& callbacks,
                                                                  Value refCon) {
  if (callbacks.version != kCTRunDelegateVersion1) return nullptr;
  return std::make_shared<CTRunDelegate>(callbacks, std::move(refCon));
}

CTRunDelegate::~CTRunDelegate() {
  if (callbacks_.dealloc) callbacks_.dealloc(refCon_);
}
