// The papers behind the passage and dictation task items. An item's content is the template:
// the first time a pupil opens the item its paper is made from it (groups, questions, options),
// and every reply of the item carries the pupil's open attempt of that paper, its ids written
// over the content's, so the answers the pages post land on rows the pupil owns.
#include <ctime>

#include "Examination.h"

namespace Examination {

namespace {

std::string text(const Value& v, const char* key) { return stringValue(valueFor(v, key)); }
long long num(const Value& v, const char* key) { return longLongValue(valueFor(v, key)); }

long long makeItemPaper(Database& db, long long itemId, int code, const Value& content) {
  const bool passage = code == 4;
  db.run(
      "INSERT INTO exam_papers (title, kind, judging, key_item, passage_name, passage_content, passage_audio,"
      " passage_img, passage_video) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {text(content, "Name"), static_cast<long long>(code),
       static_cast<long long>(passage ? Judging::Passage : Judging::Dictation), std::to_string(itemId),
       passage ? text(content, "Name") : std::string(), passage ? text(content, "Content") : std::string(),
       passage ? text(content, "Audio") : std::string(), passage ? text(content, "Img") : std::string(),
       passage ? text(content, "Video") : std::string()});
  const long long paperId = db.lastInsertId();
  db.run("INSERT INTO exam_groups (paper_id, sort, stem_type, stem) VALUES (?, 1, ?, ?)",
         {paperId, passage ? 7LL : 0LL, passage ? text(content, "Content") : std::string()});
  const long long groupId = db.lastInsertId();
  const Value& list = valueFor(content, "QuestionList");
  if (!list.is_array()) return paperId;
  long long sort = 0;
  for (const auto& q : list) {
    // A passage question keeps its own type (1 choice, 3 fill-in, others stem only); a
    // dictation word is a typed blank.
    const long long type = passage ? longLongValue(valueFor(q, "Type")) : 9;
    db.run(
        "INSERT INTO exam_questions (group_id, sort, question_type, content, audio, analysis, part_of_speech,"
        " translate) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {groupId, ++sort, type, text(q, passage ? "Content" : "QuestionContent"), text(q, "Audio"),
         text(q, "Analysis"), text(q, "PartOfSpeechName"), text(q, "Translate")});
    const long long questionId = db.lastInsertId();
    const Value& answers = valueFor(q, "AnswerList");
    if (!answers.is_array()) continue;
    long long osort = 0;
    for (const auto& a : answers) {
      db.run("INSERT INTO exam_options (question_id, sort, content, is_correct) VALUES (?, ?, ?, ?)",
             {questionId, ++osort, text(a, "Content"), passage ? num(a, "IsCorrect") : 1LL});
    }
  }
  return paperId;
}

}  // namespace

void attachItemAttempt(Database& db, long long userId, long long itemId, int code, Value& content,
                       const DailyAttempts& quota) {
  if ((code != 4 && code != 8) || !content.is_object()) return;
  auto paperOfItem = [&]() -> std::optional<long long> {
    auto paper = db.queryOne("SELECT id FROM exam_papers WHERE kind = ? AND key_item = ?",
                             {static_cast<long long>(code), std::to_string(itemId)});
    if (!paper) return std::nullopt;
    return num(*paper, "id");
  };
  auto openAttempt = [&](long long paperId) -> std::optional<long long> {
    auto open = db.queryOne(
        "SELECT id FROM exam_attempts WHERE user_id = ? AND paper_id = ? AND submitted = 0 ORDER BY id DESC LIMIT 1",
        {userId, paperId});
    if (!open) return std::nullopt;
    return num(*open, "id");
  };
  // Mostly both exist already and nothing is written; otherwise they are made in one transaction,
  // looked up again inside it.
  const auto existingPaper = paperOfItem();
  std::optional<long long> attempt = existingPaper ? openAttempt(*existingPaper) : std::nullopt;
  if (!attempt) {
    db.transaction([&] {
      auto paperId = paperOfItem();
      if (!paperId) paperId = makeItemPaper(db, itemId, code, content);
      attempt = openAttempt(*paperId);
      if (attempt) return;
      checkDailyAttempts(db, userId, quota);
      attempt = newAttempt(db, userId, *paperId, 5);
    });
  }
  const long long attemptId = *attempt;

  content["StudentExaminationId"] = std::to_string(attemptId);
  const auto rows = db.query(
      "SELECT aq.id AS aq_id, q.id AS question_id FROM exam_attempt_questions aq"
      " JOIN exam_questions q ON q.id = aq.question_id WHERE aq.attempt_id = ? ORDER BY aq.no",
      {attemptId});
  if (!content.contains("QuestionList") || !content["QuestionList"].is_array()) return;
  Value& list = content["QuestionList"];
  for (std::size_t i = 0; i < list.size() && i < rows.size(); ++i) {
    Value& q = list[i];
    if (!q.is_object()) continue;
    q["StudentExaminationQuestionId"] = std::to_string(num(rows[i], "aq_id"));
    q["QuestionId"] = std::to_string(num(rows[i], "question_id"));
    if (!q.contains("AnswerList") || !q["AnswerList"].is_array()) continue;
    Value& answers = q["AnswerList"];
    const auto options =
        db.query("SELECT id FROM exam_options WHERE question_id = ? ORDER BY sort", {num(rows[i], "question_id")});
    for (std::size_t j = 0; j < answers.size() && j < options.size(); ++j) {
      if (answers[j].is_object()) answers[j]["QuestionAnswerId"] = std::to_string(num(options[j], "id"));
    }
    // A passage reopened shows the questions it answered as answered.
    if (code == 4) addStoredAnswers(db, num(rows[i], "aq_id"), q);
  }
}

}  // namespace Examination
