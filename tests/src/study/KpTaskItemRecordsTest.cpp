// The task-item records: every text field under the null-to-empty rule, every list walking
// arrays of objects only, and the fields with rules of their own.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "study/DragButton.h"
#include "study/KpKnowledge.h"
#include "study/KpOther.h"
#include "study/KpSentence.h"
#include "study/KpSpellWord.h"
#include "study/KpWord.h"
#include "study/KpWriting.h"
#include "study/KpYuPian.h"

namespace {

using Text = std::optional<std::string>;

// What a text field holds for each JSON value under its key ("missing" = key absent).
struct TextCase {
  // Label printed with each failure, so a failing expectation names the JSON case that broke it.
  const char* what;
  // An empty optional means the key is left out of the dictionary entirely, which tests the
  // missing-key case rather than the JSON-null case.
  std::optional<Value> json;
  // An empty optional means the record field must stay unset; any string is the exact text the
  // field must hold.
  Text expected;
};
// The table states the null-to-empty rule that every text field in this file must follow. A
// missing key leaves the field unset, while null and "" both give "". Numbers become their text,
// so 1234 gives "1234" and 2.5 gives "2.5". true gives "1", and strings pass through unchanged.
// The table is built once on first call and returned by reference to every test.
const std::vector<TextCase>& textCases() {
  static const std::vector<TextCase> cases = {
      {"missing", std::nullopt, std::nullopt}, {"null", Value(nullptr), ""},   {"empty", Value(""), ""},
      {"number", Value(1234), "1234"},         {"real", Value(2.5), "2.5"},     {"text 1", Value("1"), "1"},
      {"true", Value(true), "1"},              {"text", Value("苹果"), "苹果"},
  };
  return cases;
}

// Builds the dictionary handed to a record's initializer. The unrelated key keeps the input a
// non-empty object in every case. The tested key is added only when a value is given, so an empty
// optional reaches the parser as an absent key.
Value with(const char* key, const std::optional<Value>& v) {
  Value d = Value::object();
  d["Unrelated"] = "x";
  if (v) d[key] = *v;
  return d;
}

// Every (key, field) of a record gets every case of the table.
template <class R, class Make>
void checkTextFields(Make make, const std::vector<std::pair<const char*, Text R::*>>& fields) {
  // Checks each (key, field) pair against all eight table cases, so a record with 13 pairs makes
  // 104 checks. Two pairs may share a key, as in KpWord, and each of their fields is then checked
  // independently.
  for (const auto& [key, member] : fields) {
    for (const auto& c : textCases()) {
      // A fresh record is parsed for every case, so a value left over from one case cannot leak
      // into the next.
      R r = make(with(key, c.json));
      // The pointer-to-member picks which field of the record to compare. Both the key and the
      // case label go into the failure message, so a mismatch shows where it happened, such as
      // "Name null".
      EXPECT_EQ(r.*member, c.expected) << key << " " << c.what;
    }
  }
}

// Values under a list key that give no entries, and one array mixing objects and others.
const std::vector<std::optional<Value>>& emptyLists() {
  // Every value here must yield no entries under a list key. They are: a missing key, JSON null, a
  // string that merely looks like an array (it is not parsed), a number, an empty object and an
  // empty array.
  static const std::vector<std::optional<Value>> v = {std::nullopt, Value(nullptr), Value("[]"), Value(3),
                                                      Value::object(), Value::array()};
  return v;
}
// Six elements, of which only the two objects should become entries. So lists built from it must
// have size 2. The second object's null Video also tests the null-to-empty rule inside nested
// entries.
const Value mixedList = Value::parse(R"([{"Video": "KPV0001"}, 5, "x", null, [1], {"Video": null}])");

}  // namespace

