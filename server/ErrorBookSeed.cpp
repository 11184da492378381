// The error book's sample: submitted attempts on fixed dates over three months, with wrong
// answers of every question kind, and the analyses of the knowledge points.
//   exam_points          KPC005 冠词 (new; empty analysis, no video)
//   exam_point_analysis  KPC001 and KPC004 a text, KPC002 and KPC003 NULL, KPC005 ""
//   papers   800         a copy of the weekly test's groups (paper 1: every group and question kind)
//            801         冠词练习: four choices on KPC005 and one long fill-in on KPC003
//            802         听写练习: a dictation paper of four words, the last without its answer
//            803         冠词练习: KPC005's own test (kind 7), as the exam store has for KPC001-KPC004
//   attempts 9101-9106   the demo pupil (1001): 2026-09-08, 10-13, 10-20, 11-03 (two), 11-17
//            9150        the second pupil (1002): 2026-11-10
// The marker is the step's own seed row "ErrorBook".
#include <ctime>
#include <string>
#include <vector>

#include "ErrorBook.h"
#include "Examination.h"
#include "Routes.h"
#include "Seed.h"

namespace {

long long num(const Value& row, const char* key) { return longLongValue(valueFor(row, key)); }
std::string text(const Value& row, const char* key) { return stringValue(valueFor(row, key)); }

long long nextId(Database& db, const char* sql) { return 1 + num(*db.queryOne(sql), "m"); }

long long localTime(int year, int month, int day, int hour) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_isdst = -1;
  return static_cast<long long>(std::mktime(&tm));
}

struct Question {
  int type;
  const char* content;
  std::vector<std::pair<const char*, int>> options;  // content, is_correct
  const char* point;
  const char* partOfSpeech = "";
  const char* translate = "";
};

// `keyPoint`: the knowledge point a point's own test (kind 7) is found by.
long long addPaper(Database& db, long long id, const char* title, long long kind, Examination::Judging judging,
                   const char* stem, const std::vector<Question>& questions, const char* keyPoint = "") {
  db.run("INSERT INTO exam_papers (id, title, kind, judging, key_point) VALUES (?, ?, ?, ?, ?)",
         {id, std::string(title), kind, static_cast<long long>(judging), std::string(keyPoint)});
  const long long group = nextId(db, "SELECT COALESCE(MAX(id), 0) AS m FROM exam_groups");
  db.run("INSERT INTO exam_groups (id, paper_id, sort, stem) VALUES (?, ?, 1, ?)", {group, id, std::string(stem)});
  long long sort = 0;
  for (const auto& q : questions) {
    const long long qid = nextId(db, "SELECT COALESCE(MAX(id), 0) AS m FROM exam_questions");
    db.run("INSERT INTO exam_questions (id, group_id, sort, question_type, content, analysis, part_of_speech, translate,"
           " point_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {qid, group, ++sort, static_cast<long long>(q.type), std::string(q.content),
            std::string("本题考查：") + q.content, std::string(q.partOfSpeech), std::string(q.translate),
            std::string(q.point)});
    long long os = 0;
    for (const auto& [content, correct] : q.options) {
      db.run("INSERT INTO exam_options (id, question_id, sort, content, is_correct) VALUES (?, ?, ?, ?, ?)",
             {nextId(db, "SELECT COALESCE(MAX(id), 0) AS m FROM exam_options"), qid, ++os, std::string(content),
              static_cast<long long>(correct)});
    }
  }
  return id;
}

// Paper `to` gets copies of the groups, questions and options of paper `from`.
void copyPaper(Database& db, long long from, long long to, const char* title) {
  const auto source = db.queryOne("SELECT * FROM exam_papers WHERE id = ?", {from});
  if (!source) return;
  db.run("INSERT INTO exam_papers (id, title, kind, judging) VALUES (?, ?, 9, ?)", {to, std::string(title), num(*source, "judging")});
  for (const auto& g : db.query("SELECT * FROM exam_groups WHERE paper_id = ? ORDER BY sort", {from})) {
    const long long gid = nextId(db, "SELECT COALESCE(MAX(id), 0) AS m FROM exam_groups");
    db.run("INSERT INTO exam_groups (id, paper_id, sort, stem_type, question_type, stem, audio, img, video)"
           " SELECT ?, ?, sort, stem_type, question_type, stem, audio, img, video FROM exam_groups WHERE id = ?",
           {gid, to, num(g, "id")});
    for (const auto& q : db.query("SELECT id FROM exam_questions WHERE group_id = ? ORDER BY sort", {num(g, "id")})) {
      const long long qid = nextId(db, "SELECT COALESCE(MAX(id), 0) AS m FROM exam_questions");
      db.run("INSERT INTO exam_questions (id, group_id, sort, question_type, is_drag, content, img, audio, video,"
             " analysis, correct_answer, part_of_speech, translate, point_id)"
             " SELECT ?, ?, sort, question_type, is_drag, content, img, audio, video, analysis, correct_answer,"
             " part_of_speech, translate, point_id FROM exam_questions WHERE id = ?",
             {qid, gid, num(q, "id")});
      for (const auto& o : db.query("SELECT id FROM exam_options WHERE question_id = ? ORDER BY sort", {num(q, "id")})) {
        db.run("INSERT INTO exam_options (id, question_id, sort, content, img, is_correct, blank_index, analysis)"
               " SELECT ?, ?, sort, content, img, is_correct, blank_index, analysis FROM exam_options WHERE id = ?",
               {nextId(db, "SELECT COALESCE(MAX(id), 0) AS m FROM exam_options"), qid, num(o, "id")});
      }
    }
  }
}

