/*
 * Keeps the view's plain text as UTF-8 and its caret as a UTF-16 offset into it, and turns keys,
 * taps and edits into changes of both. Typing and deleting go through replace, which asks the
 * delegate, splices the text in UTF-16, puts the caret after the inserted text and then tells the
 * delegate. Moving across lines, hit-testing a point and placing the caret each rebuild a Pango
 * layout of the shown text, wrapped to the text rectangle, and convert between its UTF-8 byte
 * indices and UTF-16 positions. Drawing clips to the bounds, paints the text and, while editing,
 * fills the caret rectangle in the tint colour.
 */
#include "uikit/UITextView.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>

#include "foundation/Value.h"
#include "paint/CairoPaint.h"
#include "uikit/TextCaret.h"
#include "uikit/TextLayout.h"
#include "uikit/TextPainter.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIGraphics.h"

namespace text_view {

// Pango measures in fixed-point units, PANGO_SCALE of them per point; dividing turns them back
// into points.
double points(int pangoUnits) { return static_cast<double>(pangoUnits) / PANGO_SCALE; }
// The cast truncates toward zero, so a fraction of a unit is dropped: with PANGO_SCALE 1024,
// 0.0001 points becomes 0 units.
int pangoUnits(double points) { return static_cast<int>(points * PANGO_SCALE); }

}  // namespace text_view


UITextView::UITextView() : UITextView(CGRectZero) {}

// Defaults are a 12-point system font, black text and a white background; the caret starts at 0
// and editing stays off until becomeFirstResponder succeeds.
UITextView::UITextView(CGRect frame) : UIView(frame) {
  font = UIFont::systemFontOfSize(12);
  textColor = UIColor::blackColor();
  setBackgroundColor(UIColor::whiteColor());
}

void UITextView::setText(const std::string& t) {
  text_ = t;
  // caret_ counts UTF-16 units, so for the text "é" (two UTF-8 bytes, one UTF-16 unit) the caret
  // goes to 1, not 2.
  caret_ = utf16Length(text_);
  setNeedsDisplay();
}

bool UITextView::becomeFirstResponder() {
  // Already first responder counts as success, without asking the delegate again or moving the
  // caret.
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  // Holds the view alive while delegate callbacks run, in case one of them drops the last other
  // reference.
  auto keep = shared_from_this();
  auto d = delegate.lock();
  // The delegate can refuse before the responder chain changes, so a refusal leaves no state
  // touched.
  if (d && !d->textViewShouldBeginEditing(*this)) return false;
  if (!UIResponder::becomeFirstResponder()) return false;
  editing_ = true;
  // Each start of editing moves the caret to the end, whatever position it had before.
  caret_ = utf16Length(text_);
  setNeedsDisplay();
  if (d) d->textViewDidBeginEditing(*this);
  return true;
}

bool UITextView::resignFirstResponder() {
  // A view that is not first responder counts as resigned, with no delegate call.
  if (!isFirstResponder()) return true;
  auto keep = shared_from_this();
  // If the responder chain refuses to let go, editing_ stays set and the delegate is not told.
  if (!UIResponder::resignFirstResponder()) return false;
  editing_ = false;
  setNeedsDisplay();
  if (auto d = delegate.lock()) d->textViewDidEndEditing(*this);
  return true;
}

void UITextView::setCaretPosition(std::size_t position) {
  // Snaps the requested position onto a character boundary before comparing, so a request that
  // lands on the current place skips the redraw.
  const std::size_t at = TextCaret::onCharacter(toUtf16(text_), position);
  if (at == caret_) return;
  caret_ = at;
  setNeedsDisplay();
}

void UITextView::replace(NSRange range, const std::string& text) {
  auto keep = shared_from_this();
  auto d = delegate.lock();
  // A refusal drops the edit entirely: text and caret stay as they were.
  if (d && !d->textView_shouldChangeTextInRange(*this, range, text)) return;
  // Read only after the delegate call, because the delegate may have changed text_.
  std::u16string u = toUtf16(text_);
  // The delegate may have changed the text itself.
  if (range.location > u.size()) return;
  // Clamps the length to what remains: with 5 units and location 3, a length of 10 becomes 2.
  range.length = std::min(range.length, u.size() - range.location);
  const std::u16string inserted = toUtf16(text);
  u.replace(range.location, range.length, inserted);
  text_ = fromUtf16(u);
  // The caret lands right after the inserted text, e.g. inserting "ab" at 3 leaves it at 5; a pure
  // deletion leaves it at the start of the range.
  caret_ = range.location + inserted.size();
  setNeedsDisplay();
  if (d) d->textViewDidChange(*this);
}

