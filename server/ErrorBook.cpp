/*
 * Answers the error-book requests from the exam store's tables. The SQL fragments below decide
 * which attempt questions count as answered and which as wrong, and most handlers run one grouped
 * query and turn its rows into reply values. questionList first collects (attempt, attempt
 * question) pairs by `Type`, then loads each attempt's test through Examination::testObject and
 * cuts its groups down to those pairs. learningStatistics averages submitted scores by local
 * month, day and week of month. schema must have run before point, whose query joins
 * exam_point_analysis.
 */
#include "ErrorBook.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "Examination.h"

namespace ErrorBook {

namespace {

using Examination::field;
using Examination::parseId;

long long num(const Value& row, const char* key) { return longLongValue(valueFor(row, key)); }
std::string text(const Value& row, const char* key) { return stringValue(valueFor(row, key)); }

// The joins and conditions every query here shares: the user's submitted attempts and their
// questions that can be answered on their paper, answered (wrong ones: not judged right).
#define EB_FROM                                                                                       \
  " FROM exam_attempt_questions aq JOIN exam_attempts a ON a.id = aq.attempt_id"                      \
  " JOIN exam_questions q ON q.id = aq.question_id JOIN exam_papers p ON p.id = a.paper_id"
// Drag questions count only with types 1 and 3; non-drag ones with 1, 3, 11 and 15; type 9 only on
// a paper whose judging is 2.
#define EB_ANSWERABLE                                                                                 \
  " ((q.is_drag = 1 AND q.question_type IN (1, 3)) OR (q.is_drag = 0 AND q.question_type IN (1, 3, 11, 15))" \
  "  OR (q.is_drag = 0 AND q.question_type = 9 AND p.judging = 2))"
// At least one exam_answers row is required, so a question with nothing stored never counts. The
// fragment binds one parameter, the user id, so that id must come first in every query that uses
// it.
#define EB_ANSWERED                                                                                   \
  " a.user_id = ? AND a.submitted = 1 AND" EB_ANSWERABLE                                               \
  " AND EXISTS (SELECT 1 FROM exam_answers e WHERE e.attempt_question_id = aq.id)"
// `is_correct = 0` leaves out rows where is_correct is 1 or NULL.
#define EB_WRONG EB_ANSWERED " AND aq.is_correct = 0"
// Turns the Unix-seconds submitted_at into a local "YYYY-MM-DD" string. That is the form isDate
// accepts, so a request's day can be compared to it directly.
#define EB_DAY " date(a.submitted_at, 'unixepoch', 'localtime')"

// Question texts may carry mark-up; the day list shows them as plain text.
std::string plainText(const std::string& html) {
  // Everything from a '<' through the next '>' is dropped, and a '>' outside a tag is kept. For
  // example "<b>a&lt;b</b>" becomes "a&lt;b" here and "a<b" after the entity pass.
  std::string out;
  bool inTag = false;
  for (char c : html) {
    if (c == '<') inTag = true;
    else if (c == '>' && inTag) inTag = false;
    else if (!inTag) out += c;
  }
  // "&amp;" comes last so that "&amp;lt;" ends as "&lt;" and is not decoded twice into "<".
  static const std::pair<const char*, const char*> entities[] = {
      {"&nbsp;", " "}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities) {
    // The search resumes one past the replacement, so text that a replacement writes is not
    // scanned again for the same entity.
    for (std::size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + 1)) {
      out.replace(at, std::char_traits<char>::length(from), to);
    }
  }
  return out;
}

bool pointExists(Database& db, const std::string& id) {
  // An empty id is rejected without a query.
  return !id.empty() && db.queryOne("SELECT 1 FROM exam_points WHERE id = ?", {id}).has_value();
}

// An unparsable id gives nullopt. The user_id condition makes another user's attempt look the same
// as a missing one.
std::optional<Value> attemptOfUser(Database& db, long long userId, const std::string& idText) {
  const auto id = parseId(idText);
  if (!id) return std::nullopt;
  return db.queryOne("SELECT * FROM exam_attempts WHERE id = ? AND user_id = ?", {*id, userId});
}

// The option id of the first chip of a drag question placed on a blank not its own.
std::string firstChipPlacedWrong(Database& db, long long aqId, long long questionType) {
  // Options are walked in their sort order, so "first" means the lowest sort among chips that have
  // an answer row.
  for (const auto& row : db.query(
           "SELECT o.id, o.is_correct, o.blank_index, e.text FROM exam_answers e JOIN exam_options o"
           " ON o.id = e.option_id WHERE e.attempt_question_id = ? ORDER BY o.sort",
           {aqId})) {
    // For type 1 a chip is wrong when its option is not marked correct. Otherwise the stored text
    // holds the blank number and is compared with blank_index: blank_index 2 with text "3" is
    // wrong. An empty string comes back when every chip is right.
    const bool wrong = questionType == 1 ? num(row, "is_correct") != 1 : text(row, "text") != std::to_string(num(row, "blank_index"));
    if (wrong) return std::to_string(num(row, "id"));
  }
  return {};
}

}  // namespace

