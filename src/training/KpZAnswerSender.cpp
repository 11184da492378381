/*
 * Keeps the unsent answers as a JSON array in user defaults and sends them one at a time from the
 * front. Any reply, whatever its content, removes the sent entry and starts the next. A transport
 * failure stops the run and leaves that entry in place. sending_ keeps at most one request in
 * flight. waiting_ gathers flush callbacks, which are all called together: with true when the
 * queue empties, or with false on a failure.
 */
#include "training/KpZAnswerSender.h"

#include "foundation/Log.h"
#include "foundation/NSUserDefaults.h"
#include "network/KpNetwork.h"

namespace {

const char* const kPendingKey = "KpZPendingAnswers";

Value pending() {
  Value list = NSUserDefaults::standardUserDefaults().objectForKey(kPendingKey);
  // A stored value that is not an array reads as an empty queue.
  return list.is_array() ? list : Value::array();
}

void storePending(const Value& list) {
  auto& defaults = NSUserDefaults::standardUserDefaults();
  // An empty queue removes the key instead of storing an empty array.
  if (list.empty()) {
    defaults.removeObjectForKey(kPendingKey);
  } else {
    defaults.setObject(list, kPendingKey);
  }
}

}  // namespace

KpZAnswerSender& KpZAnswerSender::shared() {
  static KpZAnswerSender sender;
  return sender;
}

std::size_t KpZAnswerSender::pendingCount() const { return pending().size(); }

void KpZAnswerSender::send(const std::string& questionId, const std::string& answer) {
  Value list = pending();
  // The answer is appended and saved before any request, so it survives a failed send or the app
  // closing.
  list.push_back(Value{{"studentExaminationQuestionId", questionId}, {"questionSubmitAnswerStr", answer}});
  storePending(list);
  // An answer waits behind older ones that have not arrived yet.
  if (!sending_) sendNext();
}

void KpZAnswerSender::flush(std::function<void(bool)> done) {
  if (done) waiting_.push_back(std::move(done));
  if (!sending_) sendNext();
}

void KpZAnswerSender::sendNext() {
  const Value list = pending();
  if (list.empty()) {
    sending_ = false;
    // The callbacks are moved out and the member cleared before they run, so a flush called from
    // inside one waits for the next run.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& w : waiting) w(true);
    return;
  }
  sending_ = true;
  // A copy of the front entry is sent; it stays stored until a reply arrives.
  const Value fields = list.front();
  KpNetwork::POSTWithURL(
      "/Examination/SubmitStudentExaminationQuestion", fields,
      [this, fields](const Value& reply) {
        NSLog("答题: " + stringValue(valueFor(reply, "message")));
        Value rest = pending();
        // The front is dropped only while it still equals the sent entry.
        if (!rest.empty() && rest.front() == fields) rest.erase(rest.begin());
        storePending(rest);
        sendNext();
      },
      [this](const Value&, const std::string& error) {
        NSLog("答题发送失败，稍后重发: " + error);
        // Nothing is removed here. For example, with [a, b] kept and a failing, a later send(c)
        // stores [a, b, c] and retries a first.
        sending_ = false;
        auto waiting = std::move(waiting_);
        waiting_.clear();
        for (auto& w : waiting) w(false);
      });
}
