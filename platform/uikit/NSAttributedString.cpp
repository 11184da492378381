/*
 * Keeps the text as UTF-8 together with its UTF-16 length and a list of attribute runs that may
 * overlap. A lookup merges every run covering an index in list order, so later runs win field by
 * field. addAttributes only appends a run, while setAttributes first cuts its range out of earlier
 * runs. Append, replace and substring shift or clip run ranges so they keep following the text.
 */
#include "uikit/NSAttributedString.h"

#include <algorithm>

#include "foundation/Value.h"

// Optionals count as set when they hold a value, so a strokeWidth of 0 or an underline of false
// still overrides.
void NSTextAttributes::merge(const NSTextAttributes& o) {
  if (o.font) font = o.font;
  if (o.foregroundColor) foregroundColor = o.foregroundColor;
  if (o.backgroundColor) backgroundColor = o.backgroundColor;
  if (o.strokeColor) strokeColor = o.strokeColor;
  if (o.strokeWidth) strokeWidth = o.strokeWidth;
  if (o.shadow) shadow = o.shadow;
  if (o.paragraphStyle) paragraphStyle = o.paragraphStyle;
  if (o.underline) underline = o.underline;
  if (o.runDelegate) runDelegate = o.runDelegate;
}

NSAttributedString::NSAttributedString(std::string text, NSTextAttributes attributes)
    : text_(std::move(text)), length_(utf16Length(text_)) {
  // Empty text gets no run at all.
  if (length_ > 0) runs_.push_back({{0, length_}, std::move(attributes)});
}

static NSRange clampRange(NSRange r, std::size_t length) {
  // A location past the end becomes an empty range at the end; otherwise the length is cut, e.g.
  // {3, 10} on length 5 becomes {3, 2}.
  if (r.location > length) return {length, 0};
  r.length = std::min(r.length, length - r.location);
  return r;
}

NSTextAttributes NSAttributedString::attributesAtIndex(std::size_t index) const {
  NSTextAttributes out;
  // Every covering run is merged in list order; an index outside the text gets empty attributes.
  for (auto& run : runs_)
    if (index >= run.range.location && index < run.range.location + run.range.length) out.merge(run.attributes);
  return out;
}

void NSAttributedString::addAttributes(const NSTextAttributes& attributes, NSRange range) {
  range = clampRange(range, length_);
  if (range.length == 0) return;
  // Appended last, so its set fields win over earlier runs while their other fields still show
  // through.
  runs_.push_back({range, attributes});
}

void NSAttributedString::setAttributes(const NSTextAttributes& attributes, NSRange range) {
  range = clampRange(range, length_);
  if (range.length == 0) return;
  // Cut the range out of the earlier runs, then add the new one.
  std::vector<Run> kept;
  std::size_t a = range.location, b = range.location + range.length;
  for (auto& run : runs_) {
    std::size_t s = run.range.location, e = run.range.location + run.range.length;
    if (e <= a || s >= b) {
      kept.push_back(run);
      continue;
    }
    // For example, a run {0, 10} cut by {3, 4} leaves {0, 3} and {7, 3}, each keeping the old
    // attributes.
    if (s < a) kept.push_back({{s, a - s}, run.attributes});
    if (e > b) kept.push_back({{b, e - b}, run.attributes});
  }
  // Going last lets the new run's fields win over any older added runs it overlaps.
  kept.push_back({range, attributes});
  runs_ = std::move(kept);
}

void NSAttributedString::appendAttributedString(const NSAttributedString& other) {
  std::size_t offset = length_;
  text_ += other.text_;
  length_ += other.length_;
  for (auto run : other.runs_) {
    // The other string's runs are shifted by this string's old length.
    run.range.location += offset;
    runs_.push_back(run);
  }
}

void NSAttributedString::appendString(const std::string& text, const NSTextAttributes& attributes) {
  appendAttributedString(NSAttributedString(text, attributes));
}

void NSAttributedString::replaceCharactersInRange(NSRange range, const std::string& text) {
  range = clampRange(range, length_);
  std::size_t from = utf8OffsetOfUtf16(text_, range.location);
  std::size_t to = utf8OffsetOfUtf16(text_, range.location + range.length);
  std::size_t added = utf16Length(text);
  text_.replace(from, to - from, text);
  length_ = length_ - range.length + added;
  std::vector<Run> kept;
  std::size_t a = range.location, b = range.location + range.length;
  for (auto run : runs_) {
    std::size_t s = run.range.location, e = s + run.range.length;
    // Positions up to the range start stay put, positions at or after its end shift by added minus
    // removed, and positions inside it collapse to the end of the new text. Replacing {2, 3} with
    // one unit turns a run {6, 2} into {4, 2}, and a run {0, 3} becomes {0, 3} by growing over the
    // new text.
    auto map = [&](std::size_t p) { return p <= a ? p : (p >= b ? p - range.length + added : a + added); };
    // A run covering the start of the replaced range grows over the new text.
    std::size_t ns = map(s), ne = (s <= a && e >= a && e <= b) ? a + added : map(e);
    // A run lying wholly inside the replaced range, such as {3, 1} above, maps to an empty range
    // and is dropped.
    if (ne > ns) kept.push_back({{ns, ne - ns}, run.attributes});
  }
  runs_ = std::move(kept);
}

NSAttributedString NSAttributedString::attributedSubstringFromRange(NSRange range) const {
  range = clampRange(range, length_);
  // The substring is built without attributes, so it starts with no run; the clipped runs are then
  // re-based to start at zero.
  NSAttributedString out(utf16Substring(text_, range.location, range.length));
  std::size_t a = range.location, b = a + range.length;
  for (auto& run : runs_) {
    std::size_t s = std::max(a, run.range.location), e = std::min(b, run.range.location + run.range.length);
    if (e > s) out.runs_.push_back({{s - a, e - s}, run.attributes});
  }
  return out;
}