// The spell-word record: its text fields, then its video-question list, which keeps only the
// object elements.
TEST(KpTaskItemRecords, SpellWordTextFieldsAndExampleVideos) {
  checkTextFields<KpSpellWord>(KpSpellWord::initWithDictionary,
                               {{"Name", &KpSpellWord::name},
                                {"Type", &KpSpellWord::type},
                                {"Tag", &KpSpellWord::Tag},
                                {"Img", &KpSpellWord::imageURL},
                                {"Analysis", &KpSpellWord::analysis},
                                {"WordSpellReciteId", &KpSpellWord::wordSpellReciteId},
                                {"Description", &KpSpellWord::descriptionSPell},
                                {"TeachingTaskItemId", &KpSpellWord::teachingTaskItemId},
                                {"TeachingTaskId", &KpSpellWord::teachingTaskId},
                                {"ClassTextBookIdOrMyTextBookId", &KpSpellWord::ClassTextBookIdOrMyTextBookId},
                                {"Video", &KpSpellWord::video},
                                {"Audio", &KpSpellWord::audiourl},
                                {"FreiarbeitId", &KpSpellWord::freiarbeitId}});
  // Each value in emptyLists must leave VideoQuestionList empty; none of them may throw or create
  // a placeholder entry.
  for (const auto& v : emptyLists()) EXPECT_TRUE(KpSpellWord::initWithDictionary(with("VideoQuestionList", v)).VideoQuestionList.empty());
  auto s = KpSpellWord::initWithDictionary(with("VideoQuestionList", mixedList));
  // Of mixedList's six elements, the number, string, null and nested array are skipped, leaving
  // the two objects in their original order.
  ASSERT_EQ(s.VideoQuestionList.size(), 2u);
  EXPECT_EQ(s.VideoQuestionList[0].Video, "KPV0001");
  // The second object's Video is JSON null, so by the table's rule it becomes "", not an unset
  // field.
  EXPECT_EQ(s.VideoQuestionList[1].Video, "");
  // That same object has no Name key, so Name stays unset. This shows the nested entry applies
  // both halves of the rule.
  EXPECT_EQ(s.VideoQuestionList[1].Name, std::nullopt);
}

// The entry type used inside VideoQuestionList lists, checked on its own against the full table.
TEST(KpTaskItemRecords, VideoListFields) {
  checkTextFields<VideoList>(VideoList::initWithDictionary,
                             {{"KnowledgePointCategoryVideoQuestionId", &VideoList::KnowledgePointCategoryVideoQuestionId},
                              {"QuestionId", &VideoList::QuestionId},
                              {"Name", &VideoList::Name},
                              {"Video", &VideoList::Video}});
}

// KpWord maps one key to two fields twice: PartOfSpeechName fills both ciXing and
// partOfSpeechName, and Video fills both videoUrl and video.
TEST(KpTaskItemRecords, WordFieldsSharedKeysAndRawSyllables) {
  checkTextFields<KpWord>(KpWord::initWithDictionary,
                          {{"Name", &KpWord::name},
                           {"PhoneticSymbol", &KpWord::yinBiao},
                           {"Syllable", &KpWord::yinJie},
                           {"PartOfSpeechName", &KpWord::ciXing},
                           {"PartOfSpeechName", &KpWord::partOfSpeechName},
                           {"Audio", &KpWord::audioUrl},
                           {"Video", &KpWord::videoUrl},
                           {"Video", &KpWord::video},
                           {"Analysis", &KpWord::analysis},
                           {"TeachingTaskId", &KpWord::teachingTaskId},
                           {"TeachingTaskItemId", &KpWord::teachingTaskItemId},
                           {"VideoType", &KpWord::videoType},
                           {"ClassTextBookIdOrMyTextBookId", &KpWord::ClassTextBookIdOrMyTextBookId},
                           {"FreiarbeitId", &KpWord::freiarbeitId}});
  for (const auto& v : emptyLists()) {
    auto w = KpWord::initWithDictionary(with("VocabularySyllableList", v));
    // VocabularySyllableList is stored as a raw Value rather than parsed into entries. Any JSON
    // array is kept, even an empty one. Every non-array value, including the string "[]" and an
    // empty object, leaves it unset.
    if (v && v->is_array()) {
      EXPECT_EQ(w.VocabularySyllableList, Value::array());  // an empty array stays an array
    } else {
      EXPECT_EQ(w.VocabularySyllableList, std::nullopt) << (v ? v->dump() : "missing");
    }
  }
  // Kept as it came, elements of any kind included.
  EXPECT_EQ(KpWord::initWithDictionary(with("VocabularySyllableList", mixedList)).VocabularySyllableList, mixedList);
}