// IF NOT EXISTS lets this run on every start.
void schema(Database& db) {
  db.script(R"SQL(
CREATE TABLE IF NOT EXISTS exam_point_analysis (
  point_id TEXT PRIMARY KEY REFERENCES exam_points(id),
  analysis TEXT
);
)SQL");
}

bool isDate(const std::string& t) {
  // The shape and digit checks run before std::stoi, so stoi only ever sees digits.
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (t[static_cast<std::size_t>(i)] < '0' || t[static_cast<std::size_t>(i)] > '9') return false;
  }
  const int y = std::stoi(t.substr(0, 4)), m = std::stoi(t.substr(5, 2)), d = std::stoi(t.substr(8, 2));
  if (y < 1900 || m < 1 || m > 12 || d < 1) return false;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // "2024-02-29" passes because 2024 is divisible by 4 but not by 100. "1900-02-29" fails because
  // 1900 is divisible by 100 but not by 400.
  return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

Reply errorSet(Database& db, const ApiRequest& req) {
  Value days = Value::array();
  // Gives one row per local day that has wrong answers, newest day first. COUNT counts attempt
  // questions, so a question wrong in two attempts on the same day counts twice.
  for (const auto& row : db.query("SELECT" EB_DAY " AS day, COUNT(*) AS n" EB_FROM " WHERE" EB_WRONG
                                  " GROUP BY day ORDER BY day DESC",
                                  {req.userId})) {
    days.push_back(Value{{"ErrorDateTime", text(row, "day")}, {"TotalQuestions", num(row, "n")}});
  }
  return Reply::ok(days);
}

Reply errorQuestions(Database& db, const ApiRequest& req) {
  const std::string day = field(req, "ErrorDateTime");
  if (!isDate(day)) return Reply::fail("日期不正确");
  Value list = Value::array();
  // Uses the same conditions and order as Type 2 in questionList, so this list lines up with the
  // set the app browses for that day.
  for (const auto& row : db.query("SELECT aq.id, q.id AS qid, q.content" EB_FROM " WHERE" EB_WRONG " AND" EB_DAY
                                  " = ? ORDER BY a.submitted_at, a.id, aq.no",
                                  {req.userId, day})) {
    list.push_back(Value{{"QuestionContent", plainText(text(row, "content"))},
                         {"QuestionId", std::to_string(num(row, "qid"))},
                         {"StudentExaminationQuestionId", std::to_string(num(row, "id"))}});
  }
  return Reply::ok(Value{{"ErrorDateTime", day}, {"questionList", list}});
}

