/*
 * Keeps one list of answer fields per UserId in user defaults and sends the list's front, one
 * request at a time. `send` appends to the logged-in pupil's list and starts `sendNext` unless a
 * request is already out. Each reply either leaves the entry in place (logged out) or removes it,
 * then tells the listeners and goes on. A transport failure or a logged-out reply ends the chain
 * through `stopSending`. `flush` callbacks wait in `waiting_` and are all answered together when
 * the list empties or the chain stops. Every read goes back to user defaults; nothing kept is
 * cached in the object.
 */
#include "exam/KpZAnswerSender.h"

#include "foundation/Log.h"
#include "foundation/NSUserDefaults.h"
#include "network/KpNetwork.h"
#include "network/KpReply.h"

namespace {

// One list of answers per UserId: {"<UserId>": [fields, ...]}.
const char* const kPendingKey = "KpZPendingAnswers";

std::string loggedInUser() {
  const Value id = valueFor(NSUserDefaults::standardUserDefaults().objectForKey("KpuserInfo"), "UserId");
  // An empty string stands for "nobody logged in". Every reader below treats it as an empty list,
  // so nothing is read, counted or sent.
  return id.is_null() ? std::string() : describe(id);
}

Value keptByUser() {
  Value all = NSUserDefaults::standardUserDefaults().objectForKey(kPendingKey);
  // A list without owners (an older layout) cannot be sent safely under anyone's log-in.
  return all.is_object() ? all : Value::object();
}

Value pendingOf(const std::string& user) {
  // Logged out, `pendingCount`, `keptQuestionIds` and `kept` all see nothing, even though other
  // pupils' lists remain stored.
  if (user.empty()) return Value::array();
  const Value all = keptByUser();
  const Value& list = valueFor(all, user);
  return list.is_array() ? list : Value::array();
}

void storePending(const std::string& user, const Value& list) {
  Value all = keptByUser();
  // An emptied list removes the user's entry. When no user has anything left, the whole key is
  // removed rather than stored as an empty object.
  if (list.empty()) {
    all.erase(user);
  } else {
    all[user] = list;
  }
  auto& defaults = NSUserDefaults::standardUserDefaults();
  if (all.empty()) {
    defaults.removeObjectForKey(kPendingKey);
  } else {
    defaults.setObject(all, kPendingKey);
  }
}

}  // namespace

KpZAnswerSender& KpZAnswerSender::shared() {
  static KpZAnswerSender sender;
  return sender;
}

std::size_t KpZAnswerSender::pendingCount() const { return pendingOf(loggedInUser()).size(); }

namespace {

// The question id of kept fields: the id goes under the name its screen gave it, the answer is
// the one other field.
const Value* keptQuestionId(const Value& fields) {
  if (!fields.is_object()) return nullptr;
  for (const auto& [key, value] : fields.items()) {
    // The first string-valued field other than the answer wins, in the order `items()` yields
    // them. An entry whose id is not a string yields none and is left out of `keptQuestionIds` and
    // `kept`.
    if (key != "questionSubmitAnswerStr" && value.is_string()) return &value;
  }
  return nullptr;
}

}  // namespace

std::set<std::string> KpZAnswerSender::keptQuestionIds() const {
  std::set<std::string> ids;
  for (const auto& fields : pendingOf(loggedInUser())) {
    if (const Value* id = keptQuestionId(fields)) ids.insert(id->get<std::string>());
  }
  return ids;
}

std::vector<std::string> KpZAnswerSender::kept(const std::string& questionId) const {
  std::vector<std::string> answers;
  if (questionId.empty()) return answers;
  for (const auto& fields : pendingOf(loggedInUser())) {
    const Value* id = keptQuestionId(fields);
    // For example, two kept entries for question "7" with answers "A" then "B" give {"A", "B"} in
    // that order.
    if (id && id->get<std::string>() == questionId) answers.push_back(stringValue(valueFor(fields, "questionSubmitAnswerStr")));
  }
  return answers;
}

void KpZAnswerSender::send(const std::string& questionId, const std::string& answer, const std::string& idField) {
  const std::string user = loggedInUser();
  // With no log-in the answer is only logged; it is neither kept nor sent.
  if (user.empty()) {
    NSLog("答题: 未登录，答案未发送");
    return;
  }
  Value list = pendingOf(user);
  // Each entry holds exactly two fields, which is what `keptQuestionId` and the reply handler rely
  // on to tell the id from the answer.
  list.push_back(Value{{idField, questionId}, {"questionSubmitAnswerStr", answer}});
  storePending(user, list);
  // An answer waits behind older ones that have not arrived yet.
  if (!sending_) sendNext();
}

