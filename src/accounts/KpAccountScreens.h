#pragma once
// Makes the account screens reachable by class name for the shell and the log-in screen
// (log-in, identity choice, registration, password reset, mobile binding, personal centre, study
// planning, the server's web pages), and
// registers their nibs. Called once at start-up; calling it again changes nothing.
class KpAccountScreens {
 public:
  static void registerAll();
};