Reply pointErrorSet(Database& db, const ApiRequest& req) {
  struct Rate {
    std::string id, name;
    double rate;
  };
  std::vector<Rate> rates;
  // The inner join with exam_points drops questions whose point_id matches no point. `answered`
  // and `wrong` are counted per point.
  for (const auto& row : db.query("SELECT q.point_id, pt.name, COUNT(*) AS answered,"
                                  " SUM(CASE WHEN aq.is_correct = 0 THEN 1 ELSE 0 END) AS wrong" EB_FROM
                                  " JOIN exam_points pt ON pt.id = q.point_id WHERE" EB_ANSWERED
                                  " GROUP BY q.point_id, pt.name",
                                  {req.userId})) {
    const long long wrong = num(row, "wrong"), answered = num(row, "answered");
    // Points with no wrong answers are left out of the list.
    if (wrong == 0 || answered == 0) continue;
    // The rate is a percentage: 3 wrong out of 8 answered gives 37.5.
    rates.push_back({text(row, "point_id"), text(row, "name"), 100.0 * static_cast<double>(wrong) / static_cast<double>(answered)});
  }
  // Highest rate first; stable_sort keeps the query's group order among equal rates.
  std::stable_sort(rates.begin(), rates.end(), [](const Rate& a, const Rate& b) { return a.rate > b.rate; });
  Value list = Value::array();
  for (const auto& r : rates) {
    list.push_back(Value{{"KnowledgePointCategoryId", r.id}, {"KnowledgePointCategoryName", r.name}, {"ErrorRate", r.rate}});
  }
  return Reply::ok(list);
}

Reply point(Database& db, const ApiRequest& req) {
  const std::string id = field(req, "knowledgePointCategoryId");
  auto row = db.queryOne(
      "SELECT pt.name, x.analysis FROM exam_points pt LEFT JOIN exam_point_analysis x ON x.point_id = pt.id"
      " WHERE pt.id = ?",
      {id});
  // An unknown id, and an empty one, both fail with the same message.
  if (id.empty() || !row) return Reply::fail("没有找到这个知识点");
  Value videos = Value::array();
  for (const auto& v : db.query("SELECT pv.video_id, v.title FROM exam_point_videos pv JOIN videos v ON v.id = pv.video_id"
                                " WHERE pv.point_id = ? ORDER BY pv.id",
                                {id})) {
    videos.push_back(Value{{"Name", text(v, "title")}, {"Video", text(v, "video_id")}});
  }
  // A NULL analysis is sent as null, while an empty-string analysis stays "".
  const Value& analysis = valueFor(*row, "analysis");
  return Reply::ok(Value{{"KnowledgePointCategoryId", id},
                         {"Name", text(*row, "name")},
                         {"Analysis", analysis.is_string() ? analysis : Value()},
                         {"apiKnowledgePointCategoryVideoList", videos}});
}

