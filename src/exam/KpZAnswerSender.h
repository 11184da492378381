#pragma once
// Sends each answer of a test or a passage to the server as it is given
// ("/Examination/SubmitStudentExaminationQuestion"). Every answer is kept, in order, on the device
// (user defaults) until the server has taken it, and sent before anything newer and before the
// paper is submitted: the server scores what it stored, so an answer lost in silence would count
// as wrong. What the server answers decides what becomes of it:
//   stored:                 it is forgotten;
//   no reply (transport):   it stays kept and goes again at the next answer or submit;
//   "请先登录" (the log-in ended, a password reset elsewhere, say): it stays kept, with every
//                           later one, until that pupil has logged in again;
//   the attempt was already submitted (on another device): it is dropped, the screen is told;
//   "这道题已经作答" (code 409: the question holds another answer, given on another device): it
//                           is dropped, the screen is told the answer the server keeps and shows
//                           that one, marked as it scores;
//   any other refusal:      it is dropped, the screen is told, the question reads unanswered.
// Kept answers belong to the pupil who gave them (by UserId): they wait, across log-outs and
// restarts, until that pupil is logged in again, and never go out under another account.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/Value.h"

class KpZAnswerSender {
 public:
  static KpZAnswerSender& shared();

  enum class Outcome { Stored, WaitsForLogIn, AttemptSubmitted, AnsweredBefore, Refused };
  struct Delivery {
    std::string questionId;  // the studentExaminationQuestionId it went out with
    std::string answer;      // as it went out ("questionSubmitAnswerStr")
    Outcome outcome = Outcome::Stored;
    std::string message;     // the server's
    std::string storedAnswer;  // AnsweredBefore: the answer the server keeps, written as `answer` is
  };
  // The answer a refusal says the question already holds (code 409 with data {"MyAnswer": ...}),
  // none for any other reply.
  static std::optional<std::string> answeredBefore(const Value& reply);
  // Whether a refusal's message says the answer's attempt was submitted already.
  static bool meansAttemptSubmitted(const std::string& message);
  // Whether a refusal's message says the request carried no live log-in.
  static bool meansLoggedOut(const std::string& message);

  // `idField` is the name the question's id goes out under; screens differ in its spelling.
  void send(const std::string& studentExaminationQuestionId, const std::string& answer,
            const std::string& idField = "studentExaminationQuestionId");
  // Sends what the logged-in pupil has kept, in order, stopping at the first transport failure or
  // "请先登录"; `done(true, "")` once nothing of theirs is left (at once when nothing was kept),
  // else `done(false, why)` with the refusal's message ("" for a transport failure).
  void flush(std::function<void(bool delivered, const std::string& why)> done);
  // Every answer's end (a kept one's too) goes to each listener while its owner lives.
  void listen(const std::shared_ptr<const void>& owner, std::function<void(const Delivery&)> listener);
  // What the logged-in pupil has kept.
  std::size_t pendingCount() const;
  // The questions the logged-in pupil has answers of kept (by the id they went out with), in one
  // read of what is kept.
  std::set<std::string> keptQuestionIds() const;
  // The answers to this question the logged-in pupil has kept, oldest first, as they go out.
  std::vector<std::string> kept(const std::string& studentExaminationQuestionId) const;
  bool isSending() const { return sending_; }

 private:
  void sendNext();
  void stopSending(const std::string& why);
  void tell(const Delivery& delivery);
  // The queue's own state, not a request owner's: the reply to an answer is that pupil's (what
  // it forgets is kept by their UserId) and must be read whoever is logged in when it lands, or a
  // stored answer would stay kept and go out again; one answer is out at a time, across log-ins.
  bool sending_ = false;
  std::vector<std::function<void(bool, const std::string&)>> waiting_;
  struct Listener {
    std::weak_ptr<const void> owner;
    std::function<void(const Delivery&)> call;
  };
  std::vector<Listener> listeners_;
};