// The sentence record, its example entries, and the two example fields that follow their own
// rules.
TEST(KpTaskItemRecords, SentenceAndExamplesWithIsDefaultAndIsShow) {
  checkTextFields<KpSentence>(KpSentence::initWithDictionary,
                              {{"SentenceId", &KpSentence::sentenceID},
                               {"SentencePatternId", &KpSentence::sengtencePatternID},
                               {"Name", &KpSentence::name},
                               {"Structure", &KpSentence::structure},
                               {"SentenceBefore", &KpSentence::sentenceBefore},
                               {"SentenceBlank", &KpSentence::sentenceBlank},
                               {"SentenceAfter", &KpSentence::sentenceAfter},
                               {"Translate", &KpSentence::translate},
                               {"Tag", &KpSentence::Tag},
                               {"Description", &KpSentence::descriptionsen},
                               {"TeachingTaskItemId", &KpSentence::teachingTaskItemId},
                               {"TeachingTaskId", &KpSentence::teachingTaskId},
                               {"ClassTextBookIdOrMyTextBookId", &KpSentence::ClassTextBookIdOrMyTextBookId},
                               {"FreiarbeitId", &KpSentence::freiarbeitId}});
  // The example entries are built through initWithDictinary, the name as it appears in the
  // record's code.
  checkTextFields<KpSenteceList>(KpSenteceList::initWithDictinary,
                                 {{"Audio", &KpSenteceList::audioURL},
                                  {"Couplet", &KpSenteceList::couplet},
                                  {"CoupletAudio", &KpSenteceList::coupletAudioURL},
                                  {"SentenceId", &KpSenteceList::sentenceId},
                                  {"SentenceItemId", &KpSenteceList::sentenceItemId},
                                  {"Word", &KpSenteceList::word},
                                  {"Translate", &KpSenteceList::translate},
                                  {"WordTranslate", &KpSenteceList::WordTranslate}});
  // IsDefault is read as an integer rather than text. Missing, null and "" give 0. "1", 1 and true
  // give 1. "2x" gives 2, because only the leading digits are read. "abc" gives 0, since there are
  // no leading digits.
  const std::vector<std::pair<std::optional<Value>, std::int64_t>> isDefault = {
      {std::nullopt, 0}, {Value(nullptr), 0}, {Value(""), 0},   {Value("1"), 1},
      {Value(1), 1},     {Value(true), 1},    {Value("2x"), 2}, {Value("abc"), 0}};
  for (const auto& [v, expected] : isDefault) {
    auto e = KpSenteceList::initWithDictinary(with("IsDefault", v));
    EXPECT_EQ(e.isDefault, expected) << (v ? v->dump() : "missing");
    // isShow is never taken from the JSON; whatever IsDefault holds, a freshly parsed example has
    // it false.
    EXPECT_FALSE(e.isShow);
  }
  // The sentence list lives in sentenceArray under the key TeachingTaskSentenceItemList. Each
  // emptyLists value must leave it empty.
  for (const auto& v : emptyLists())
    EXPECT_TRUE(KpSentence::initWithDictionary(with("TeachingTaskSentenceItemList", v)).sentenceArray.empty());
  auto s = KpSentence::initWithDictionary(with("TeachingTaskSentenceItemList", mixedList));
  // Only the two object elements of mixedList become examples.
  EXPECT_EQ(s.sentenceArray.size(), 2u);
}