Reply questionList(Database& db, const ApiRequest& req) {
  const std::string type = field(req, "Type");
  // The attempt questions of the set, each with its attempt, in the order they are shown.
  std::vector<std::pair<long long, long long>> set;  // (attempt, attempt question)
  auto addRows = [&set](const std::vector<Value>& rows) {
    for (const auto& r : rows) set.emplace_back(num(r, "attempt_id"), num(r, "id"));
  };
  Value extra = Value::object();
  // Types 1, 5 and 4 need an attempt that belongs to the request's user.
  if (type == "1" || type == "5" || type == "4") {
    auto attempt = attemptOfUser(db, req.userId, field(req, "StudentExaminationId"));
    if (!attempt) return Reply::fail("没有找到这次练习");
    const long long id = num(*attempt, "id");
    if (type == "4") {
      const std::string pointId = field(req, "KnowledgePointCategoryId");
      if (!pointExists(db, pointId)) return Reply::fail("没有找到这个知识点");
      // Type 4 needs a submitted attempt, because only a submitted one has judged answers.
      if (num(*attempt, "submitted") != 1) return Reply::fail("没有找到这次练习的成绩");
      // Questions that cannot be answered on their paper (speaking, a word outside a dictation)
      // are not wrong; an answerable one left open is.
      addRows(db.query("SELECT aq.id, aq.attempt_id" EB_FROM " WHERE aq.attempt_id = ? AND q.point_id = ? AND aq.is_correct != 1"
                       " AND" EB_ANSWERABLE " ORDER BY aq.no",
                       {id, pointId}));
      extra["KnowledgePointCategoryId"] = pointId;
    } else {
      // Types 1 and 5 take every question of the attempt, right ones included, in paper order.
      addRows(db.query("SELECT id, attempt_id FROM exam_attempt_questions WHERE attempt_id = ? ORDER BY no", {id}));
    }
  } else if (type == "2") {
    const std::string day = field(req, "ErrorDateTime");
    if (!isDate(day)) return Reply::fail("日期不正确");
    addRows(db.query("SELECT aq.id, aq.attempt_id" EB_FROM " WHERE" EB_WRONG " AND" EB_DAY
                     " = ? ORDER BY a.submitted_at, a.id, aq.no",
                     {req.userId, day}));
    extra["ErrorDateTime"] = day;
  } else if (type == "3") {
    const std::string pointId = field(req, "KnowledgePointCategoryId");
    if (!pointExists(db, pointId)) return Reply::fail("没有找到这个知识点");
    // The latest wrong answer of each question of the point.
    std::set<long long> seen;
    std::vector<Value> latest;
    // Rows come newest first, so the first row seen for a question_id is its latest wrong answer.
    // The reverse puts the kept rows back oldest-first.
    for (const auto& r : db.query("SELECT aq.id, aq.attempt_id, aq.question_id" EB_FROM " WHERE" EB_WRONG
                                  " AND q.point_id = ? ORDER BY a.submitted_at DESC, a.id DESC",
                                  {req.userId, pointId})) {
      if (seen.insert(num(r, "question_id")).second) latest.push_back(r);
    }
    std::reverse(latest.begin(), latest.end());
    addRows(latest);
    extra["KnowledgePointCategoryId"] = pointId;
  } else {
    return Reply::fail("请求类型不正确");
  }

  // The tapped question only has to belong to the user, not to the set. If it is not in the set,
  // GroupIndex stays 0.
  std::string tapped = field(req, "StudentExaminationQuestionId");
  if (!tapped.empty()) {
    const auto id = parseId(tapped);
    if (!id || !db.queryOne("SELECT 1 FROM exam_attempt_questions aq JOIN exam_attempts a ON a.id = aq.attempt_id"
                            " WHERE aq.id = ? AND a.user_id = ?",
                            {*id, req.userId})) {
      return Reply::fail("没有找到这道题");
    }
  }

  // Each attempt's test, its groups in paper order holding only the questions of the set.
  Value groups = Value::array();
  long long groupIndex = 0;
  Value first;
  std::vector<long long> attempts;
  std::set<std::string> wanted;
  for (const auto& [attempt, aq] : set) {
    // Attempts keep the order in which they first appear in the set, which decides the order of
    // their groups.
    if (std::find(attempts.begin(), attempts.end(), attempt) == attempts.end()) attempts.push_back(attempt);
    wanted.insert(std::to_string(aq));
  }
  for (long long attempt : attempts) {
    Value test = Examination::testObject(db, req, attempt);
    // The first attempt's test supplies the id and title used for Types 1, 4 and 5.
    if (first.is_null()) first = test;
    for (auto& g : test["apiQuestionGroupList"]) {
      Value kept = Value::array();
      for (auto& q : g["apiQuestionList"]) {
        const std::string aq = stringValue(q["StudentExaminationQuestionId"]);
        if (!wanted.count(aq)) continue;
        if (intValue(q["IsDrag"]) == 1) {
          // For a drag question, MyAnswer becomes the option id of the first misplaced chip, or ""
          // when none is misplaced.
          q["MyAnswer"] = firstChipPlacedWrong(db, longLongValue(Value(aq)), intValue(q["QuestionType"]));
        } else if (stringValue(q["MyAnswer"]).empty()) {
          // Blanks and dictation words: the texts typed, so that an answered question is not
          // taken for one left open.
          std::string typed;
          for (const auto& o : q["apiQuestionAnswerList"]) {
            const std::string t = stringValue(valueFor(o, "MyAnswer"));
            // Non-empty typed texts are joined with commas: "apples", "Is", "red" give
            // "apples,Is,red".
            if (!t.empty()) typed += (typed.empty() ? "" : ",") + t;
          }
          q["MyAnswer"] = typed;
        }
        // groups.size() before the push is the index this group will get. If the tapped id matched
        // more than once, the last match would win.
        if (aq == tapped) groupIndex = static_cast<long long>(groups.size());
        kept.push_back(q);
      }
      // A group with none of the set's questions is dropped entirely.
      if (kept.empty()) continue;
      g["apiQuestionList"] = kept;
      groups.push_back(g);
    }
  }
  // Type goes back as a number parsed from the request string. The two empty keys are defaults,
  // which `extra` overwrites at the end.
  Value data{{"StudentExaminationId", type == "1" || type == "4" || type == "5" ? valueFor(first, "StudentExaminationId") : Value("")},
             {"StudentId", std::to_string(req.userId)},
             {"Title", type == "1" || type == "4" || type == "5" ? valueFor(first, "Title") : Value("错题")},
             {"TotalQuestions", static_cast<long long>(wanted.size())},
             {"Type", longLongValue(Value(type))},
             {"KnowledgePointCategoryId", ""},
             {"ErrorDateTime", ""},
             {"apiQuestionGroupList", groups},
             {"GroupIndex", groupIndex}};
  for (auto it = extra.begin(); it != extra.end(); ++it) data[it.key()] = it.value();
  return Reply::ok(data);
}