void UITextView::insertText(const std::string& text) {
  if (!editable) return;
  // Inserts at the caret snapped to a character boundary, as a zero-length replacement.
  replace({TextCaret::onCharacter(toUtf16(text_), caret_), 0}, text);
}

void UITextView::deleteBackward() {
  if (!editable) return;
  const std::u16string u = toUtf16(text_);
  const std::size_t at = TextCaret::onCharacter(u, caret_);
  // Nothing before the caret to delete.
  if (at == 0) return;
  // The removed span runs from the previous character boundary up to the caret, so a character of
  // several UTF-16 units goes as one.
  const std::size_t from = TextCaret::before(u, at);
  replace({from, at - from}, "");
}

void UITextView::deleteForward() {
  if (!editable) return;
  const std::u16string u = toUtf16(text_);
  const std::size_t at = TextCaret::onCharacter(u, caret_);
  // Caret at or past the end: nothing after it to delete.
  if (at >= u.size()) return;
  replace({at, TextCaret::after(u, at) - at}, "");
}

NSAttributedString UITextView::shownText() const {
  // When attributedText is set, its string and attributes are drawn in place of text_, font and
  // textColor.
  if (attributedText) return *attributedText;
  NSTextAttributes attrs;
  attrs.font = font ? font : UIFont::systemFontOfSize(12);
  attrs.foregroundColor = textColor ? textColor : UIColor::blackColor();
  return NSAttributedString(text_, attrs);
}

CGRect UITextView::textRect() const {
  // Text starts 5 points in from the container's sides, as the platform pads line fragments.
  return CGRectInset(UIEdgeInsetsInsetRect(bounds(), textContainerInset), 5, 0);
}

namespace text_view {

// The text laid out as the view draws it: wrapped to its text rectangle, from its top left.
TextLayoutPtr layoutFor(const NSAttributedString& shown, const std::shared_ptr<UIFont>& font, NSTextAlignment alignment,
                        double width) {
  // Empty text gives no layout; callers take nullptr as nothing laid out and fall back.
  if (shown.length() == 0) return nullptr;
  TextLayoutOptions options;
  options.width = width;
  options.alignment = alignment;
  options.font = font ? font : UIFont::systemFontOfSize(12);
  return TextLayout::makeLayout(shown, options);
}

}  // namespace text_view


bool UITextView::moveCaret(CaretMove move) {
  const std::u16string u = toUtf16(text_);
  // TextCaret::along handles the moves that need no layout; an empty result means Up or Down.
  if (auto along = TextCaret::along(u, caret_, move)) {
    setCaretPosition(*along);
    return true;
  }
  // Up or Down: the same place across on the line above or below.
  const NSAttributedString shown = shownText();
  auto layout = text_view::layoutFor(shown, font, textAlignment, textRect().size.width);
  // Empty shown text: Up and Down do nothing and report false.
  if (!layout) return false;
  const std::string& utf8 = shown.string();
  const std::size_t at = TextCaret::onCharacter(u, caret_);
  int line = 0, x = 0;
  // Pango indexes the text in UTF-8 bytes, so the UTF-16 caret is converted first; x comes back in
  // Pango units.
  pango_layout_index_to_line_x(layout.get(), static_cast<int>(TextCaret::byteOffset(utf8, at)), FALSE, &line, &x);
  const int target = move == CaretMove::Up ? line - 1 : line + 1;
  // On the first line Up goes to the start, on the last Down to the end, as text editors do.
  if (target < 0 || target >= pango_layout_get_line_count(layout.get())) {
    setCaretPosition(target < 0 ? 0 : u.size());
    return true;
  }
  int index = 0, trailing = 0;
  // Finds the place on the target line nearest the same x; trailing counts characters past index
  // when x falls on a character's trailing half.
  pango_layout_line_x_to_index(pango_layout_get_line_readonly(layout.get(), target), x, &index, &trailing);
  const char* start = utf8.c_str();
  // Steps trailing characters forward from the byte index to get the caret's byte offset.
  const std::size_t byte = static_cast<std::size_t>(g_utf8_offset_to_pointer(start + index, trailing) - start);
  // Back to UTF-16; setCaretPosition snaps it and redraws only on a change.
  setCaretPosition(TextCaret::utf16Position(utf8, byte));
  return true;
}

