#pragma once
// Sends each answer of a test or a passage to the server as it is given
// ("/Examination/SubmitStudentExaminationQuestion"). An answer whose request fails in transport is
// kept, in order, on the device (user defaults) and sent again before anything newer and before
// the paper is submitted: the server scores what it stored, so an answer lost in silence would
// count as wrong. A reply of any content counts as delivered; its content is only logged.
// Kept answers belong to the pupil who gave them (by UserId): they wait, across log-outs and
// restarts, until that pupil is logged in again, and never go out under another account.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class KpZAnswerSender {
 public:
  static KpZAnswerSender& shared();

  // `idField` is the name the question's id goes out under; screens differ in its spelling.
  void send(const std::string& studentExaminationQuestionId, const std::string& answer,
            const std::string& idField = "studentExaminationQuestionId");
  // Sends what the logged-in pupil has kept, in order, stopping at the first transport failure;
  // `done(true)` once nothing of theirs is left (at once when nothing was kept).
  void flush(std::function<void(bool delivered)> done);
  // What the logged-in pupil has kept.
  std::size_t pendingCount() const;
  // Whether the logged-in pupil has an answer to this question kept (or on its way).
  bool keeps(const std::string& studentExaminationQuestionId) const;
  // The answers to this question the logged-in pupil has kept, oldest first, as they go out.
  std::vector<std::string> kept(const std::string& studentExaminationQuestionId) const;
  bool isSending() const { return sending_; }

 private:
  void sendNext();
  bool sending_ = false;
  std::vector<std::function<void(bool)>> waiting_;
};
