#pragma once
// Makes the account screens reachable by class name for the shell and the log-in screen
// (registration, password reset, mobile binding, personal centre, study planning), and
// registers their nibs. Called once at start-up; calling it again changes nothing.
class KpAccountScreens {
 public:
  static void registerAll();
};