Reply learningStatistics(Database& db, const ApiRequest& req) {
  struct Sum {
    double total = 0;
    long long n = 0;
    // An empty sum averages to 0 instead of dividing by zero.
    double average() const { return n ? total / static_cast<double>(n) : 0; }
  };
  struct Month {
    std::map<std::string, Sum> days;
    std::map<int, Sum> weeks;
  };
  std::map<std::string, Month> months;
  for (const auto& row : db.query(
           "SELECT strftime('%Y-%m', submitted_at, 'unixepoch', 'localtime') AS month,"
           " strftime('%m-%d', submitted_at, 'unixepoch', 'localtime') AS day,"
           " CAST(strftime('%d', submitted_at, 'unixepoch', 'localtime') AS INTEGER) AS dom, score"
           " FROM exam_attempts WHERE user_id = ? AND submitted = 1 AND submitted_at IS NOT NULL",
           {req.userId})) {
    // Month keys are "YYYY-MM" strings, so std::map orders them by date and the reverse loop below
    // lists the newest month first.
    Month& m = months[text(row, "month")];
    const double score = doubleValue(valueFor(row, "score"));
    Sum& d = m.days[text(row, "day")];
    d.total += score;
    ++d.n;
    // Days 1–7 fall in week 1, 8–14 in week 2, and 29–31 in week 5. For example day 17 gives (17 -
    // 1) / 7 + 1 = 3.
    Sum& w = m.weeks[static_cast<int>((num(row, "dom") - 1) / 7 + 1)];
    w.total += score;
    ++w.n;
  }
  Value list = Value::array();
  for (auto it = months.rbegin(); it != months.rend(); ++it) {
    Value days = Value::array(), weeks = Value::array();
    // Day keys are "MM-DD", so each month's days come out in ascending order.
    for (const auto& [day, sum] : it->second.days) days.push_back(Value{{"dayTime", day}, {"averageScore", sum.average()}});
    for (const auto& [week, sum] : it->second.weeks) {
      weeks.push_back(Value{{"weekNo", "第" + std::to_string(week) + "周"}, {"averageScore", sum.average()}});
    }
    list.push_back(Value{{"monthTime", it->first},
                         {"averageScoreParameterModel", Value{{"averageScoreList", days}}},
                         {"weekAverageScoreParameterModel", Value{{"weekAverageScoreList", weeks}}}});
  }
  return Reply::ok(Value{{"learningStatisticsMonthList", list}});
}

}  // namespace ErrorBook
