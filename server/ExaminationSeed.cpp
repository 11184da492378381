// The sample papers, keyed by the sample course's stable ids (see TextBookSeed.cpp):
//   exam_points      KPC001 一般现在时, KPC002 名词复数 (videos KPV0001, KPV0002 and KPV0003),
//                    KPC003 介词 (no video), KPC004 阅读理解 (video KPV0004)
//   papers 1         the weekly test of plan 11 week 1: every group and question kind
//          2         the weekly test of plan 11 week 2, submitted by the demo pupil (attempt 9002)
//          3         a passage, submitted by the demo pupil (attempt 9003; a redo hands over)
//          10        the 12-question direct exercise of the first "单元习题" task (Type 1); every
//                    other such task gets its own copy when it is first asked for
//          500       the first task item with a training button (codes 1, 2, 5, 7): five groups and
//                    the pupil's open attempt 9001, answered up to group 2; every other such item
//                    gets a short paper of its own when it is first asked for
//          700...    a paper per knowledge point (kind 7), per point and question (kind 11:
//                    KPC001/1, KPC002/2) and one free-study exam (kind 13, FreiarbeitId 1)
//          800-802   the error book's papers, attempts 9101-9106 (demo pupil) and 9150 (second
//                    pupil), point KPC005: seeded by ErrorBookSeed.cpp
//          760...    the explanation videos' questions (kind 11), made by VideocloudSeed.cpp
// Paper 1 is the marker: the step seeds when it is missing.
#include <optional>
#include <string>
#include <vector>

#include "Examination.h"
#include "Seed.h"

namespace {

// The pupil that the seeded attempts 9001, 9002 and 9003 are made for.
constexpr long long kPupil = 1001;

// One option of a question. It is stored with is_correct taken from correct and blank_index taken
// from blank. In fill-in questions the content holds the expected text, and alternatives are
// separated by '^' or ','.
struct O {
  const char* content;
  int correct = 0;
  int blank = 0;
  const char* img = "";
};
// One question. type is stored as question_type and drag as is_drag. A question with no point is
// filed under KPC001. An empty analysis is replaced in paper() by "本题考查：" followed by the content.
struct Q {
  int type;
  int drag;
  const char* content;
  std::vector<O> options;
  const char* point = "KPC001";
  const char* analysis = "";
  const char* img = "";
  const char* audio = "";
  const char* video = "";
};
// One group of a paper. Positional braces fill audio before img, so G{…, "",
// "/media/exam/classroom.png"} has no audio and one image.
struct G {
  int stemType;
  int questionType;
  const char* stem;
  std::vector<Q> questions;
  const char* audio = "";
  const char* img = "";
};
// The keys a paper is found by; those not given are empty.
struct Keys {
  // Braces fill these keys in declaration order. Keys{"1", "11"} sets week and plan. Keys{"", "",
  // key} sets only task. Six entries reach point, seven reach question, and eight reach
  // freiarbeit.
  std::string week = "", plan = "", task = "", item = "", textbook = "", point = "", question = "", freiarbeit = "";
};

// Set by continueIds before each use; per thread, as papers are also made while requests run.
thread_local long long nextGroup = 1, nextQuestion = 1, nextOption = 1;

// Writes the paper row, then each group, each group's questions and each question's options. Ids
// for groups, questions and options come from the thread-local counters, so continueIds must have
// run on this thread first. Sort numbers start at 1 within their parent. Returns the paper id.
long long paper(Database& db, long long id, const char* title, long long kind, const Keys& k, const std::vector<G>& groups,
                Examination::Judging judging = Examination::Judging::Test) {
  // An id of 0 means the next id after the largest one present. If the highest paper is 720, the
  // new paper gets 721.
  if (id == 0) id = 1 + longLongValue(valueFor(*db.queryOne("SELECT COALESCE(MAX(id), 0) AS m FROM exam_papers"), "m"));
  db.run(
      "INSERT INTO exam_papers (id, title, kind, judging, key_week, key_plan, key_task, key_item, key_textbook,"
      " key_point, key_question, key_freiarbeit) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {id, std::string(title), kind, static_cast<long long>(judging), k.week, k.plan, k.task, k.item, k.textbook,
       k.point, k.question, k.freiarbeit});
  // The counter is pre-incremented, so the first group gets sort 1.
  long long gs = 0;
  for (const auto& g : groups) {
    // Post-increment hands out the current value and leaves the counter on the next free id.
    const long long gid = nextGroup++;
    db.run("INSERT INTO exam_groups (id, paper_id, sort, stem_type, question_type, stem, audio, img)"
           " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
           {gid, id, ++gs, static_cast<long long>(g.stemType), static_cast<long long>(g.questionType),
            std::string(g.stem), std::string(g.audio), std::string(g.img)});
    long long qs = 0;
    for (const auto& q : g.questions) {
      const long long qid = nextQuestion++;
      // Testing the first character means only an empty analysis falls back to the generated text.
      // For example, "She ___ TV every evening." becomes "本题考查：She ___ TV every evening.".
      std::string analysis = *q.analysis ? q.analysis : std::string("本题考查：") + q.content;
      db.run("INSERT INTO exam_questions (id, group_id, sort, question_type, is_drag, content, img, audio, video,"
             " analysis, point_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {qid, gid, ++qs, static_cast<long long>(q.type), static_cast<long long>(q.drag), std::string(q.content),
              std::string(q.img), std::string(q.audio), std::string(q.video), analysis, std::string(q.point)});
      long long os = 0;
      for (const auto& o : q.options) {
        // Each option's analysis is the prefix "选项解析：" plus its own content.
        db.run("INSERT INTO exam_options (id, question_id, sort, content, img, is_correct, blank_index, analysis)"
               " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
               {nextOption++, qid, ++os, std::string(o.content), std::string(o.img), static_cast<long long>(o.correct),
                static_cast<long long>(o.blank), std::string("选项解析：") + o.content});
      }
    }
  }
  return id;
}

