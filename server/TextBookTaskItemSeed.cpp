// The task items of the sample course, and the lesson videos they name.
//
// Stable ids (later steps and tests refer to them):
//   teaching_task_items  task*10 + code for the eight items of every "单词与句型" task (task n = 1 of
//                        each week; codes 1..8 in code order: class week 1 holds 11111..11118);
//                        task*10 + 1 for the one knowledge point of every "知识点" task (n = 2;
//                        class week 1: 11121, five example videos, the fifth without video);
//                        "单元习题" (n = 3) has none. Free study of textbook 1: unit*1000 +
//                        module*10 + k, k = 1, 2, two items of the module's code in every module of
//                        units 101..103, except module 6 of unit 101, which is left empty.
//   exam ids             passages (code 4) and dictations (code 8) carry none here: the item route
//                        fills in the asking pupil's open attempt of the item's paper (made from
//                        this content the first time, see ExamItemPapers.cpp)
//   videos               KPV0001..KPV0004, the only video-cloud ids of the course; energy cost 0
//                        for KPV0001 and KPV0002, 2 for KPV0003 and KPV0004
//   free_places          made by the server as the user steps (opaque ids)
#include <string>
#include <vector>

#include "Routes.h"
#include "Seed.h"

namespace {

void schema(Database& db) {
  db.script(R"SQL(
CREATE TABLE IF NOT EXISTS videos (
  id    TEXT PRIMARY KEY,
  title TEXT NOT NULL DEFAULT ''
);
-- A user's place in a knowledge module of free study: the opaque FreiarbeitId.
CREATE TABLE IF NOT EXISTS free_places (
  id               TEXT PRIMARY KEY,
  user_id          INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  unit_id          INTEGER NOT NULL,
  knowledge_module INTEGER NOT NULL,
  item_id          INTEGER NOT NULL,
  UNIQUE (user_id, unit_id, knowledge_module, item_id)
);
)SQL");
  // The energy a video costs to unlock; added to a videos table made without it.
  bool hasCost = false;
  for (const auto& c : db.query("PRAGMA table_info(videos)")) {
    if (c["name"] == "energy_cost") hasCost = true;
  }
  if (!hasCost) db.script("ALTER TABLE videos ADD COLUMN energy_cost INTEGER NOT NULL DEFAULT 0");
}

struct UnitWords {
  const char* words[3];
  const char* meanings[3];
  const char* phonetics[3];
  const char* syllables[3];
};

// The words of a unit by its place in the textbook (1..3).
const UnitWords kWords[] = {
    {{"ruler", "pencil", "eraser"}, {"尺子", "铅笔", "橡皮"}, {"/ˈruːlə/", "/ˈpensl/", "/ɪˈreɪzə/"},
     {"ru-ler", "pen-cil", "e-ra-ser"}},
    {{"red", "green", "yellow"}, {"红色", "绿色", "黄色"}, {"/red/", "/ɡriːn/", "/ˈjeləʊ/"},
     {"red", "green", "yel-low"}},
    {{"face", "nose", "mouth"}, {"脸", "鼻子", "嘴"}, {"/feɪs/", "/nəʊz/", "/maʊθ/"}, {"face", "nose", "mouth"}},
};

// Five more words a unit for its dictation (after the unit's own three).
struct UnitDictation {
  const char* words[5];
  const char* meanings[5];
};
const UnitDictation kDictation[] = {
    {{"book", "bag", "pen", "desk", "chair"}, {"书", "书包", "钢笔", "书桌", "椅子"}},
    {{"blue", "black", "white", "orange", "brown"}, {"蓝色", "黑色", "白色", "橙色", "棕色"}},
    {{"eye", "ear", "hair", "head", "arm"}, {"眼睛", "耳朵", "头发", "头", "胳膊"}},
};

std::string audio(const std::string& word) { return "/media/audio/" + word + ".wav"; }

Value syllableList(const std::string& syllables) {
  Value list = Value::array();
  std::size_t start = 0;
  while (start <= syllables.size()) {
    std::size_t dash = syllables.find('-', start);
    const std::string s = syllables.substr(start, dash == std::string::npos ? std::string::npos : dash - start);
    list.push_back(Value{{"Name", s}, {"Audio", audio(s)}});
    if (dash == std::string::npos) break;
    start = dash + 1;
  }
  return list;
}

// The content of an item of module `code`, for a unit at place `u` (1..3) with id `unitId`;
// `seq` tells apart items of the same unit and code.
Value content(int code, int u, long long unitId, int seq) {
  const UnitWords& w = kWords[u - 1];
  const std::string w0 = w.words[0], w1 = w.words[1], w2 = w.words[2];
  const std::string tag = std::to_string(unitId) + "-" + std::to_string(code) + "-" + std::to_string(seq);
  switch (code) {
    case 1: {
      // Five examples, the third without video.
      const char* videos[] = {"KPV0002", "KPV0003", "", "KPV0004", "KPV0001"};
      Value examples = Value::array();
      for (int i = 0; i < 5; ++i) {
        examples.push_back(Value{{"KnowledgePointCategoryVideoQuestionId", i + 1},
                                 {"QuestionId", i + 1},
                                 {"Name", "例题" + std::to_string(i + 1)},
                                 {"Video", videos[i]}});
      }
      return Value{{"Name", "字母与发音：" + w0},
                   {"Type", "1"},
                   {"Tag", ""},
                   {"Img", "/media/item/spell-" + tag + ".png"},
                   {"Analysis",
                    "跟读单词 " + w0 + "，注意每个字母的发音，再把单词拼写出来。\n"
                    "第一步：听录音，看清单词的每一个字母，用手指着字母跟读三遍。\n"
                    "第二步：把单词分成音节，一个音节一个音节地读，读准元音字母的发音。\n"
                    "第三步：合上书，边读边拼写，写完后对照课本检查，错的字母用红笔圈出来。\n"
                    "第四步：用这个单词说一句话，例如 I have a " + w0 + ". 再和同桌互相听写。\n"
                    "小提示：元音字母 a e i o u 在开音节中读字母本身的音，在闭音节中读短音；"
                    "辅音字母组合 ch sh th ph 各有固定的发音，记住它们能帮助你更快地拼写新单词。"},
                   {"WordSpellReciteId", unitId * 10 + seq},
                   {"Description", ""},
                   {"Video", "KPV0001"},
                   {"Audio", audio(w0)},
                   {"VideoQuestionList", examples}};
    }
    case 2: {
      // Three kinds of word: a syllable list of three with one nameless syllable (its video costs
      // energy); one syllable and no phonetic symbol; no list, only the syllable text and no video.
      Value words = Value::array();
      for (int i = 0; i < 3; ++i) {
        Value syllables;
        if (i == 0) {
          syllables = syllableList(w.syllables[0]);
          while (syllables.size() < 3) syllables.insert(syllables.begin() + 1, Value{{"Name", nullptr}, {"Audio", nullptr}});
        } else if (i == 1) {
          syllables = Value::array({Value{{"Name", w.words[1]}, {"Audio", audio(w.words[1])}}});
        }
        words.push_back(Value{{"Name", w.words[i]},
                              {"PhoneticSymbol", i == 1 ? "" : w.phonetics[i]},
                              {"Syllable", w.syllables[i]},
                              {"PartOfSpeechName", "n."},
                              {"Audio", audio(w.words[i])},
                              {"Analysis", w.meanings[i]},
                              {"Video", i == 0 ? Value("KPV0003") : i == 1 ? Value("") : Value(nullptr)},
                              {"VideoType", "1"},
                              {"VocabularySyllableList", syllables}});
      }
      return words;
    }
    case 3: {
      // Four examples: the unit's three words and "book"; the second is shown first.
      Value examples = Value::array();
      for (int i = 0; i < 4; ++i) {
        const std::string word = i < 3 ? w.words[i] : "book";
        const std::string meaning = i < 3 ? w.meanings[i] : "书";
        examples.push_back(Value{{"Audio", audio(word)},
                                 {"Couplet", "Me too!"},
                                 {"CoupletAudio", audio("metoo")},
                                 {"SentenceId", unitId * 10 + seq},
                                 {"SentenceItemId", (unitId * 10 + seq) * 10 + i},
                                 {"Word", word},
                                 {"Translate", "我有" + meaning + "。"},
                                 {"WordTranslate", meaning},
                                 {"IsDefault", i == 1 ? 1 : 0}});
      }
      return Value{{"SentenceId", unitId * 10 + seq},
                   {"SentencePatternId", unitId * 10 + seq},
                   {"Name", "I have a ..."},
                   {"Structure", "1"},
                   {"SentenceBefore", "I have a "},
                   {"SentenceBlank", w0},
                   {"SentenceAfter", "."},
                   {"Translate", std::string("我有") + w.meanings[0] + "。"},
                   {"Tag", ""},
                   {"Description", ""},
                   {"TeachingTaskSentenceItemList", examples}};
    }
    case 4: {
      // Longer than half a phone screen, so the passage box scrolls.
      const std::string text =
          "Hello! I'm Mike. I'm eleven years old and I'm in Class Two, Grade Five. Look! This is my school bag. "
          "It is blue and it is very big. What's in my school bag? Let me show you. I have a " + w0 + ", a " + w1 +
          " and an " + w2 + ". I have three new books, too: an English book, a maths book and a story book. "
          "My English book is my favourite. There are many nice pictures in it.\n"
          "Every morning my mother puts an apple in my bag. Sometimes she puts two apples in it, one for me and "
          "one for my friend Sarah. Sarah sits next to me. She likes apples very much. At noon we eat our apples "
          "under the big tree in the playground.\n"
          "After school I do my homework first. Then I put my books, my " + w0 + " and my " + w1 +
          " back in my bag, so I never forget them the next morning. My teacher, Miss White, says I am a tidy boy. "
          "I like my school bag, and I like my school!\n"
          "On Fridays we have an art class. I take my crayons and a big drawing book to school. Last week I drew "
          "a picture of my family: my father, my mother, my little sister and me. My sister is only four, so she "
          "does not go to my school yet. She has a small pink bag with a cat on it. Every evening she puts her "
          "toys in it and says, \"Look, Mike! I have a school bag, too!\"";
      Value choice{{"Type", "1"},
                   {"No", "1"},
                   {"Content", "Who is the boy?"},
                   {"Analysis", "短文第二句：I'm Mike."},
                   {"AnswerList", Value::array({Value{{"No", "A"}, {"Content", "Mike"}, {"IsCorrect", "1"}},
                                                Value{{"No", "B"}, {"Content", "John"}, {"IsCorrect", "0"}},
                                                Value{{"No", "C"}, {"Content", "Sarah"}, {"IsCorrect", "0"}}})}};
      Value stemOnly{{"Type", "2"},
                     {"No", "2"},
                     {"Content", "Read the passage aloud to your partner."},
                     {"Analysis", "朗读短文，注意语音语调。"},
                     {"AnswerList", Value::array()}};
      Value fillIn{{"Type", "3"},
                   {"No", "3"},
                   {"Content", "Every morning my mother puts an ____ in my bag."},
                   {"Analysis", "短文第二段第一句，apple 或 apples 都对。"},
                   {"AnswerList", Value::array({Value{{"No", "1"}, {"Content", "apple,apples"}, {"IsCorrect", "1"}}})}};
      return Value{{"DiscourseId", unitId * 10 + seq},
                   {"Name", "My school bag"},
                   {"Img", "/media/item/passage-" + tag + ".png"},
                   {"Audio", audio("passage")},
                   {"Video", "KPV0004"},
                   {"Content", text},
                   {"IsDiscourse", 1},
                   {"QuestionList", Value::array({choice, stemOnly, fillIn})}};
    }
    case 5: {
      Value examples = Value::array();
      const char* videos[] = {"KPV0001", "KPV0002", "KPV0003", "KPV0004", ""};
      for (int i = 0; i < 5; ++i) {
        examples.push_back(Value{{"KnowledgePointCategoryVideoQuestionId", unitId * 100 + seq * 10 + i},
                                 {"QuestionId", unitId * 100 + seq * 10 + i},
                                 {"Name", "例题" + std::to_string(i + 1)},
                                 {"Video", videos[i]}});
      }
      return Value{{"KnowledgePointCategoryId", unitId * 10 + seq},
                   {"Name", "不定冠词 a 和 an 的用法"},
                   {"ParentId", 0},
                   {"TextBookUnitId", unitId},
                   {"Video", "KPV0001"},
                   {"Analysis",
                    "a 和 an 都表示“一个”，用在可数名词单数前。\n"
                    "以辅音音素开头的词前用 a：a " + w0 + "，a " + w1 + "。\n"
                    "以元音音素开头的词前用 an：an eraser，an apple，an egg。\n"
                    "注意看读音而不是看字母：an hour，a university。"},
                   {"VideoQuestionList", examples}};
    }
    case 6: {
      // Blank ⑴ stands twice; the answer without a BlankIndex belongs to the first blank.
      const long long id = unitId * 10 + seq;
      auto answer = [id](const char* blank, int no, const std::string& text) {
        return Value{{"BlankIndex", blank}, {"WritingAnswerId", id * 10 + no}, {"WritingId", id},
                     {"No", std::to_string(no)}, {"Content", text}, {"IsCorrect", "0"}};
      };
      return Value{{"WritingId", id},
                   {"Name", "写一写我的文具"},
                   {"Refer", "I have a ... It is ... My ... is ..."},
                   {"Img", "/media/item/writing-" + tag + ".png"},
                   {"TrainingQuestion", "I have a ⑴ in my bag. It is ⑵. My ⑶ is ⑷. I like my ⑴ very much."},
                   {"Norm", "把下面的单词拖到正确的空格里，每个单词只能用一次。"},
                   {"TeachingTaskWritingAnswerList",
                    Value::array({answer("", 1, w0), answer("1", 2, "blue"), answer("2", 3, w1), answer("3", 4, "new")})}};
    }
    case 7:
      return Value{{"Keywords", w0},
                   {"Name", "英语小游戏：猜一猜"},
                   {"Img", "/media/item/other-" + tag + ".png"},
                   {"Audio", audio("game")},
                   {"Video", "KPV0002"},
                   {"Analysis", "听老师描述，猜一猜是哪件文具，再用英语说出来。"}};
    case 8: {
      const UnitDictation& d = kDictation[u - 1];
      Value questions = Value::array();
      for (int i = 0; i < 8; ++i) {
        const std::string word = i < 3 ? w.words[i] : d.words[i - 3];
        const std::string meaning = i < 3 ? w.meanings[i] : d.meanings[i - 3];
        questions.push_back(Value{{"No", std::to_string(i + 1)},
                                  {"QuestionType", 9},
                                  {"Audio", audio(word)},
                                  {"QuestionContent", meaning},
                                  {"PartOfSpeechName", i < 3 || u != 2 ? "n." : "adj."},
                                  {"Translate", meaning},
                                  {"Analysis", word + " 共 " + std::to_string(word.size()) + " 个字母，注意拼写。"},
                                  {"AnswerList", Value::array({Value{{"Content", word}}})}});
      }
      return Value{{"DictationResourcesId", unitId * 10 + seq},
                   {"Name", "听写本单元单词"},
                   {"TextBookUnitId", unitId},
                   {"KnowledgeModule", 8},
                   {"QuestionList", questions}};
    }
    default: return Value::object();
  }
}

const char* const kItemNames[] = {"", "单词拼背", "词汇", "句型", "语篇", "知识点", "写作", "其他", "听写"};

void insertItem(Database& db, long long id, const SqlParam& taskId, long long unitId, int code, long long sort,
                const Value& body) {
  db.run(
      "INSERT INTO teaching_task_items (id, teaching_task_id, textbook_unit_id, knowledge_module, sort, name, content)"
      " VALUES (?, ?, ?, ?, ?, ?, ?)",
      {id, taskId, unitId, static_cast<long long>(code), sort, std::string(kItemNames[code]), body.dump()});
}

void sample(Database& db) {
  db.run(
      "INSERT OR IGNORE INTO videos (id, title) VALUES ('KPV0001', '一般现在时讲解'), ('KPV0002', '一般现在时练习'),"
      " ('KPV0003', '名词复数讲解'), ('KPV0004', '阅读理解方法')");
  db.run("UPDATE videos SET energy_cost = CASE id WHEN 'KPV0003' THEN 2 WHEN 'KPV0004' THEN 2 ELSE 0 END"
         " WHERE id IN ('KPV0001', 'KPV0002', 'KPV0003', 'KPV0004')");

  // Items of the weeks' tasks: the unit's place in its textbook chooses the words.
  for (const auto& t : db.query(
           "SELECT t.id, t.sort, t.textbook_unit_id, u.sort AS unit_sort FROM teaching_tasks t"
           " JOIN textbook_units u ON u.id = t.textbook_unit_id WHERE t.sort IN (1, 2) AND t.type = 0 ORDER BY t.id")) {
    const long long taskId = t["id"].get<long long>();
    const long long unitId = t["textbook_unit_id"].get<long long>();
    const int u = static_cast<int>(t["unit_sort"].get<long long>());
    if (u < 1 || u > 3) continue;
    if (t["sort"].get<long long>() == 1) {
      for (int code = 1; code <= 8; ++code) insertItem(db, taskId * 10 + code, taskId, unitId, code, code, content(code, u, unitId, 1));
    } else {
      insertItem(db, taskId * 10 + 1, taskId, unitId, 5, 1, content(5, u, unitId, 1));
    }
  }

  // Free study of textbook 1.
  for (int u = 1; u <= 3; ++u) {
    const long long unitId = 100 + u;
    for (int code = 1; code <= 8; ++code) {
      if (unitId == 101 && code == 6) continue;
      for (int k = 1; k <= 2; ++k) {
        insertItem(db, unitId * 1000 + code * 10 + k, nullptr, unitId, code, k, content(code, u, unitId, k + 1));
      }
    }
  }
}

}  // namespace

void seedTextBookTaskItem(Database& db) {
  schema(db);
  if (Seed::firstTime(db, "TextBookTaskItem")) sample(db);
}
