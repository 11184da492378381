#pragma once
// Sends each answer of a test or a passage to the server as it is given
// ("/Examination/SubmitStudentExaminationQuestion"). An answer whose request fails in transport is
// kept, in order, on the device (user defaults) and sent again before anything newer and before
// the paper is submitted: the server scores what it stored, so an answer lost in silence would
// count as wrong. A reply of any content counts as delivered; its content is only logged.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class KpZAnswerSender {
 public:
  static KpZAnswerSender& shared();

  void send(const std::string& studentExaminationQuestionId, const std::string& answer);
  // Sends what is kept, in order, stopping at the first transport failure; `done(true)` once
  // nothing is left (at once when nothing was kept).
  void flush(std::function<void(bool delivered)> done);
  std::size_t pendingCount() const;
  bool isSending() const { return sending_; }

 private:
  void sendNext();
  bool sending_ = false;
  std::vector<std::function<void(bool)>> waiting_;
};
