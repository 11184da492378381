#pragma once
#include "foundation/ObjectClass.h"
// The my-class tab's question before a class is dissolved or left: an alert that remembers the
// index of the card it asks about. The answer acts on that card's class id (the list may have
// been rebuilt while the alert was up).
#include <cstdint>
#include <string>

#include "foundation/Value.h"
#include "uikit/UIAlertView.h"

class KpZDeleteAlertView : public UIAlertView {
 public:
  using UIAlertView::UIAlertView;
  OBJECT_CLASS(KpZDeleteAlertView)

  std::int32_t deletindex = 0;
  // The class id of the card at `deletindex` when the alert was made.
  std::string classId;
};