// The passage record nests two list levels: questions under QuestionList, and answers under each
// question's AnswerList.
TEST(KpTaskItemRecords, PassageQuestionsAnswersAndIsDiscourse) {
  checkTextFields<KpYuPian>(KpYuPian::initWithDIctionary,
                            {{"DiscourseId", &KpYuPian::discourseId},
                             {"Name", &KpYuPian::name},
                             {"Img", &KpYuPian::imageURL},
                             {"Audio", &KpYuPian::audio},
                             {"Video", &KpYuPian::video},
                             {"Content", &KpYuPian::content},
                             {"TeachingTaskId", &KpYuPian::teachingTaskId},
                             {"TeachingTaskItemId", &KpYuPian::teachingTaskItemId},
                             {"StudentExaminationId", &KpYuPian::studentExaminationId},
                             {"FreiarbeitId", &KpYuPian::freiarbeitId},
                             {"ClassTextBookIdOrMyTextBookId", &KpYuPian::ClassTextBookIdOrMyTextBookId}});
  checkTextFields<KpYuPianQuestionList>(
      KpYuPianQuestionList::initWithDictionary,
      {{"QuestionId", &KpYuPianQuestionList::questionId},
       {"QuestionStemId", &KpYuPianQuestionList::questionStemId},
       {"StudentExaminationQuestionId", &KpYuPianQuestionList::studentExaminationQuestionId},
       {"Type", &KpYuPianQuestionList::type},
       {"No", &KpYuPianQuestionList::No},
       {"Content", &KpYuPianQuestionList::content},
       {"Subject", &KpYuPianQuestionList::subject},
       {"Img", &KpYuPianQuestionList::imageUrl},
       {"Audio", &KpYuPianQuestionList::audio},
       {"Video", &KpYuPianQuestionList::video},
       {"IsDrag", &KpYuPianQuestionList::isDrag},
       {"Analysis", &KpYuPianQuestionList::analysis}});
  checkTextFields<KpYuPianQuestionAnswerList>(
      KpYuPianQuestionAnswerList::initWithDictionary,
      {{"QuestionAnswerId", &KpYuPianQuestionAnswerList::questionAnswerId},
       {"QuestionId", &KpYuPianQuestionAnswerList::questiondId},
       {"No", &KpYuPianQuestionAnswerList::No},
       {"Content", &KpYuPianQuestionAnswerList::content},
       {"IsCorrect", &KpYuPianQuestionAnswerList::isCorrect},
       {"Img", &KpYuPianQuestionAnswerList::imageUrl},
       {"Audio", &KpYuPianQuestionAnswerList::audio},
       {"Video", &KpYuPianQuestionAnswerList::video},
       {"Analysis", &KpYuPianQuestionAnswerList::analysis}});
  // IsDiscourse follows the same integer reading as IsDefault. Missing or null gives 0, the
  // number, string or boolean form of one gives 1, and non-numeric text gives 0.
  const std::vector<std::pair<std::optional<Value>, std::int64_t>> isDiscourse = {
      {std::nullopt, 0}, {Value(nullptr), 0}, {Value(1), 1}, {Value("1"), 1}, {Value(true), 1}, {Value("abc"), 0}};
  for (const auto& [v, expected] : isDiscourse)
    EXPECT_EQ(KpYuPian::initWithDIctionary(with("IsDiscourse", v)).isDiscourse, expected);
  // Both nesting levels treat the empty-list values alike, so a bad AnswerList empties one
  // question's answers without affecting the question list itself.
  for (const auto& v : emptyLists()) {
    EXPECT_TRUE(KpYuPian::initWithDIctionary(with("QuestionList", v)).questionListArray.empty());
    EXPECT_TRUE(KpYuPianQuestionList::initWithDictionary(with("AnswerList", v)).answerListArray.empty());
  }
  // One parse checks the nested walk. The first question's numeric No of 1 becomes the text "1",
  // and its two answers are kept in order. The second question's No is already text and stays "2",
  // and that question has no AnswerList at all.
  auto p = KpYuPian::initWithDIctionary(Value::parse(
      R"({"QuestionList": [{"No": 1, "AnswerList": [{"Content": "a"}, {"Content": "b", "IsCorrect": 1}]}, {"No": "2"}]})"));
  ASSERT_EQ(p.questionListArray.size(), 2u);
  EXPECT_EQ(p.questionListArray[0].No, "1");
  ASSERT_EQ(p.questionListArray[0].answerListArray.size(), 2u);
  // Only the second answer carries IsCorrect; its numeric 1 becomes "1" by the text-field rule.
  EXPECT_EQ(p.questionListArray[0].answerListArray[1].isCorrect, "1");
  EXPECT_EQ(p.questionListArray[1].No, "2");
}

// The knowledge-point record: text fields, a direct parse with sparse input, and its video list.
TEST(KpTaskItemRecords, KnowledgePointFields) {
  checkTextFields<KpKnowledge>(KpKnowledge::initWithDictionary,
                               {{"KnowledgePointCategoryId", &KpKnowledge::knowledgePointCategoryId},
                                {"Name", &KpKnowledge::name},
                                {"ParentId", &KpKnowledge::parentId},
                                {"TeachingTaskId", &KpKnowledge::teachingTaskId},
                                {"TeachingTaskItemId", &KpKnowledge::teachingTaskItemId},
                                {"TextBookUnitId", &KpKnowledge::textBookUnitId},
                                {"Video", &KpKnowledge::video},
                                {"Analysis", &KpKnowledge::analysis},
                                {"FreiarbeitId", &KpKnowledge::freiarbeitId},
                                {"ClassTextBookIdOrMyTextBookId", &KpKnowledge::ClassTextBookIdOrMyTextBookId}});
  // Parses a sparse object directly. Name is null, so it becomes "", and Video is "", so it stays
  // "". Analysis is absent and stays unset. With no VideoQuestionList key, videoList is empty.
  auto k = KpKnowledge::initWithDictionary(Value::parse(R"({"Name": null, "Video": ""})"));
  EXPECT_EQ(k.name, "");
  EXPECT_EQ(k.video, "");
  EXPECT_EQ(k.analysis, std::nullopt);
  EXPECT_TRUE(k.videoList.empty());
  // Here the video entries are stored in videoList, even though the JSON key is VideoQuestionList.
  for (const auto& v : emptyLists()) EXPECT_TRUE(KpKnowledge::initWithDictionary(with("VideoQuestionList", v)).videoList.empty());
  EXPECT_EQ(KpKnowledge::initWithDictionary(with("VideoQuestionList", mixedList)).videoList.size(), 2u);
}

