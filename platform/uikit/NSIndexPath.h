#pragma once
// A position in a sectioned list: (section, row) for tables, (section, item) for collections.
// A plain value: compared and ordered by section, then row.
#include <compare>
#include <cstddef>
#include <iosfwd>

class NSIndexPath {
 public:
  NSIndexPath() = default;
  NSIndexPath(long section, long row) : section_(section), row_(row) {}
  static NSIndexPath indexPathForRow(long row, long section) { return {section, row}; }
  static NSIndexPath indexPathForItem(long item, long section) { return {section, item}; }

  long section() const { return section_; }
  long row() const { return row_; }
  long item() const { return row_; }

  auto operator<=>(const NSIndexPath&) const = default;
  bool operator==(const NSIndexPath&) const = default;

 private:
  long section_ = 0;
  long row_ = 0;
};

std::ostream& operator<<(std::ostream& os, const NSIndexPath& p);
