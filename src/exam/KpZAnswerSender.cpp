#include "exam/KpZAnswerSender.h"

#include "foundation/Log.h"
#include "foundation/NSUserDefaults.h"
#include "network/KpNetwork.h"

namespace {

// One list of answers per UserId: {"<UserId>": [fields, ...]}.
const char* const kPendingKey = "KpZPendingAnswers";

std::string loggedInUser() {
  const Value id = valueFor(NSUserDefaults::standardUserDefaults().objectForKey("KpuserInfo"), "UserId");
  return id.is_null() ? std::string() : describe(id);
}

Value keptByUser() {
  Value all = NSUserDefaults::standardUserDefaults().objectForKey(kPendingKey);
  // A list without owners (an older layout) cannot be sent safely under anyone's log-in.
  return all.is_object() ? all : Value::object();
}

Value pendingOf(const std::string& user) {
  if (user.empty()) return Value::array();
  const Value all = keptByUser();
  const Value& list = valueFor(all, user);
  return list.is_array() ? list : Value::array();
}

void storePending(const std::string& user, const Value& list) {
  Value all = keptByUser();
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

bool KpZAnswerSender::keeps(const std::string& questionId) const { return !kept(questionId).empty(); }

std::vector<std::string> KpZAnswerSender::kept(const std::string& questionId) const {
  std::vector<std::string> answers;
  if (questionId.empty()) return answers;
  for (const auto& fields : pendingOf(loggedInUser())) {
    if (!fields.is_object()) continue;
    // The id goes under the name its screen gave it; the answer is the one other field.
    for (const auto& [key, value] : fields.items()) {
      if (key != "questionSubmitAnswerStr" && value.is_string() && value.get<std::string>() == questionId) {
        answers.push_back(stringValue(valueFor(fields, "questionSubmitAnswerStr")));
        break;
      }
    }
  }
  return answers;
}

void KpZAnswerSender::send(const std::string& questionId, const std::string& answer, const std::string& idField) {
  const std::string user = loggedInUser();
  if (user.empty()) {
    NSLog("答题: 未登录，答案未发送");
    return;
  }
  Value list = pendingOf(user);
  list.push_back(Value{{idField, questionId}, {"questionSubmitAnswerStr", answer}});
  storePending(user, list);
  // An answer waits behind older ones that have not arrived yet.
  if (!sending_) sendNext();
}

void KpZAnswerSender::flush(std::function<void(bool)> done) {
  if (done) waiting_.push_back(std::move(done));
  if (!sending_) sendNext();
}

void KpZAnswerSender::sendNext() {
  const std::string user = loggedInUser();
  const Value list = pendingOf(user);
  if (list.empty()) {
    sending_ = false;
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& w : waiting) w(true);
    return;
  }
  sending_ = true;
  const Value fields = list.front();
  KpNetwork::POSTWithURL(
      "/Examination/SubmitStudentExaminationQuestion", fields,
      [this, user, fields](const Value& reply) {
        NSLog("答题: " + stringValue(valueFor(reply, "message")));
        Value rest = pendingOf(user);
        if (!rest.empty() && rest.front() == fields) rest.erase(rest.begin());
        storePending(user, rest);
        // Goes on with whoever is logged in now.
        sendNext();
      },
      [this](const Value&, const std::string& error) {
        NSLog("答题发送失败，稍后重发: " + error);
        sending_ = false;
        auto waiting = std::move(waiting_);
        waiting_.clear();
        for (auto& w : waiting) w(false);
      });
}