// Moves each counter one past the highest id already in its table. Rows added by earlier steps or
// other requests are therefore never reused.
void continueIds(Database& db) {
  nextGroup = 1 + longLongValue(valueFor(*db.queryOne("SELECT COALESCE(MAX(id), 0) AS m FROM exam_groups"), "m"));
  nextQuestion = 1 + longLongValue(valueFor(*db.queryOne("SELECT COALESCE(MAX(id), 0) AS m FROM exam_questions"), "m"));
  nextOption = 1 + longLongValue(valueFor(*db.queryOne("SELECT COALESCE(MAX(id), 0) AS m FROM exam_options"), "m"));
}

// Looks the table up in SQLite's catalogue. The teaching tables are only read when present, so
// this step can seed without them.
bool tableExists(Database& db, const char* name) {
  return db.queryOne("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {std::string(name)}).has_value();
}

// The reading text shared by the weekly test's groups of stem types 7 and 19, and by paper 3's
// passage.
const char* const kReading =
    "Tom is a student. He gets up at six every morning. He likes apples and bananas. After school he plays "
    "football in the park with his friends. On Sundays he helps his mother at home.";

// Ten groups covering the stem and question kinds. Blanks are marked ⑴, ⑵ and so on. The drag
// question gives its options blank indexes 0, 1 and 2, plus -1 for the extra word "get".
std::vector<G> weeklyTest() {
  return {
      G{5, 0, "Listen and choose the right picture. 听录音，选出正确的图片。",
        {Q{1, 0, "What does Tom like?", {O{"", 1, 0, "/media/exam/apple.png"}, O{"", 0, 0, "/media/exam/banana.png"},
                                          O{"", 0, 0, "/media/exam/pear.png"}}, "KPC002"},
         Q{1, 0, "Where is Tom?", {O{"In the classroom.", 0}, O{"In the park.", 1}}, "KPC003", "", "/media/exam/park.png"}},
        "/media/audio/listen.wav"},
      G{0, 0, "<p>Read and fill in the blanks. <b>根据提示填空。</b></p>",
        {Q{3, 0, "I have two ___ . It ___ red. They are ___ .", {O{"apple^apples"}, O{"is"}, O{"red"}}, "KPC002", "",
           "", "", "KPV0001"}}},
      G{0, 0, "Drag the answers into the sentences. 拖动答案到句子中。",
        {Q{1, 1, "I have an ⑴ in my bag.", {O{"apple", 1}, O{"banana", 0}, O{"pear", 0}}, "KPC002"},
         Q{3, 1, "He ⑴ up at six, ⑵ breakfast and ⑶ to school.",
           {O{"gets", 0, 0}, O{"has", 0, 1}, O{"goes", 0, 2}, O{"get", 0, -1}}, "KPC001"}}},
      G{0, 20, "",
        {Q{1, 0, "Listen and choose: which word do you hear?", {O{"cat", 1}, O{"hat", 0}}, "KPC003", "", "",
           "/media/audio/cat.wav"},
         Q{9, 0, "听写：apple", {O{"apple", 1}}, "KPC002"},
         Q{5, 0, "Say the sentence aloud: Good morning!", {}, "KPC001"}}},
      G{0, 0, "Choose and drag. 选择与拖拽。",
        {Q{1, 0, "She ___ TV every evening.", {O{"watch", 0}, O{"watches", 1}, O{"watching", 0}}, "KPC001"},
         Q{1, 1, "They ⑴ to school by bus.", {O{"go", 1}, O{"goes", 0}}, "KPC001"}}},
      G{7, 0, kReading,
        {Q{11, 0, "When does Tom get up?", {O{"At six.", 1}, O{"At seven.", 0}, O{"At eight.", 0}}, "KPC004"},
         Q{11, 0, "What does Tom like?", {O{"Pears.", 0}, O{"Apples and bananas.", 1}}, "KPC004"},
         Q{15, 0, "Tom plays ___ in the park.", {O{"football"}}, "KPC004"}},
        "", "/media/exam/classroom.png"},
      G{13, 0, "<p>It is a fine day. Tom ⑴ to the park. He ⑵ football with his friends.</p>",
        {Q{11, 0, "⑴", {O{"go", 0}, O{"goes", 1}, O{"going", 0}}, "KPC001"},
         Q{11, 0, "⑵", {O{"play", 0}, O{"plays", 1}}, "KPC001"}}},
      G{17, 0, "Tom has two ⑴ (apple). He ⑵ (like) them very much.",
        {Q{15, 0, "⑴", {O{"apples"}}, "KPC002"}, Q{15, 0, "⑵", {O{"likes"}}, "KPC001"}}},
      G{19, 0, kReading,
        {Q{11, 0, "Who does Tom help on Sundays?", {O{"His father.", 0}, O{"His mother.", 1}}, "KPC004"},
         Q{15, 0, "Tom is a ___ .", {O{"student"}}, "KPC004"}}},
      G{21, 0, "Tom gets up early. ⑴ Then he goes to school. ⑵\nA. He has breakfast.\nB. He likes school.",
        {Q{11, 0, "⑴", {O{"A", 1}, O{"B", 0}}, "KPC004"}, Q{11, 0, "⑵", {O{"A", 0}, O{"B", 1}}, "KPC004"}}},
  };
}

// Twelve single-choice questions, split six and six into two groups. Question i's right word is
// words[i] and its wrong word is the next word, wrapping round. For example, i = 11 gives "lion"
// right and "apple" wrong, under KPC001, since odd i use KPC001 and even i use KPC002.
std::vector<G> directExercise() {
  std::vector<Q> qs;
  const char* words[] = {"apple", "book", "cat", "dog", "egg", "fish", "girl", "hand", "ice", "jam", "kite", "lion"};
  // The returned questions point into these strings, so they must outlive the call. Each call
  // rebuilds them, so the result has to be written by paper() before the next call.
  static std::vector<std::string> texts;
  texts.clear();
  for (const char* w : words) texts.push_back(std::string("Choose the word \"") + w + "\".");
  for (int i = 0; i < 12; ++i) {
    qs.push_back(Q{1, 0, texts[static_cast<std::size_t>(i)].c_str(), {O{words[i], 1}, O{words[(i + 1) % 12], 0}},
                   i % 2 ? "KPC001" : "KPC002"});
  }
  return {G{0, 0, "单元习题：选出正确的单词。", {qs.begin(), qs.begin() + 6}},
          G{0, 0, "单元习题：继续选择。", {qs.begin() + 6, qs.end()}}};
}

// One group with the topic as its stem: a choice question and a fill-in question.
std::vector<G> shortPaper(const char* topic) {
  return {G{0, 0, topic,
            {Q{1, 0, "This is ___ apple.", {O{"a", 0}, O{"an", 1}}, "KPC002"},
             Q{3, 0, "I ___ a student.", {O{"am"}}, "KPC001"}}}};
}

// Five one-question groups. The third is a fill-in question and the others are single choice.
std::vector<G> fiveGroups() {
  std::vector<G> out;
  const char* stems[] = {"第一组：选择。", "第二组：选择。", "第三组：填空。", "第四组：选择。", "第五组：选择。"};
  for (int i = 0; i < 5; ++i) {
    if (i == 2) {
      out.push_back(G{0, 0, stems[i], {Q{3, 0, "She ___ a teacher.", {O{"is"}}, "KPC001"}}});
    } else {
      out.push_back(G{0, 0, stems[i], {Q{1, 0, "Which one is a fruit?", {O{"pear", 1}, O{"desk", 0}}, "KPC002"}}});
    }
  }
  return out;
}

// Writes answers for the attempt's questions numbered up to upToNo. Questions not in
// exam_attempt_questions for this attempt, and questions without options, get no answer.
void answerAll(Database& db, long long attemptId, long long upToNo, bool rightly) {
  for (const auto& row : db.query(
           "SELECT aq.id, q.question_type, q.is_drag FROM exam_attempt_questions aq JOIN exam_questions q"
           " ON q.id = aq.question_id WHERE aq.attempt_id = ? AND aq.no <= ?",
           {attemptId, upToNo})) {
    const long long aq = longLongValue(valueFor(row, "id"));
    const long long type = longLongValue(valueFor(row, "question_type"));
    for (const auto& o : db.query("SELECT o.* FROM exam_options o JOIN exam_attempt_questions aq ON"
                                  " aq.question_id = o.question_id WHERE aq.id = ? ORDER BY o.sort",
                                  {aq})) {
      const long long oid = longLongValue(valueFor(o, "id"));
      const std::string content = stringValue(valueFor(o, "content"));
      // Fill-in types 3 and 15 get one answer row per option. If a right answer is wanted, the row
      // holds the text before the first '^' or ','; otherwise it holds the literal "wrong".
      if (type == 3 || type == 15) {
        // With no separator, find_first_of gives npos, so the whole content is kept.
        // "apple^apples" gives "apple" and "football,soccer" gives "football".
        const std::string first = content.substr(0, content.find_first_of("^,"));
        db.run("INSERT OR REPLACE INTO exam_answers VALUES (?, ?, ?, ?)",
               {aq, std::to_string(oid), oid, rightly ? first : std::string("wrong")});
      } else if (longLongValue(valueFor(o, "is_correct")) == (rightly ? 1 : 0)) {
        db.run("INSERT OR REPLACE INTO exam_answers VALUES (?, '', ?, '')", {aq, oid});
        break;
      }
    }
  }
}

// Adds the points, videos and their links, then the papers. Attempts are made in the order
// newAttempt, answerAll, submit, because answerAll only finds questions the attempt already has.
void sample(Database& db) {
  db.run("INSERT OR IGNORE INTO exam_points (id, name) VALUES ('KPC001', '一般现在时'), ('KPC002', '名词复数'),"
         " ('KPC003', '介词'), ('KPC004', '阅读理解')");
  db.run("INSERT OR IGNORE INTO videos (id, title) VALUES ('KPV0001', '一般现在时讲解'), ('KPV0002', '一般现在时练习'),"
         " ('KPV0003', '名词复数讲解'), ('KPV0004', '阅读理解方法')");
  db.run("INSERT OR IGNORE INTO exam_point_videos (id, point_id, video_id) VALUES ('KPCV01', 'KPC001', 'KPV0001'),"
         " ('KPCV02', 'KPC001', 'KPV0002'), ('KPCV03', 'KPC002', 'KPV0003'), ('KPCV04', 'KPC004', 'KPV0004')");

  paper(db, 1, "第一周周测", 9, Keys{"1", "11"}, weeklyTest());
  paper(db, 2, "第二周周测", 9, Keys{"2", "11"}, shortPaper("第二周周测：选择与填空。"));
  Examination::newAttempt(db, kPupil, 2, 9, 9002);
  // Only question 1 is answered before submitting.
  answerAll(db, 9002, 1, true);
  Examination::submit(db, 9002, std::time(nullptr));

  // Judged as a passage. paper() does not write the passage columns, so the UPDATE below fills
  // them.
  paper(db, 3, "My Day", 5, Keys{}, {G{0, 0, "",
        {Q{1, 0, "When does Tom get up?", {O{"At six.", 1}, O{"At seven.", 0}}, "KPC004"},
         Q{3, 0, "He plays ___ .", {O{"football,soccer"}}, "KPC004"}}}},
        Examination::Judging::Passage);
  db.run("UPDATE exam_papers SET passage_name = 'My Day', passage_content = ?, passage_audio = '/media/audio/day.wav'"
         " WHERE id = 3",
         {std::string(kReading)});
  Examination::newAttempt(db, kPupil, 3, 5, 9003);
  answerAll(db, 9003, 2, true);
  Examination::submit(db, 9003, std::time(nullptr));

  // The first test-training task's direct exercise and the first trainable item's paper (with the
  // pupil's open attempt) are made here; the others when they are first asked for.
  std::optional<long long> task, item;
  // Without the teaching tables or a matching row, the keys fall back to task 1113 and item 1.
  if (tableExists(db, "teaching_tasks")) {
    if (auto t = db.queryOne("SELECT id FROM teaching_tasks WHERE type = 1 ORDER BY id LIMIT 1")) task = longLongValue(valueFor(*t, "id"));
  }
  if (tableExists(db, "teaching_task_items")) {
    if (auto i = db.queryOne("SELECT id FROM teaching_task_items WHERE knowledge_module IN (1, 2, 5, 7) ORDER BY id LIMIT 1")) {
      item = longLongValue(valueFor(*i, "id"));
    }
  }
  paper(db, 10, "单元习题", 17, Keys{"", "", std::to_string(task.value_or(1113))}, directExercise());
  Keys k;
  k.item = std::to_string(item.value_or(1));
  paper(db, 500, "课堂练习", 5, k, fiveGroups());
  // This attempt is left unsubmitted, with answers up to question 2, so it stays open.
  Examination::newAttempt(db, kPupil, 500, 5, 9001);
  answerAll(db, 9001, 2, true);

  paper(db, 700, "一般现在时练习", 7, Keys{"", "", "", "", "", "KPC001"}, shortPaper("知识点练习：一般现在时。"));
  paper(db, 701, "名词复数练习", 7, Keys{"", "", "", "", "", "KPC002"}, shortPaper("知识点练习：名词复数。"));
  paper(db, 702, "介词练习", 7, Keys{"", "", "", "", "", "KPC003"}, shortPaper("知识点练习：介词。"));
  paper(db, 703, "阅读理解练习", 7, Keys{"", "", "", "", "", "KPC004"}, shortPaper("知识点练习：阅读理解。"));
  // The seventh key is the question key, so these papers are found by point and question together.
  paper(db, 710, "视频习题", 11, Keys{"", "", "", "", "", "KPC001", "1"}, shortPaper("视频习题：一般现在时。"));
  paper(db, 711, "视频习题", 11, Keys{"", "", "", "", "", "KPC002", "2"}, shortPaper("视频习题：名词复数。"));
  // Eight entries reach the freiarbeit key, which is set to 1 here.
  paper(db, 720, "自由学习测试", 13, Keys{"", "", "", "", "", "", "", "1"}, shortPaper("自由学习测试。"));
}

}  // namespace

