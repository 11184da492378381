#include "accounts/KpAccountEdits.h"

#include <cstdint>
#include <deque>
#include <memory>

#include "classify/KpUtil.h"
#include "classify/ProgressHUD_Toast.h"
#include "foundation/Log.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSRunLoop.h"
#include "foundation/NSUserDefaults.h"
#include "network/KpNetwork.h"
#include "network/KpReply.h"
#include "network/KpRequestOwner.h"
#include "network/KpWriteSender.h"
#include "support/KpUserRecord.h"

namespace {

// An edit waiting for its turn. `start` sends it; it calls `finished` once, after its reply or
// last failure, with whether the edits queued behind it are to be dropped.
struct Edit {
  std::function<void(std::function<void(bool dropTheRest)> finished)> start;
  KpAccountEdits::Done done;
  Value changed;  // what it sets, as the server will store it
};

struct Queue {
  std::deque<std::shared_ptr<Edit>> edits;  // the front one is on its way
  // The replies of the front edit: dropped with the queue (KpAccountEdits::reset) and with the
  // user session the edits were made in, so nothing of one user lands in the next one's record.
  KpRequestOwner requests;
  std::uint64_t session = KpRequestOwner::session();
  std::weak_ptr<Clock> startedUnder;  // the run loop's clock when the front one was sent
};

Queue& queue() {
  static auto* q = new Queue();
  // Edits of a user who has logged out since are no one's to send.
  if (q->session != KpRequestOwner::session()) {
    q->edits.clear();
    q->requests.dropAll();
    q->session = KpRequestOwner::session();
  }
  return *q;
}

void sendFront();

// Runs only from a live reply of the front edit: a reset or a new session stops it first.
void finishFront(bool dropTheRest) {
  auto& q = queue();
  if (q.edits.empty()) return;
  q.edits.pop_front();
  if (dropTheRest) {
    auto dropped = std::move(q.edits);
    q.edits.clear();
    const Value record = KpUserRecord::stored();
    for (const auto& edit : dropped)
      if (edit->done) edit->done(KpAccountEdits::Outcome::Dropped, record);
  }
  sendFront();
}

void sendFront() {
  auto& q = queue();
  if (q.edits.empty()) return;
  auto edit = q.edits.front();
  q.startedUnder = NSRunLoop::main().clock();
  edit->start([](bool dropTheRest) { finishFront(dropTheRest); });
}

void enqueue(std::shared_ptr<Edit> edit) {
  auto& q = queue();
  // An edit sent under a run loop started afresh since (a new clock) has no reply to wait for.
  if (!q.edits.empty() && q.startedUnder.lock() != NSRunLoop::main().clock()) KpAccountEdits::reset();
  q.edits.push_back(std::move(edit));
  if (q.edits.size() == 1) sendFront();
}

// Stores the nickname and the mobile of the server's record `held` (with its tag) into the user
// record and tells the screens. Other keys (the avatar, the energy) stay as stored.
Value storeHeld(const Value& held, const std::optional<std::string>& tag) {
  Value record = KpUserRecord::stored();
  for (const char* key : {"NickName", "Mobile"})
    if (held.is_object() && held.contains(key)) record[key] = held[key].is_null() ? Value("") : held[key];
  auto& defaults = NSUserDefaults::standardUserDefaults();
  defaults.setObject(record, "KpuserInfo");
  KpUserRecord::storeTag(tag);
  defaults.synchronize();
  auto& center = NSNotificationCenter::defaultCenter();
  center.postNotificationName("NicknameChanged");
  center.postNotificationName("NicknameChangeds");
  return record;
}

bool refusedAsChangedElsewhere(const Value& reply, const HTTPResponse& response) {
  return response.statusCode == 412 || intValue(valueFor(reply, "code")) == 412;
}

// After an edit without a reply: the record as the server holds it now (an update without
// fields changes nothing). `done` gets whether the server holds every changed field.
void readBack(const Value& changed, std::function<void(bool held, const Value& record)> done) {
  // A key of its own at every read-back: the write sender would otherwise give it the kept key of
  // an earlier read-back that lost its reply, and the server would answer with the record as it
  // was then. An update without fields writes nothing, so it has nothing to keep from happening twice.
  const KpNetwork::Headers headers{{KpWriteSender::kHeader, KpWriteSender::makeKey()}};
  auto ticket = queue().requests.start("read back");
  KpNetwork::POSTWithHeaders(
      "/User/Update", Value::object(), headers,
      ticket.guard([changed, done](const Value& reply, const HTTPResponse& response) {
        const Value& held = valueFor(reply, "data");
        if (!KpReply::succeeded(reply, KpReply::Reading::IsOne) || !held.is_object()) {
          done(false, KpUserRecord::stored());
          return;
        }
        const Value record = storeHeld(held, response.valueForHTTPHeaderField("ETag"));
        bool all = true;
        for (const auto& [key, value] : changed.items())
          all = all && stringValue(valueFor(held, key)) == stringValue(value);
        done(all, record);
      }),
      ticket.guard([done](const Value&, const std::string&) { done(false, KpUserRecord::stored()); }));
}

// What an edit sets, as the server will store it.
Value asStored(const Value& changed) {
  Value stored = Value::object();
  for (const auto& [key, value] : changed.items()) stored[key] = KpUtil::trimBlanks(stringValue(value));
  return stored;
}

}  // namespace