enum class Mode { Right, Wrong, Skip };

// Stores an answer to attempt question `aq` as the app would have posted it. `typed` replaces
// the typed texts of fill-in blanks and dictation words, in blank order.
void answer(Database& db, long long aq, Mode mode, const std::vector<std::string>& typed = {}) {
  if (mode == Mode::Skip) return;
  const bool right = mode == Mode::Right;
  const auto q = *db.queryOne("SELECT q.* FROM exam_attempt_questions aq JOIN exam_questions q ON q.id = aq.question_id"
                              " WHERE aq.id = ?",
                              {aq});
  const long long type = num(q, "question_type");
  const auto options = db.query("SELECT * FROM exam_options WHERE question_id = ? ORDER BY sort", {num(q, "id")});
  auto store = [&](const std::string& slot, long long option, const std::string& t) {
    db.run("INSERT OR REPLACE INTO exam_answers (attempt_question_id, slot, option_id, text) VALUES (?, ?, ?, ?)",
           {aq, slot, option, t});
  };
  if (num(q, "is_drag") == 1 && type == 3) {
    const long long blanks = static_cast<long long>(options.size());
    bool moved = false;
    for (const auto& o : options) {
      long long blank = num(o, "blank_index");
      if (blank < 0) continue;
      // Wrong: the first chip lands on the next blank.
      if (!right && !moved) {
        blank = (blank + 1) % blanks;
        moved = true;
      }
      store(std::to_string(num(o, "id")), num(o, "id"), std::to_string(blank));
    }
    return;
  }
  if (num(q, "is_drag") == 1 || type == 1 || type == 11) {
    for (const auto& o : options) {
      if ((num(o, "is_correct") == 1) != right) continue;
      store(num(q, "is_drag") == 1 ? std::to_string(num(o, "id")) : std::string(), num(o, "id"), "");
      return;
    }
    return;
  }
  std::size_t i = 0;
  for (const auto& o : options) {
    const std::string content = text(o, "content");
    std::string t = right ? content.substr(0, content.find_first_of("^,")) : std::string("wrong");
    if (i < typed.size()) t = typed[i];
    ++i;
    store(std::to_string(num(o, "id")), num(o, "id"), t);
  }
}

// An attempt of `paper` submitted at `when`, answered by question number (1-based) as `modes`
// says; numbers beyond it are answered right.
void attempt(Database& db, long long id, long long user, long long paper, long long when, const std::vector<Mode>& modes,
             const std::vector<std::pair<long long, std::vector<std::string>>>& typed = {}) {
  Examination::newAttempt(db, user, paper, longLongValue(valueFor(*db.queryOne("SELECT kind FROM exam_papers WHERE id = ?", {paper}), "kind")), id);
  for (const auto& row : db.query("SELECT id, no FROM exam_attempt_questions WHERE attempt_id = ? ORDER BY no", {id})) {
    const long long no = num(row, "no");
    const Mode mode = no <= static_cast<long long>(modes.size()) ? modes[static_cast<std::size_t>(no - 1)] : Mode::Right;
    std::vector<std::string> texts;
    for (const auto& [n, t] : typed) {
      if (n == no) texts = t;
    }
    answer(db, num(row, "id"), mode, texts);
  }
  Examination::submit(db, id, when);
  db.run("UPDATE exam_attempts SET created_at = ? WHERE id = ?", {when - 900, id});
}

constexpr Mode R = Mode::Right, W = Mode::Wrong, S = Mode::Skip;

}  // namespace

