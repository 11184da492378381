#pragma once
// What the feedback form's cells report to their screen: the whole text after each change, and
// a category ticked or unticked.
#include <string>

class SuggestInputDelegate {
 public:
  virtual ~SuggestInputDelegate() = default;
  virtual void didfinishinputWithValue(const std::string& value) = 0;
  // The check box of the category at `row` now reads `sta` (1 ticked, 0 not).
  virtual void didChangeCategory(long row, long sta) { (void)row, (void)sta; }
};