void KpAccountEdits::update(const Value& changed, Done done) {
  auto edit = std::make_shared<Edit>();
  edit->done = std::move(done);
  edit->changed = asStored(changed);
  std::weak_ptr<Edit> weak = edit;
  edit->start = [weak, changed, stored = edit->changed](std::function<void(bool)> finished) {
    KpNetwork::Headers headers;
    // The version this edit was made on: the one stored when its turn comes, which the previous
    // edit's reply has brought up to date.
    if (const std::string tag = KpUserRecord::tag(); !tag.empty()) headers.emplace_back("If-Match", tag);
    auto tell = [weak, finished](Outcome outcome, const Value& record, bool dropTheRest) {
      if (auto edit = weak.lock(); edit && edit->done) edit->done(outcome, record);
      finished(dropTheRest);
    };
    auto ticket = queue().requests.start("edit");
    KpNetwork::POSTWithHeaders(
        "/User/Update", changed, headers,
        ticket.guard([changed, tell](const Value& reply, const HTTPResponse& response) {
          const Value& held = valueFor(reply, "data");
          if (refusedAsChangedElsewhere(reply, response)) {
            const Value record =
                held.is_object() ? storeHeld(held, response.valueForHTTPHeaderField("ETag")) : KpUserRecord::stored();
            const std::string message = stringValue(valueFor(reply, "message"));
            ProgressHUD_Toast::showError(message.empty() ? kChangedElsewhere : message);
            tell(Outcome::ChangedElsewhere, record, true);
            return;
          }
          if (!KpReply::succeeded(reply, KpReply::Reading::IsOne)) {
            const std::string message = stringValue(valueFor(reply, "message"));
            ProgressHUD_Toast::showError(message.empty() ? "修改失败" : message);
            tell(Outcome::Refused, KpUserRecord::stored(), false);
            return;
          }
          NSLog("修改成功");
          // What the server holds now (it trims blanks at the ends); a reply without the record
          // stores what was sent.
          Value record = held.is_object() ? held : Value::object();
          for (const auto& [key, value] : changed.items())
            if (!record.contains(key)) record[key] = value;
          tell(Outcome::Saved, storeHeld(record, response.valueForHTTPHeaderField("ETag")), false);
        }),
        ticket.guard([stored, tell](const Value&, const std::string&) {
          // The server may have made the change with only its reply lost: what it holds now is
          // what every screen shows.
          readBack(stored, [tell](bool held, const Value& record) {
            if (!held) ProgressHUD_Toast::showError("修改失败");
            tell(held ? Outcome::Saved : Outcome::NoReply, record, false);
          });
        }));
  };
  enqueue(std::move(edit));
}

void KpAccountEdits::updateAvatar(const Value& fields, Done done) {
  auto edit = std::make_shared<Edit>();
  edit->done = std::move(done);
  std::weak_ptr<Edit> weak = edit;
  edit->start = [weak, fields](std::function<void(bool)> finished) {
    auto tell = [weak, finished](Outcome outcome, const Value& record) {
      if (auto edit = weak.lock(); edit && edit->done) edit->done(outcome, record);
      finished(false);
    };
    auto ticket = queue().requests.start("edit");
    KpNetwork::POSTWithURL(
        "/User/UpdateAvatar", fields,
        ticket.guard([tell](const Value& reply) {
          NSLog("dic   success=" + describe(valueFor(reply, "success")));
          const Value& data = valueFor(reply, "data");
          const bool succeeded = KpReply::succeeded(reply, KpReply::Reading::IsOne);
          // Only a reply that names the new picture changes the avatar.
          if (!succeeded || !data.is_string() || data.get<std::string>().empty()) {
            ProgressHUD_Toast::showError(succeeded ? Value("修改头像失败") : valueFor(reply, "message"));
            tell(Outcome::Refused, KpUserRecord::stored());
            return;
          }
          Value record = KpUserRecord::stored();
          record["Avatar"] = data;
          auto& defaults = NSUserDefaults::standardUserDefaults();
          defaults.setObject(record, "KpuserInfo");
          NSNotificationCenter::defaultCenter().postNotificationName("AvatarChanged");
          defaults.synchronize();
          tell(Outcome::Saved, record);
        }),
        ticket.guard([tell](const Value&, const std::string&) { tell(Outcome::NoReply, KpUserRecord::stored()); }));
  };
  enqueue(std::move(edit));
}

int KpAccountEdits::pending() { return static_cast<int>(queue().edits.size()); }

Value KpAccountEdits::expected() {
  Value record = KpUserRecord::stored();
  for (const auto& edit : queue().edits)
    for (const auto& [key, value] : edit->changed.items()) record[key] = value;
  return record;
}

void KpAccountEdits::reset() {
  auto& q = queue();
  q.edits.clear();
  q.requests.dropAll();
}
