/*
 * Keeps the exam tables and judges the answers stored in them. `schema` creates the tables.
 * `newAttempt` copies a paper's questions into numbered attempt rows. `right` rereads one
 * question's options and stored answers and judges them by the Judging of the attempt's paper.
 * `testObject`, `passageObject` and `addStoredAnswers` call `right` to show answers, and `submit`
 * calls it to score. `submit` first closes an open attempt, then writes `is_correct` for each
 * answerable question and a percentage score with one decimal.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <map>
#include <set>

#include "Examination.h"
#include "KpZJudging.h"

namespace Examination {

namespace {

std::string text(const Value& row, const char* key) { return stringValue(valueFor(row, key)); }
long long num(const Value& row, const char* key) { return longLongValue(valueFor(row, key)); }

// An empty path stays empty rather than becoming the bare base URL. A path already starting with
// "http" is returned as it is. Any other path, such as "/media/exam/apple.png", gets the request's
// base URL in front of it.
std::string mediaUrl(const ApiRequest& req, const std::string& path) {
  if (path.empty() || path.rfind("http", 0) == 0) return path;
  return req.baseUrl() + path;
}

// Type 9 counts as fill-in here whatever the paper. `isAnswerable` decides separately whether such
// a question is judged at all, so `right` checks that first.
bool isFillIn(const Value& q) {
  const long long type = num(q, "question_type");
  return num(q, "is_drag") != 1 && (type == 3 || type == 15 || type == 9);
}

// The question's own columns come through `q.*`, so the attempt row's id is aliased to `aq_id` to
// keep "id" for the question. Each row also carries its group and the paper's judging, and rows
// come in the attempt's `no` order.
std::vector<Value> questionsOfAttempt(Database& db, long long attemptId) {
  return db.query(
      "SELECT aq.id AS aq_id, aq.no, q.*, g.id AS group_id, g.sort AS group_sort, p.judging"
      " FROM exam_attempt_questions aq JOIN exam_questions q ON q.id = aq.question_id"
      " JOIN exam_groups g ON g.id = q.group_id JOIN exam_papers p ON p.id = g.paper_id"
      " WHERE aq.attempt_id = ? ORDER BY aq.no",
      {attemptId});
}

Judging judgingOfAttempt(Database& db, long long attemptQuestionId) {
  auto row = db.queryOne(
      "SELECT p.judging FROM exam_attempt_questions aq JOIN exam_attempts a ON a.id = aq.attempt_id"
      " JOIN exam_papers p ON p.id = a.paper_id WHERE aq.id = ?",
      {attemptQuestionId});
  // An attempt question with no row found is judged as a test.
  return row ? static_cast<Judging>(num(*row, "judging")) : Judging::Test;
}

bool blankRight(Judging judging, const std::string& content, const std::string& typed) {
  switch (judging) {
    case Judging::Test: return KpZJudging::isFillInRight(KpZJudging::acceptedAnswerText(content), typed);
    // The split keeps empty pieces. For example, "a,,b" gives "a", "", "b", and an empty text
    // gives one empty piece, so an empty typed answer is right only if an accepted answer is
    // empty. With accepted "cat,dog", the typed "dog^cat" is right and "dog^cow" is not.
    case Judging::Passage: {
      // The passage page's rule: every "^"-separated piece of the text as typed equals one of
      // the ","-separated answers.
      auto split = [](const std::string& text, char sep) {
        std::vector<std::string> parts;
        std::size_t start = 0;
        for (;;) {
          const std::size_t at = text.find(sep, start);
          parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
          if (at == std::string::npos) return parts;
          start = at + 1;
        }
      };
      const auto accepted = split(content, ',');
      for (const auto& piece : split(typed, '^')) {
        if (std::find(accepted.begin(), accepted.end(), piece) == accepted.end()) return false;
      }
      return true;
    }
    case Judging::Dictation: return KpZJudging::isDictationWordRight(content, typed);
  }
  // Reached only for a judging value outside the three enumerators, such as a stored 3 cast to
  // Judging; such a blank is never right.
  return false;
}


}  // namespace

// Dictation words (type 9) are answered only on a dictation paper; in a test they are text.
bool isAnswerable(const Value& q, Judging judging) {
  const long long type = num(q, "question_type");
  if (num(q, "is_drag") == 1) return type == 1 || type == 3;
  // On a non-drag question, type 9 is answerable only on a dictation paper. Type 15 needs no
  // judging check.
  return type == 1 || type == 3 || type == 11 || type == 15 || (type == 9 && judging == Judging::Dictation);
}

// The exact name is tried first. Otherwise the first key in `all()` order whose lower-cased form
// matches wins. A missing field yields "", so callers treat empty and absent alike.
std::string field(const ApiRequest& req, const std::string& name, bool trim) {
  auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
  };
  const std::string wanted = lower(name);
  // Both trim paths are used so the trimmed text comes from the fields object when the name
  // matches exactly.
  if (req.fields.has(name)) return trim ? req.fields.trimmed(name) : req.fields.get(name);
  for (const auto& [key, value] : req.fields.all()) {
    if (lower(key) == wanted) return trim ? KpZJudging::trimmed(value) : value;
  }
  return {};
}

// Every statement uses IF NOT EXISTS, so running this at each start leaves existing tables and
// data untouched, and a changed column list does not reach a table that already exists. The key of
// `exam_answers` allows one row per attempt question and slot.
void schema(Database& db) {
  db.script(R"SQL(
CREATE TABLE IF NOT EXISTS exam_papers (
  id              INTEGER PRIMARY KEY,
  title           TEXT NOT NULL,
  kind            INTEGER NOT NULL,        -- the exam kind that hands it out (5, 7, 9, 11, 13, 17),
                                           -- or the module code of a passage (4) or dictation (8) item
  judging         INTEGER NOT NULL DEFAULT 0, -- 0 test, 1 passage, 2 dictation
  key_week        TEXT NOT NULL DEFAULT '',
  key_plan        TEXT NOT NULL DEFAULT '',
  key_task        TEXT NOT NULL DEFAULT '',
  key_item        TEXT NOT NULL DEFAULT '',
  key_textbook    TEXT NOT NULL DEFAULT '',
  key_point       TEXT NOT NULL DEFAULT '',
  key_question    TEXT NOT NULL DEFAULT '',
  key_freiarbeit  TEXT NOT NULL DEFAULT '',
  passage_name    TEXT NOT NULL DEFAULT '',
  passage_content TEXT NOT NULL DEFAULT '',
  passage_audio   TEXT NOT NULL DEFAULT '',
  passage_img     TEXT NOT NULL DEFAULT '',
  passage_video   TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS exam_groups (
  id            INTEGER PRIMARY KEY,
  paper_id      INTEGER NOT NULL REFERENCES exam_papers(id) ON DELETE CASCADE,
  sort          INTEGER NOT NULL,
  stem_type     INTEGER NOT NULL DEFAULT 0,
  question_type INTEGER NOT NULL DEFAULT 0, -- 20: no stem
  stem          TEXT NOT NULL DEFAULT '',
  audio         TEXT NOT NULL DEFAULT '',
  img           TEXT NOT NULL DEFAULT '',
  video         TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS exam_points (
  id   TEXT PRIMARY KEY,
  name TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS exam_questions (
  id             INTEGER PRIMARY KEY,
  group_id       INTEGER NOT NULL REFERENCES exam_groups(id) ON DELETE CASCADE,
  sort           INTEGER NOT NULL,
  question_type  INTEGER NOT NULL,
  is_drag        INTEGER NOT NULL DEFAULT 0,
  content        TEXT NOT NULL DEFAULT '',
  img            TEXT NOT NULL DEFAULT '',
  audio          TEXT NOT NULL DEFAULT '',
  video          TEXT NOT NULL DEFAULT '',
  analysis       TEXT NOT NULL DEFAULT '',
  correct_answer TEXT NOT NULL DEFAULT '',
  part_of_speech TEXT NOT NULL DEFAULT '',
  translate      TEXT NOT NULL DEFAULT '',
  point_id       TEXT REFERENCES exam_points(id)
);
CREATE TABLE IF NOT EXISTS exam_options (
  id          INTEGER PRIMARY KEY,
  question_id INTEGER NOT NULL REFERENCES exam_questions(id) ON DELETE CASCADE,
  sort        INTEGER NOT NULL,
  content     TEXT NOT NULL DEFAULT '',   -- fill-in: accepted answers joined by "^" (passages: ",")
  img         TEXT NOT NULL DEFAULT '',
  is_correct  INTEGER NOT NULL DEFAULT 0,
  blank_index INTEGER NOT NULL DEFAULT 0, -- drag: the 0-based blank the option belongs to
  analysis    TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS videos (
  id    TEXT PRIMARY KEY,
  title TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS exam_point_videos (
  id       TEXT PRIMARY KEY,
  point_id TEXT NOT NULL REFERENCES exam_points(id),
  video_id TEXT NOT NULL REFERENCES videos(id)
);
CREATE TABLE IF NOT EXISTS exam_attempts (
  id           INTEGER PRIMARY KEY,
  user_id      INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  paper_id     INTEGER NOT NULL REFERENCES exam_papers(id) ON DELETE CASCADE,
  kind         INTEGER NOT NULL,
  submitted    INTEGER NOT NULL DEFAULT 0,
  score        REAL NOT NULL DEFAULT 0,
  created_at   INTEGER NOT NULL,
  submitted_at INTEGER
);
CREATE TABLE IF NOT EXISTS exam_attempt_questions (
  id          INTEGER PRIMARY KEY,
  attempt_id  INTEGER NOT NULL REFERENCES exam_attempts(id) ON DELETE CASCADE,
  question_id INTEGER NOT NULL REFERENCES exam_questions(id) ON DELETE CASCADE,
  no          INTEGER NOT NULL,
  is_correct  INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS exam_answers (
  attempt_question_id INTEGER NOT NULL REFERENCES exam_attempt_questions(id) ON DELETE CASCADE,
  slot                TEXT NOT NULL,   -- '' for a choice, else the blank's or chip's option id
  option_id           INTEGER NOT NULL,
  text                TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (attempt_question_id, slot)
);
-- A pupil's attempts and an attempt's questions are looked up on every hand-out, answer and
-- submit, some inside the write transaction: without these each scanned every attempt ever made.
CREATE INDEX IF NOT EXISTS exam_attempts_user_paper ON exam_attempts (user_id, paper_id);
-- A pupil's attempts of the day are counted before each new one.
CREATE INDEX IF NOT EXISTS exam_attempts_user_day ON exam_attempts (user_id, created_at);
CREATE INDEX IF NOT EXISTS exam_attempt_questions_attempt ON exam_attempt_questions (attempt_id);
)SQL");
}

void checkDailyAttempts(Database& db, long long userId, const DailyAttempts& quota) {
  // A limit of zero or below switches the quota off.
  if (quota.limit <= 0) return;
  auto n = db.queryOne("SELECT COUNT(*) AS n FROM exam_attempts WHERE user_id = ? AND created_at >= ?",
                       {userId, quota.since});
  // Attempts of every kind since `since` are counted. With a limit of 3 and three attempts already
  // started today, the fourth call throws.
  if (n && longLongValue(valueFor(*n, "n")) >= quota.limit) throw TooManyAttempts();
}

long long newAttempt(Database& db, long long userId, long long paperId, long long kind, std::optional<long long> id) {
  long long attemptId = 0;
  // An attempt without all of its questions would be handed out again as it is: all or nothing.
  db.transaction([&] {
    // With no id given, NULL is bound so the INTEGER PRIMARY KEY is assigned by the database, and
    // `lastInsertId` then reads it back.
    db.run("INSERT INTO exam_attempts (id, user_id, paper_id, kind, created_at) VALUES (?, ?, ?, ?, ?)",
           {id ? SqlParam(*id) : SqlParam(nullptr), userId, paperId, kind, static_cast<long long>(std::time(nullptr))});
    attemptId = db.lastInsertId();
    // Numbers questions 1..n by group sort, then question sort. For example, group 1 holding
    // questions sorted 2 and 1, plus group 2 holding one question, gives no 1 to the group-1
    // question sorted 1, no 2 to the one sorted 2, and no 3 to the group-2 question. A paper with
    // no questions gets an attempt with no rows.
    db.run(
        "INSERT INTO exam_attempt_questions (attempt_id, question_id, no)"
        " SELECT ?, q.id, ROW_NUMBER() OVER (ORDER BY g.sort, q.sort) FROM exam_questions q"
        " JOIN exam_groups g ON g.id = q.group_id WHERE g.paper_id = ?",
        {attemptId, paperId});
  });
  return attemptId;
}

bool answered(Database& db, long long aqId) {
  return db.queryOne("SELECT 1 FROM exam_answers WHERE attempt_question_id = ? LIMIT 1", {aqId}).has_value();
}

bool right(Database& db, long long aqId) {
  auto q = db.queryOne("SELECT q.* FROM exam_attempt_questions aq JOIN exam_questions q ON q.id = aq.question_id"
                       " WHERE aq.id = ?",
                       {aqId});
  const Judging judging = judgingOfAttempt(db, aqId);
  // A missing or unanswerable question is never right, so it can never count as wrong either.
  if (!q || !isAnswerable(*q, judging)) return false;
  const auto options = db.query("SELECT * FROM exam_options WHERE question_id = ? ORDER BY sort", {num(*q, "id")});
  // If two stored rows name the same option, the one read later replaces the earlier.
  std::map<long long, Value> stored;  // by the option (blank, chip or chosen option)
  for (const auto& a : db.query("SELECT * FROM exam_answers WHERE attempt_question_id = ?", {aqId})) {
    stored[num(a, "option_id")] = a;
  }
  // Nothing stored means not right, even for a drag question whose chips should all stay off.
  if (stored.empty()) return false;
  const long long type = num(*q, "question_type");
  if (num(*q, "is_drag") == 1) {
    for (const auto& o : options) {
      const auto it = stored.find(num(o, "id"));
      // A sentence's one blank: every placed chip must be a correct one.
      if (type == 1) {
        if (it != stored.end() && num(o, "is_correct") != 1) return false;
        continue;
      }
      const long long own = num(o, "blank_index");
      // A negative `blank_index` marks a chip that must stay unplaced. Every other chip must be
      // placed with its own blank number as text; for example, a chip with index 2 needs text "2".
      if (own < 0) {
        if (it != stored.end()) return false;
        continue;
      }
      if (it == stored.end() || text(it->second, "text") != std::to_string(own)) return false;
    }
    return true;
  }
  if (isFillIn(*q)) {
    for (const auto& o : options) {
      const auto it = stored.find(num(o, "id"));
      // Every blank needs a stored answer that passes `blankRight`; one missing blank makes the
      // whole question wrong.
      if (it == stored.end() || !blankRight(judging, text(o, "content"), text(it->second, "text"))) return false;
    }
    // A fill-in question with no blanks is never right.
    return !options.empty();
  }
  // A choice: the one chosen option is a right one.
  for (const auto& o : options) {
    // True as soon as any stored option is one marked correct.
    if (stored.count(num(o, "id")) && num(o, "is_correct") == 1) return true;
  }
  return false;
}

Value testObject(Database& db, const ApiRequest& req, long long attemptId) {
  // The attempt must exist, since the result of `queryOne` is dereferenced unchecked.
  const Value attempt = *db.queryOne(
      "SELECT a.*, p.title, p.key_point FROM exam_attempts a JOIN exam_papers p ON p.id = a.paper_id WHERE a.id = ?",
      {attemptId});
  const auto rows = questionsOfAttempt(db, attemptId);
  Value groups = Value::array();
  std::map<long long, std::size_t> groupIndex;
  long long unanswered = 0;
  long long resumeGroup = -1;
  // Groups are laid out first in sort order, and `groupIndex` maps a group id to its position.
  // Questions, which arrive in `no` order, are then appended to their own group's list.
  for (const auto& g : db.query("SELECT * FROM exam_groups WHERE paper_id = ? ORDER BY sort", {num(attempt, "paper_id")})) {
    groupIndex[num(g, "id")] = groups.size();
    groups.push_back(Value{{"QuestionStemId", std::to_string(num(g, "id"))},
                           {"QuestionStemType", num(g, "stem_type")},
                           {"QuestionType", num(g, "question_type")},
                           {"QuestionStemContent", text(g, "stem")},
                           {"Audio", mediaUrl(req, text(g, "audio"))},
                           {"Img", mediaUrl(req, text(g, "img"))},
                           {"Video", text(g, "video")},
                           {"apiQuestionList", Value::array()}});
  }
  for (const auto& q : rows) {
    const long long aqId = num(q, "aq_id");
    std::map<long long, std::string> mine;
    // The question's own answer: the option chosen, or the chip put on a sentence's one blank
    // (its option's answer says nothing more).
    std::string myChoice;
    const bool oneBlankDrag = num(q, "is_drag") == 1 && num(q, "question_type") == 1;
    for (const auto& a : db.query("SELECT * FROM exam_answers WHERE attempt_question_id = ?", {aqId})) {
      mine[num(a, "option_id")] = text(a, "text");
      // `myChoice` comes from a choice's slot-less row, or from the chip row of a one-blank drag.
      // If several rows qualify, the last one read wins.
      if (text(a, "slot").empty() || oneBlankDrag) myChoice = std::to_string(num(a, "option_id"));
    }
    const bool isAnswered = !mine.empty();
    // Only answerable questions count as unanswered. The first such question fixes the group to
    // resume at; with none, the -1 marker becomes 0 at the end.
    if (isAnswerable(q, static_cast<Judging>(num(q, "judging"))) && !isAnswered) {
      ++unanswered;
      if (resumeGroup < 0) resumeGroup = static_cast<long long>(groupIndex[num(q, "group_id")]);
    }
    Value options = Value::array();
    for (const auto& o : db.query("SELECT * FROM exam_options WHERE question_id = ? ORDER BY sort", {num(q, "id")})) {
      const auto it = mine.find(num(o, "id"));
      options.push_back(Value{{"QuestionAnswerId", std::to_string(num(o, "id"))},
                              {"QuestionId", std::to_string(num(q, "id"))},
                              {"Content", text(o, "content")},
                              {"Img", mediaUrl(req, text(o, "img"))},
                              {"IsCorrect", num(o, "is_correct")},
                              {"BlankIndex", num(o, "blank_index")},
                              {"No", num(o, "sort")},
                              {"Analysis", text(o, "analysis")},
                              {"Audio", ""},
                              {"Video", ""},
                              {"MyAnswer", it == mine.end() ? std::string() : it->second}});
    }
    Value question{{"QuestionId", std::to_string(num(q, "id"))},
                   {"StudentExaminationQuestionId", std::to_string(aqId)},
                   {"QuestionType", num(q, "question_type")},
                   {"IsDrag", num(q, "is_drag")},
                   {"QuestionContent", text(q, "content")},
                   {"Img", mediaUrl(req, text(q, "img"))},
                   {"Audio", mediaUrl(req, text(q, "audio"))},
                   {"Video", text(q, "video")},
                   {"Analysis", text(q, "analysis")},
                   {"CorrectAnswer", text(q, "correct_answer")},
                   {"PartOfSpeechName", text(q, "part_of_speech")},
                   {"Translate", text(q, "translate")},
                   {"IsCorrect", isAnswered && right(db, aqId) ? 1 : 0},
                   {"MyAnswer", myChoice},
                   {"IsShow", 1},
                   {"State", isAnswered ? 1 : 0},
                   {"apiQuestionAnswerList", options},
                   {"AnswerList", Value::array()}};
    groups[groupIndex[num(q, "group_id")]]["apiQuestionList"].push_back(std::move(question));
  }
  return Value{{"StudentExaminationId", std::to_string(attemptId)},
               {"StudentId", std::to_string(num(attempt, "user_id"))},
               {"Title", text(attempt, "title")},
               {"TotalQuestions", unanswered},
               {"Type", num(attempt, "kind")},
               {"KnowledgePointCategoryId", text(attempt, "key_point")},
               {"ErrorDateTime", ""},
               {"apiQuestionGroupList", groups},
               {"IsShow", num(attempt, "submitted") == 0},
               {"GroupIndex", resumeGroup < 0 ? 0 : resumeGroup},
               {"RedoQuestionsDiscourse", false}};
}

// Like `testObject`, this needs the attempt to exist. Here the ids and numbers are sent as
// strings, and `IsCorrect` on options is a string too.
Value passageObject(Database& db, const ApiRequest& req, long long attemptId) {
  const Value paper = *db.queryOne(
      "SELECT p.* FROM exam_attempts a JOIN exam_papers p ON p.id = a.paper_id WHERE a.id = ?", {attemptId});
  Value list = Value::array();
  for (const auto& q : questionsOfAttempt(db, attemptId)) {
    Value answers = Value::array();
    for (const auto& o : db.query("SELECT * FROM exam_options WHERE question_id = ? ORDER BY sort", {num(q, "id")})) {
      answers.push_back(Value{{"QuestionAnswerId", std::to_string(num(o, "id"))},
                              {"Content", text(o, "content")},
                              {"IsCorrect", std::to_string(num(o, "is_correct"))}});
    }
    Value question{{"Content", text(q, "content")},
                   {"Type", std::to_string(num(q, "question_type"))},
                   {"No", std::to_string(num(q, "no"))},
                   {"Analysis", text(q, "analysis")},
                   {"StudentExaminationQuestionId", std::to_string(num(q, "aq_id"))},
                   {"AnswerList", answers}};
    // Runs after `AnswerList` is built, so each option entry can receive its own `MyAnswer`.
    addStoredAnswers(db, num(q, "aq_id"), question);
    list.push_back(std::move(question));
  }
  return Value{{"Name", text(paper, "passage_name")},
               {"Content", text(paper, "passage_content")},
               {"Audio", mediaUrl(req, text(paper, "passage_audio"))},
               {"Video", text(paper, "passage_video")},
               {"Img", mediaUrl(req, text(paper, "passage_img"))},
               {"StudentExaminationId", std::to_string(attemptId)},
               {"QuestionList", list},
               {"RedoQuestionsDiscourse", true}};
}

void addStoredAnswers(Database& db, long long aqId, Value& question) {
  auto q = db.queryOne(
      "SELECT q.question_type, q.is_drag FROM exam_attempt_questions aq JOIN exam_questions q ON q.id = aq.question_id"
      " WHERE aq.id = ?",
      {aqId});
  // An unknown attempt question leaves `question` unchanged.
  if (!q) return;
  const bool oneBlankDrag = num(*q, "is_drag") == 1 && num(*q, "question_type") == 1;
  // Keyed by the option id as text so it matches the string `QuestionAnswerId` on each entry.
  std::map<std::string, std::string> mine;  // by option id
  std::string myChoice;
  for (const auto& a : db.query("SELECT * FROM exam_answers WHERE attempt_question_id = ?", {aqId})) {
    mine[std::to_string(num(a, "option_id"))] = text(a, "text");
    if (text(a, "slot").empty() || oneBlankDrag) myChoice = std::to_string(num(a, "option_id"));
  }
  question["MyAnswer"] = myChoice;
  question["State"] = mine.empty() ? 0 : 1;
  question["IsCorrect"] = !mine.empty() && right(db, aqId) ? 1 : 0;
  // Without an array `AnswerList`, only the three top-level fields are set. Entries that are not
  // objects are skipped, and an entry with no stored answer gets "".
  if (!question.contains("AnswerList") || !question["AnswerList"].is_array()) return;
  for (auto& entry : question["AnswerList"]) {
    if (!entry.is_object()) continue;
    const auto it = mine.find(stringValue(valueFor(entry, "QuestionAnswerId")));
    entry["MyAnswer"] = it == mine.end() ? std::string() : it->second;
  }
}

bool submit(Database& db, long long attemptId, long long now) {
  bool closedNow = false;
  db.transaction([&] {
    // Closing comes first and only while open: of several submits at once exactly one goes on.
    if (db.run("UPDATE exam_attempts SET submitted = 1, submitted_at = ? WHERE id = ? AND submitted = 0",
               {now, attemptId}) == 0) {
      return;
    }
    closedNow = true;
    long long answerable = 0, rightCount = 0;
    for (const auto& q : questionsOfAttempt(db, attemptId)) {
      if (!isAnswerable(q, static_cast<Judging>(num(q, "judging")))) continue;
      ++answerable;
      const bool ok = right(db, num(q, "aq_id"));
      if (ok) ++rightCount;
      // Only answerable questions are written. The rest keep their default `is_correct` of 0, and
      // readers such as the wrong-question lists skip them by `isAnswerable`.
      db.run("UPDATE exam_attempt_questions SET is_correct = ? WHERE id = ?", {ok ? 1LL : 0LL, num(q, "aq_id")});
    }
    // Rounds to one decimal. For example, 2 right of 3 gives round(666.67) = 667, so 66.7. An
    // attempt with no answerable question scores 0 instead of dividing by zero.
    const double score = answerable == 0 ? 0 : std::round(1000.0 * rightCount / answerable) / 10;
    db.run("UPDATE exam_attempts SET score = ? WHERE id = ?", {score, attemptId});
  });
  return closedNow;
}


}  // namespace Examination
