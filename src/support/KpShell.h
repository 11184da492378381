#pragma once
// What a feature asks of the app's shell (the side menu over the tab screen), without knowing the
// app: make a new shell the window's root after a log-in, and rebuild its tab screen with the
// study set or the textbook set. The app sets the shell at start-up; until then (a screen tested
// alone) there is none and the callers do nothing, as they do when the window shows no shell.
#include <memory>

class KpShell {
 public:
  virtual ~KpShell() = default;

  // A new shell becomes the window's root (the log-in is done).
  virtual void showShell() = 0;
  // The shell's tab screen is rebuilt with the study set or with the textbook set; nothing when
  // the window shows no shell.
  virtual void showStudyTabs() = 0;
  virtual void showTextbookTabs() = 0;

  // The app's shell; null until the app sets one.
  static std::shared_ptr<KpShell> shared();
  static void setShared(std::shared_ptr<KpShell> shell);
};
