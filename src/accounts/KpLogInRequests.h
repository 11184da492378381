#pragma once
// The log-in requests of every log-in screen (the pupil's and the teacher's form, the QQ/WeChat
// log-in, the binding that completes it) share one owner and one purpose, whichever screen
// instance sends them: the latest log-in decides, and an older one's reply stores nothing and
// opens nothing. A log-in that succeeds begins a new user session before the user's record is
// stored, so no reply of the previous user lands in the new one's record.
#include "network/KpRequestOwner.h"

class KpLogInRequests {
 public:
  // A log-in on its way: every older one goes stale.
  static KpRequestTicket start();
  // Whether a log-in is on its way.
  static bool onItsWay();
  // A log-in succeeded: the session of the user it logs in begins (call before storing the record).
  static void succeeded();

 private:
  static KpRequestOwner& owner();
};
