/*
 * Measures a label's current text in its font, within a bounding size, through the text-layout
 * helper.
 */
#include "classify/UILabel_stringFrame.h"

#include "uikit/TextLayout.h"
#include "uikit/UILabel.h"

CGSize UILabel_stringFrame::boundingRectWithSize(const UILabel& label, CGSize size) {
  NSTextAttributes attributes;
  attributes.font = label.font();
  // The leading `::` selects the free layout function, not this member of the same name.
  auto r = ::boundingRectWithSize(label.text(), size,
                                  NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading |
                                      NSStringDrawingTruncatesLastVisibleLine,
                                  attributes);
  // Only the size is returned; the rectangle's origin is dropped.
  return r.size;
}