// The schema is always applied. The samples are written only when paper 1 is missing, after the id
// counters have been moved past existing rows.
void seedExamination(Database& db) {
  Examination::schema(db);
  if (db.queryOne("SELECT 1 FROM exam_papers WHERE id = 1")) return;
  continueIds(db);
  sample(db);
}

// Only kinds "5" and "17" are made on demand, and only when the key names an existing trainable
// item or a Type-1 task. Any other request, or a key that does not parse, returns nothing. An
// existing paper with the lowest id is returned first; otherwise a new one is written and its row
// returned.
std::optional<Value> Examination::paperMadeOnDemand(Database& db, const std::string& kind, const std::string& key) {
  const auto id = parseId(key);
  if (!id) return std::nullopt;
  std::optional<Value> made;
  // One transaction: a paper is whole or absent, and two requests at once make it once.
  db.transaction([&] {
    if (kind == "5" && tableExists(db, "teaching_task_items") &&
        db.queryOne("SELECT 1 FROM teaching_task_items WHERE id = ? AND knowledge_module IN (1, 2, 5, 7)", {*id})) {
      made = db.queryOne("SELECT * FROM exam_papers WHERE kind = 5 AND key_item = ? ORDER BY id LIMIT 1", {key});
      if (made) return;
      // The counters are reread inside the transaction, so ids follow rows other requests have
      // already committed.
      continueIds(db);
      Keys k;
      k.item = key;
      made = db.queryOne("SELECT * FROM exam_papers WHERE id = ?",
                         {paper(db, 0, "课堂练习", 5, k, shortPaper("课堂练习：选择与填空。"))});
    } else if (kind == "17" && tableExists(db, "teaching_tasks") &&
               db.queryOne("SELECT 1 FROM teaching_tasks WHERE id = ? AND type = 1", {*id})) {
      made = db.queryOne("SELECT * FROM exam_papers WHERE kind = 17 AND key_task = ? ORDER BY id LIMIT 1", {key});
      if (made) return;
      continueIds(db);
      made = db.queryOne("SELECT * FROM exam_papers WHERE id = ?",
                         {paper(db, 0, "单元习题", 17, Keys{"", "", key}, directExercise())});
    }
  });
  return made;
}