std::size_t UITextView::caretPositionAtPoint(CGPoint point) const {
  const NSAttributedString shown = shownText();
  const CGRect r = textRect();
  auto layout = text_view::layoutFor(shown, font, textAlignment, r.size.width);
  // No layout (empty text): every point maps to position 0.
  if (!layout) return 0;
  // A point below the text goes to its end; one beside a line to the nearest place in it.
  PangoRectangle logical;
  pango_layout_get_extents(layout.get(), nullptr, &logical);
  // logical.y plus logical.height is the bottom of the laid-out text in Pango units, compared with
  // the point measured from the text rectangle's top.
  if (point.y - r.origin.y > text_view::points(logical.y + logical.height)) return utf16Length(text_);
  int index = 0, trailing = 0;
  // Coordinates are taken relative to the text rectangle's origin, where the layout's origin is
  // drawn.
  pango_layout_xy_to_index(layout.get(), text_view::pangoUnits(point.x - r.origin.x),
                           text_view::pangoUnits(point.y - r.origin.y), &index, &trailing);
  const std::string& utf8 = shown.string();
  const char* start = utf8.c_str();
  const std::size_t byte = static_cast<std::size_t>(g_utf8_offset_to_pointer(start + index, trailing) - start);
  // The result is snapped to a character boundary of text_.
  return TextCaret::onCharacter(toUtf16(text_), TextCaret::utf16Position(utf8, byte));
}

CGRect UITextView::caretRect(std::size_t position) const {
  const NSAttributedString shown = shownText();
  const CGRect r = textRect();
  auto shownFont = font ? font : UIFont::systemFontOfSize(12);
  auto layout = text_view::layoutFor(shown, font, textAlignment, r.size.width);
  // No text: the caret is one line of the font tall at the top, placed by alignment, e.g.
  // right-aligned in a text rectangle ending at x 100 it starts at 100 minus TextCaret::kWidth.
  if (!layout) {
    const double x = textAlignment == NSTextAlignment::Center  ? CGRectGetMidX(r)
                     : textAlignment == NSTextAlignment::Right ? CGRectGetMaxX(r) - TextCaret::kWidth
                                                               : r.origin.x;
    return CGRectMake(x, r.origin.y, TextCaret::kWidth, shownFont->lineHeight());
  }
  PangoRectangle strong;
  // Only the strong cursor is asked for; the weak one is not requested.
  pango_layout_get_cursor_pos(layout.get(), static_cast<int>(TextCaret::byteOffset(shown.string(), position)), &strong,
                              nullptr);
  double x = r.origin.x + text_view::points(strong.x);
  // Keeps the caret inside the text rectangle; std::max stops the upper bound falling below the
  // lower one when the rectangle is narrower than the caret, which std::clamp requires.
  x = std::clamp(x, r.origin.x, std::max(r.origin.x, CGRectGetMaxX(r) - TextCaret::kWidth));
  return CGRectMake(x, r.origin.y + text_view::points(strong.y), TextCaret::kWidth, text_view::points(strong.height));
}

void UITextView::touchesEnded(const UITouchSet& touches, UIEvent* event) {
  (void)event;
  // Read-only views ignore taps.
  if (!editable) return;
  auto keep = shared_from_this();
  // The first tap only begins editing, which puts the caret at the end, not at the tap point.
  if (!editing_) {
    becomeFirstResponder();
    return;
  }
  if (touches.empty()) return;
  // Only the first touch counts, converted into this view's coordinates.
  setCaretPosition(caretPositionAtPoint(touches.front()->locationInView(sharedAs<UIView>())));
}

void UITextView::drawRect(CGRect rect) {
  (void)rect;
  cairo_t* cr = UIGraphicsGetCurrentContext();
  const CGRect b = bounds();
  const CGRect r = textRect();
  auto shownFont = font ? font : UIFont::systemFontOfSize(12);
  const NSAttributedString shown = shownText();
  // Saving and restoring brackets the clip so it does not carry over to later drawing on the same
  // context.
  cairo_save(cr);
  cairo_rectangle(cr, b.origin.x, b.origin.y, b.size.width, b.size.height);
  cairo_clip(cr);
  if (shown.length() > 0) {
    TextLayoutOptions options;
    options.width = r.size.width;
    options.alignment = textAlignment;
    options.font = shownFont;
    TextPainter::drawText(cr, shown, options, r, false);
  }
  // The caret is drawn over the text only while editing, in the inherited tint colour.
  if (editing_) CairoPaint::fillRect(cr, caretRect(caret_), tintColor());
  cairo_restore(cr);
}