void KpZAnswerSender::flush(std::function<void(bool, const std::string&)> done) {
  // A callback added while a request is out is answered when that chain ends. When nothing is
  // kept, `sendNext` calls it at once with true.
  if (done) waiting_.push_back(std::move(done));
  if (!sending_) sendNext();
}

bool KpZAnswerSender::meansAttemptSubmitted(const std::string& message) {
  // The server's older words for an answer to a closed attempt name the question it cannot find.
  return message == "这次练习已经提交，不能再作答" || message == "没有找到这道题";
}

bool KpZAnswerSender::meansLoggedOut(const std::string& message) { return message == "请先登录"; }

std::optional<std::string> KpZAnswerSender::answeredBefore(const Value& reply) {
  // Successful replies and any code other than 409 give none. A 409 counts only if data.MyAnswer
  // is a string or a number, which is then rendered as text.
  if (KpReply::succeeded(reply) || intValue(valueFor(reply, "code")) != 409) return std::nullopt;
  const Value& stored = valueFor(valueFor(reply, "data"), "MyAnswer");
  if (!stored.is_string() && !stored.is_number()) return std::nullopt;
  return describe(stored);
}

void KpZAnswerSender::listen(const std::shared_ptr<const void>& owner, std::function<void(const Delivery&)> listener) {
  listeners_.push_back({owner, std::move(listener)});
}

void KpZAnswerSender::tell(const Delivery& delivery) {
  // Expired owners are pruned first. Locking each owner during its call keeps it alive until the
  // listener returns.
  std::erase_if(listeners_, [](const Listener& l) { return l.owner.expired(); });
  // A listener may add or end listeners.
  const auto listeners = listeners_;
  for (const auto& l : listeners) {
    if (auto owner = l.owner.lock()) l.call(delivery);
  }
}

void KpZAnswerSender::stopSending(const std::string& why) {
  sending_ = false;
  // Moving the callbacks out before calling them lets a callback call `flush` again and be queued
  // for a later round instead of this one.
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& w : waiting) w(false, why);
}

void KpZAnswerSender::sendNext() {
  const std::string user = loggedInUser();
  const Value list = pendingOf(user);
  // An empty list for the current user ends the chain with success for every waiting callback.
  if (list.empty()) {
    sending_ = false;
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& w : waiting) w(true, "");
    return;
  }
  sending_ = true;
  // Only the front goes out. A copy is captured so the reply can find and remove exactly this
  // entry later.
  const Value fields = list.front();
  KpNetwork::POSTWithURL(
      "/Examination/SubmitStudentExaminationQuestion", fields,
      [this, user, fields](const Value& reply) {
        const std::string message = stringValue(valueFor(reply, "message"));
        NSLog("答题: " + message);
        const bool stored = KpReply::succeeded(reply);
        Delivery delivery;
        delivery.answer = stringValue(valueFor(fields, "questionSubmitAnswerStr"));
        for (const auto& [key, value] : fields.items()) {
          // The id is taken from whichever non-answer field the entry has, so every spelling of
          // `idField` works.
          if (key != "questionSubmitAnswerStr") delivery.questionId = stringValue(value);
        }
        delivery.message = message;
        // The entry stays at the front, so the next send or flush retries it first.
        if (!stored && meansLoggedOut(message)) {
          // Kept, with all after it, for this pupil's next log-in.
          delivery.outcome = Outcome::WaitsForLogIn;
          stopSending(message);
          tell(delivery);
          return;
        }
        // The list is reread for the user captured at send time, not whoever is logged in now.
        Value rest = pendingOf(user);
        // The front is removed only if it still equals what went out. Entries compare by value, so
        // of two identical entries one goes per reply.
        if (!rest.empty() && rest.front() == fields) rest.erase(rest.begin());
        storePending(user, rest);
        const auto before = stored ? std::nullopt : answeredBefore(reply);
        if (before) delivery.storedAnswer = *before;
        delivery.outcome = stored                          ? Outcome::Stored
                           : before                         ? Outcome::AnsweredBefore
                           : meansAttemptSubmitted(message) ? Outcome::AttemptSubmitted
                                                           : Outcome::Refused;
        tell(delivery);
        // Goes on with whoever is logged in now.
        sendNext();
      },
      [this](const Value&, const std::string& error) {
        NSLog("答题发送失败，稍后重发: " + error);
        // A transport failure leaves the entry kept; waiting callbacks get false with an empty
        // reason.
        stopSending("");
      });
}
