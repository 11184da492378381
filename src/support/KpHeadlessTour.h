#pragma once
// The tour the app binary runs when there is no display to open its window on: a driver script
// over the first screens of a fresh install (the pupil/teacher choice, the log-in screen and its
// first check, registration), leaving a screenshot of each in the script's output folder.
#include <string>

class KpHeadlessTour {
 public:
  // The driver script (see automation/ScriptRunner.h).
  static std::string script();
  // A new, empty folder for one tour under the temporary folder ($TMPDIR or /tmp); "" when it
  // cannot be made.
  static std::string makeFolder();
};