void seedErrorBook(Database& db) {
  ErrorBook::schema(db);
  if (!db.queryOne("SELECT 1 FROM exam_papers WHERE id = 1")) return;  // the exam store's sample is missing
  if (!Seed::firstTime(db, "ErrorBook")) return;
  db.run("INSERT OR IGNORE INTO exam_points (id, name) VALUES ('KPC005', '冠词')");
  db.run("INSERT OR REPLACE INTO exam_point_analysis (point_id, analysis) VALUES"
         " ('KPC001', '一般现在时表示经常发生的动作或存在的状态。主语是第三人称单数时，动词要加 -s 或 -es，如 He gets up at six."
         " 否定句和疑问句要借助助动词 do 或 does。'),"
         " ('KPC002', NULL), ('KPC003', NULL), ('KPC004', '先读问题，再带着问题读短文，找到关键句。'), ('KPC005', '')");

  copyPaper(db, 1, 800, "错题回顾");
  addPaper(db, 801, "冠词练习", 17, Examination::Judging::Test, "选出正确的冠词，并完成句子。",
           {Question{1, "This is ___ apple.", {{"a", 0}, {"an", 1}}, "KPC005"},
            Question{1, "I have ___ pen.", {{"a", 1}, {"an", 0}}, "KPC005"},
            Question{1, "___ sun is big.", {{"A", 0}, {"The", 1}}, "KPC005"},
            Question{1, "She is ___ English teacher.", {{"a", 0}, {"an", 1}}, "KPC005"},
            Question{3,
                     "Fill in the blank with the right preposition: Every Sunday morning Tom and his little sister walk "
                     "together along the river, past the old library and the busy market, all the way ___ the park "
                     "where their grandparents are waiting for them under the tall trees.",
                     {{"to", 1}}, "KPC003"}});
  addPaper(db, 802, "听写练习", 5, Examination::Judging::Dictation, "听写单词。",
           {Question{9, "听写：苹果", {{"apple", 1}}, "KPC002", "n.", "苹果"}, Question{9, "听写：跑", {{"run", 1}}, "KPC001", "", "跑"},
            Question{9, "听写：书", {{"book", 1}}, "KPC002", "n.", "书"},
            // A word whose accepted answer is missing.
            Question{9, "听写：猫", {}, "KPC002", "n.", "猫"}});
  // The point's own test, which "重新训练" hands out (the exam store's sample has one per point).
  addPaper(db, 803, "冠词练习", 7, Examination::Judging::Test, "知识点练习：冠词。",
           {Question{1, "There is ___ egg on the table.", {{"a", 0}, {"an", 1}}, "KPC005"},
            Question{1, "He is ___ boy.", {{"a", 1}, {"an", 0}}, "KPC005"},
            Question{1, "___ moon is bright tonight.", {{"A", 0}, {"The", 1}}, "KPC005"}},
           "KPC005");

  constexpr long long pupil = 1001, second = 1002;
  // Paper 800 by question number: 1-2 listening choices, 3 three blanks, 4-5 drags, 6 choice,
  // 7 dictation and 8 speaking (not answerable in a test), 9 choice, 10 drag, 11-13 reading,
  // 14-15 cloze, 16-17 grammar fill-in, 18-19 task reading, 20-21 seven-from-five. 11-17 has five
  // groups with wrong answers, and its point KPC001 starts with the cloze group.
  attempt(db, 9101, pupil, 800, localTime(2026, 9, 8, 10),
          {W, S, W, W, W, R, R, R, W, R, W, R, R, W, R, R, R, W, W}, {{3, {"apples", "Is", "red"}}});
  attempt(db, 9102, pupil, 800, localTime(2026, 10, 13, 16), {R, W, R, R, R, W, R, R, R, W, R, R, W, R, R, W, R, R, R, W});
  attempt(db, 9103, pupil, 801, localTime(2026, 10, 20, 9), {R, R, R, R, W});
  attempt(db, 9104, pupil, 801, localTime(2026, 11, 3, 9), {R, W, R, R, W});
  attempt(db, 9105, pupil, 802, localTime(2026, 11, 3, 15), {W, R, W}, {{1, {"aple"}}, {3, {"bok"}}});
  attempt(db, 9106, pupil, 800, localTime(2026, 11, 17, 11),
          {W, R, R, R, R, R, R, R, R, R, R, W, R, R, W, R, W, R, R, R, W});
  attempt(db, 9150, second, 800, localTime(2026, 11, 10, 10),
          {W, W, W, W, W, W, R, R, W, W, W, W, W, W, W, W, W, W, W, W, W});
}