// The writing record with its answer entries, and the other-item record, which has no list of its
// own.
TEST(KpTaskItemRecords, WritingAnswersAndOther) {
  checkTextFields<KpWriting>(KpWriting::initWithDictionary,
                             {{"WritingId", &KpWriting::writingID},
                              {"Name", &KpWriting::name},
                              {"Refer", &KpWriting::refer},
                              {"Img", &KpWriting::imageURL},
                              {"TrainingQuestion", &KpWriting::trainingQuestion},
                              {"Norm", &KpWriting::norm},
                              {"TeachingTaskId", &KpWriting::teachingTaskId},
                              {"TeachingTaskItemId", &KpWriting::teachingTaskItemId},
                              {"ClassTextBookIdOrMyTextBookId", &KpWriting::ClassTextBookIdOrMyTextBookId},
                              {"FreiarbeitId", &KpWriting::freiarbeitId}});
  checkTextFields<KpWriteAnswerList>(KpWriteAnswerList::initWithDictionary,
                                     {{"BlankIndex", &KpWriteAnswerList::blankindex},
                                      {"WritingAnswerId", &KpWriteAnswerList::anwserId},
                                      {"WritingId", &KpWriteAnswerList::writingId},
                                      {"No", &KpWriteAnswerList::No},
                                      {"Content", &KpWriteAnswerList::content},
                                      {"IsCorrect", &KpWriteAnswerList::isCorrect}});
  checkTextFields<KpOther>(KpOther::initWithDictionary,
                           {{"Keywords", &KpOther::keywords},
                            {"Name", &KpOther::name},
                            {"Img", &KpOther::imageURl},
                            {"Audio", &KpOther::audio},
                            {"Video", &KpOther::video},
                            {"Analysis", &KpOther::analysis},
                            {"TeachingTaskId", &KpOther::teachingTaskId},
                            {"TeachingTaskItemId", &KpOther::teachingTaskItemId},
                            {"ClassTextBookIdOrMyTextBookId", &KpOther::ClassTextBookIdOrMyTextBookId},
                            {"FreiarbeitId", &KpOther::freiarbeitId}});
  // Writing answers come from TeachingTaskWritingAnswerList and land in answerList; each
  // empty-list value gives none.
  for (const auto& v : emptyLists())
    EXPECT_TRUE(KpWriting::initWithDictionary(with("TeachingTaskWritingAnswerList", v)).answerList.empty());
  // As elsewhere, only the two object elements of mixedList become answers.
  EXPECT_EQ(KpWriting::initWithDictionary(with("TeachingTaskWritingAnswerList", mixedList)).answerList.size(), 2u);
}

// The drag chip refers to an answer that the writing record owns. The chip does not keep that
// answer alive once the record is gone.
TEST(KpTaskItemRecords, ChipReachesItsAnswerOnlyWhileTheRecordLives) {
  // The record is held in a unique_ptr, so the test can destroy it while the chip still exists.
  auto writing = std::make_unique<KpWriting>(KpWriting::initWithDictionary(
      Value::parse(R"({"TeachingTaskWritingAnswerList": [{"Content": "apple", "BlankIndex": 0}]})")));
  auto chip = DragButton::buttonWithType(UIButtonType::Custom);
  // answerList elements are used through ->, so the chip is given the record's own answer object
  // rather than a separate copy of its fields.
  chip->setAnswer(writing->answerList.at(0));
  ASSERT_TRUE(chip->answer());
  // A write through the chip shows up in the record, which proves both refer to the same answer
  // object.
  chip->answer()->isCorrect = "1";  // the page writes through the chip into the record
  EXPECT_EQ(writing->answerList[0]->isCorrect, "1");
  // Destroying the record destroys its answers. After that, the chip's answer reads as null rather
  // than pointing at freed memory.
  writing.reset();
  EXPECT_EQ(chip->answer(), nullptr);
}
