#pragma once
// The exam store: papers (one per exam kind and key), their question groups, questions and
// options, the knowledge points behind the questions and their videos, and each pupil's
// attempts with the answers stored per blank or chip. Attempts are scored on submit with the
// same judging rules the app uses for its feedback (tests and dictations) or the passage page's
// rule (passages).
#include "Formats.h"
#include <optional>
#include <stdexcept>
#include <string>

#include "Api.h"
#include "Database.h"

namespace Examination {

// Kinds of paper by how their fill-in answers are judged.
enum class Judging { Test = 0, Passage = 1, Dictation = 2 };

void schema(Database& db);

// The most attempts a pupil may start in a day (limit 0: no limit), counted from `since`, the
// start of the day.
struct DailyAttempts {
  long long limit = 0;
  long long since = 0;
};
// Thrown, inside the transaction that would start one more attempt, by checkDailyAttempts.
struct TooManyAttempts : std::runtime_error {
  TooManyAttempts() : std::runtime_error("too many attempts today") {}
};
inline constexpr const char* kTooManyAttempts = "今天的练习次数已达上限，请明天再来";
// Throws TooManyAttempts when the user has started `quota.limit` attempts since `quota.since`.
void checkDailyAttempts(Database& db, long long userId, const DailyAttempts& quota);

// A new attempt of the paper for the user, one numbered row per question, in one transaction
// (a savepoint of the caller's).
long long newAttempt(Database& db, long long userId, long long paperId, long long kind,
                     std::optional<long long> id = std::nullopt);
// The attempt as the app reads a test (groups, questions, options), with `TotalQuestions` the
// answerable questions still unanswered and `GroupIndex` the group of the first of them.
Value testObject(Database& db, const ApiRequest& req, long long attemptId);
// A passage paper's attempt in the passage page's form, with what is stored of each answer.
Value passageObject(Database& db, const ApiRequest& req, long long attemptId);
// Adds what a hand-out that resumes an attempt shows of the stored answer of one of its questions
// (`question`, as handed out): `MyAnswer` (the option chosen, or the chip on a sentence's one
// blank; "" otherwise), `State` (1 once answered) and `IsCorrect` (1 when answered right), and on
// each entry of its "AnswerList" its own `MyAnswer` (a blank's text), found by `QuestionAnswerId`.
void addStoredAnswers(Database& db, long long attemptQuestionId, Value& question);
// Closes and scores an open attempt in one transaction (a savepoint of the caller's); a closed
// one is left as it is. True when this call closed it.
bool submit(Database& db, long long attemptId, long long now);
// "/TeachingTask/KnowledgePointCategoryVideoList".
Reply knowledgePointVideos(Database& db, const ApiRequest& req);
// Whether a question (its row, with `question_type` and `is_drag`) can be answered on a paper
// judged so: choice, fill-in and drag questions; a speaking question or a dictation word outside
// a dictation paper cannot, so it is never right or wrong.
bool isAnswerable(const Value& question, Judging judging);
// Whether the question of the attempt is answered / right as stored.
bool answered(Database& db, long long attemptQuestionId);
bool right(Database& db, long long attemptQuestionId);

// The paper of a task item with a training button (kind "5") or of a test-training task (kind
// "17"), made from the sample templates in one transaction the first time it is asked for; none
// for any other key.
std::optional<Value> paperMadeOnDemand(Database& db, const std::string& kind, const std::string& key);
// A passage (code 4) or dictation (code 8) task item's content with the user's open attempt of
// its paper: the paper is made from the content the first time, a new attempt once the last one
// is submitted, and the content's exam, question and answer ids become the attempt's. A new
// attempt counts toward `quota` (TooManyAttempts past it).
void attachItemAttempt(Database& db, long long userId, long long itemId, int code, Value& content,
                       const DailyAttempts& quota);
// A field of an exam path, its name matched without regard to case; trimmed unless `trim` is off.
std::string field(const ApiRequest& req, const std::string& name, bool trim = true);
using Formats::parseId;

}  // namespace Examination

// The sample papers and attempts; seeds when its own marker paper is missing.
void seedExamination(Database& db);
