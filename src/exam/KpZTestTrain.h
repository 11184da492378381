#pragma once
// A test as the server hands it out, one tree of plain records: the test, its question groups
// (one page each), their questions and each question's options or blanks. Built from the `data`
// object of "/Examination/ET" and of the question-list reply; a key that is missing or null gives
// "", 0 or an empty list, a number given for a text reads as its decimal text, and nothing here
// sorts, filters or checks: the server's order is the order of pages, questions and options.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/Value.h"

// Text under the key: "" for missing and null, the decimal text of a number, the text itself.
std::string stringWithDictionary(const Value& dict, const char* key);

struct KpZTestTrainQuestionAnwser {
  std::string questionAnswerId;
  std::string analysis;
  std::string audio;
  std::string blankIndex;  // 0-based blank of a drag option, as text
  std::string content;     // option text; for a fill-in blank the accepted answers joined by "^"
  std::string imageUrl;
  long long isCorrect = 0;
  std::string myAnswer;
  long long No = 0;
  std::string questionId;
  std::string video;

  static KpZTestTrainQuestionAnwser initWithDictionary(const Value& dict);
};

struct KpZTestTrainQuestion {
  std::string correctAnswer;
  long long isCorrect = 0;
  long long isDrag = 0;
  std::string Img;
  long long isShow = 0;
  std::string myAnswer;
  std::string questionContent;
  std::string questionId;
  long long questionType = 0;  // 1 choice, 3 fill-in, 11/15 the same in a reading group, 9 dictation
  long long state = 0;
  std::string studentExaminationQuestionId;
  std::string analysis;
  std::string video;
  std::string audio;
  std::string partOfSpeechName;
  std::string translate;
  std::vector<KpZTestTrainQuestionAnwser> questionAnswerListArray;
  std::vector<KpZTestTrainQuestionAnwser> answerList;

  static KpZTestTrainQuestion initWithDictionary(const Value& dict);
};

struct KpZTestTrainGroup {
  std::string audio;
  std::string imageUrl;
  std::string questionStemContent;
  std::string questionStemId;
  long long questionStemType = 0;  // 5 listening, 7 reading, 13 cloze, 17 grammar, 19 task, 21 seven-from-five
  long long questionType = 0;      // 20: shown without its stem
  std::string video;
  std::vector<KpZTestTrainQuestion> qusetionListArray;

  static KpZTestTrainGroup initWithDictionary(const Value& dict);
};

// A test read from the text of its reply keeps each group's text until the group is asked for:
// a paper of many groups costs, when it opens, what its first pages cost.
struct KpZGroupTexts {
  std::shared_ptr<const std::string> text;
  std::vector<std::pair<std::size_t, std::size_t>> spans;  // each group's [begin, end) in `text`
  std::vector<bool> read;
};

struct KpZTestTrain {
  std::string errorDateTime;
  std::string knowledgePointCategoryId;
  std::string studentExaminationId;
  std::string studentId;
  std::string title;
  long long totalQuestions = 0;  // lowered by the training screen as questions are answered
  long long type = 0;
  std::vector<KpZTestTrainGroup> questionGroupListArray;

  static KpZTestTrain initWithDictionary(const Value& dict);

  // The reply's text read as far as opening needs: the reply with its test's group list left
  // empty (`reply`), and the test with every group in its place, each read from its text when
  // `group` first asks for it. Nothing when the text is no JSON object.
  struct FromText;
  static std::optional<FromText> initWithReplyText(std::string text);

  // The group of page `i`, read now if it was not yet (`i` within the list).
  const KpZTestTrainGroup& group(std::size_t i);
  // Whether group `i` has been read.
  bool groupRead(std::size_t i) const;
  // Reads every group not read yet.
  void readAllGroups();

 private:
  KpZGroupTexts unread_;
};

struct KpZTestTrain::FromText {
  Value reply;                               // without the test's groups when they wait unread
  KpZTestTrain test;
  std::shared_ptr<const std::string> text;  // the reply's whole text
};
