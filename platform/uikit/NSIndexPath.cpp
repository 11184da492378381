/*
 * Prints an index path as "[section, row]", e.g. "[1, 4]".
 */
#include "uikit/NSIndexPath.h"

#include <ostream>

std::ostream& operator<<(std::ostream& os, const NSIndexPath& p) {
  return os << "[" << p.section() << ", " << p.row() << "]";
}
