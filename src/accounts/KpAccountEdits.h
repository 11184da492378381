#pragma once
// The user's edits of the own record (nickname, mobile, avatar) go to the server one at a time,
// in the order they were made: an edit is sent once the one before it has had its reply or its
// last failure. So the last edit made is the last one the server applies, and its reply the last
// one the screens show: a slow reply of an older edit never puts back what a newer one set.
//
// "/User/Update" sends only the fields the user changed, with `If-Match` naming the version of
// the stored record (the tag of the last reply that carried it; none when no tag is known). When
// the record has changed since (on another device) the server refuses the edit (412) and sends
// its record: that record is stored and shown, the user is told, and the edits queued behind the
// refused one are dropped, as they were made on the old record too. An edit that got no reply
// reads the record back (an update without fields changes nothing) and stores what the server
// holds.
//
// What a reply stores goes into the user record, and "NicknameChanged"/"NicknameChangeds" (the
// nickname or the mobile) or "AvatarChanged" tell the screens that show it. Used on the main
// thread.
#include <functional>
#include <string>

#include "foundation/Value.h"

class KpAccountEdits {
 public:
  enum class Outcome {
    Saved,           // the server made the change; the record is stored
    Refused,         // the server refused it (its message was shown)
    ChangedElsewhere,  // the record had changed since; the server's record is stored and shown
    Dropped,         // not sent: an edit before it was refused as made on an old record
    NoReply,         // no reply came; the record as the server holds it is stored when it could be read
  };
  // (outcome, the record as stored afterwards).
  using Done = std::function<void(Outcome outcome, const Value& record)>;

  static constexpr const char* kChangedElsewhere = "资料已在其他设备上修改，请查看后重试";

  // An edit of the nickname and/or the mobile: `changed` holds only the fields the user changed.
  static void update(const Value& changed, Done done);
  // A new avatar (the fields of "/User/UpdateAvatar"); the reply names the new picture.
  static void updateAvatar(const Value& fields, Done done);
  // Edits queued or on their way.
  static int pending();
  // The stored record as the edits queued or on their way will leave it (their fields as the
  // server stores them): what a new edit is compared with, so that one undoing an edit still on
  // its way is sent.
  static Value expected();
  // Forgets the edits queued and drops what their replies would do (a fresh start). A log-out or
  // a log-in does the same, for the edits of the session they end.
  static void reset();
};
