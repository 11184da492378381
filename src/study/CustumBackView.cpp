/*
 * Hides and detaches the backdrop on a touch, holding a strong reference to itself while it leaves
 * its superview.
 */
#include "study/CustumBackView.h"

void CustumBackView::touchesBegan(const UITouchSet&, UIEvent*) {
  auto keep = shared_from_this();
  setHidden(true);
  removeFromSuperview();
}
