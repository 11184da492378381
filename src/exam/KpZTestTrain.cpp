#include "exam/KpZTestTrain.h"

namespace {

template <class R>
std::vector<R> listOf(const Value& dict, const char* key) {
  std::vector<R> out;
  const Value& list = valueFor(dict, key);
  if (!list.is_array()) return out;
  out.reserve(list.size());
  for (const auto& element : list) out.push_back(R::initWithDictionary(element));
  return out;
}

}  // namespace

std::string stringWithDictionary(const Value& dict, const char* key) {
  return recordText(dict, key).value_or(std::string());
}

KpZTestTrainQuestionAnwser KpZTestTrainQuestionAnwser::initWithDictionary(const Value& d) {
  KpZTestTrainQuestionAnwser a;
  a.questionAnswerId = stringWithDictionary(d, "QuestionAnswerId");
  a.analysis = stringWithDictionary(d, "Analysis");
  a.audio = stringWithDictionary(d, "Audio");
  a.blankIndex = stringWithDictionary(d, "BlankIndex");
  a.content = stringWithDictionary(d, "Content");
  a.imageUrl = stringWithDictionary(d, "Img");
  a.isCorrect = longLongValue(valueFor(d, "IsCorrect"));
  a.myAnswer = stringWithDictionary(d, "MyAnswer");
  a.No = longLongValue(valueFor(d, "No"));
  a.questionId = stringWithDictionary(d, "QuestionId");
  a.video = stringWithDictionary(d, "Video");
  return a;
}

KpZTestTrainQuestion KpZTestTrainQuestion::initWithDictionary(const Value& d) {
  KpZTestTrainQuestion q;
  q.correctAnswer = stringWithDictionary(d, "CorrectAnswer");
  q.isCorrect = longLongValue(valueFor(d, "IsCorrect"));
  q.isDrag = longLongValue(valueFor(d, "IsDrag"));
  q.Img = stringWithDictionary(d, "Img");
  q.isShow = longLongValue(valueFor(d, "IsShow"));
  q.myAnswer = stringWithDictionary(d, "MyAnswer");
  q.questionContent = stringWithDictionary(d, "QuestionContent");
  q.questionId = stringWithDictionary(d, "QuestionId");
  q.questionType = longLongValue(valueFor(d, "QuestionType"));
  q.state = longLongValue(valueFor(d, "State"));
  q.studentExaminationQuestionId = stringWithDictionary(d, "StudentExaminationQuestionId");
  q.analysis = stringWithDictionary(d, "Analysis");
  q.video = stringWithDictionary(d, "Video");
  q.audio = stringWithDictionary(d, "Audio");
  q.partOfSpeechName = stringWithDictionary(d, "PartOfSpeechName");
  q.translate = stringWithDictionary(d, "Translate");
  q.questionAnswerListArray = listOf<KpZTestTrainQuestionAnwser>(d, "apiQuestionAnswerList");
  q.answerList = listOf<KpZTestTrainQuestionAnwser>(d, "AnswerList");
  return q;
}

KpZTestTrainGroup KpZTestTrainGroup::initWithDictionary(const Value& d) {
  KpZTestTrainGroup g;
  g.audio = stringWithDictionary(d, "Audio");
  g.imageUrl = stringWithDictionary(d, "Img");
  g.questionStemContent = stringWithDictionary(d, "QuestionStemContent");
  g.questionStemId = stringWithDictionary(d, "QuestionStemId");
  g.questionStemType = longLongValue(valueFor(d, "QuestionStemType"));
  g.questionType = longLongValue(valueFor(d, "QuestionType"));
  g.video = stringWithDictionary(d, "Video");
  g.qusetionListArray = listOf<KpZTestTrainQuestion>(d, "apiQuestionList");
  return g;
}

KpZTestTrain KpZTestTrain::initWithDictionary(const Value& d) {
  KpZTestTrain t;
  t.errorDateTime = stringWithDictionary(d, "ErrorDateTime");
  t.knowledgePointCategoryId = stringWithDictionary(d, "KnowledgePointCategoryId");
  t.studentExaminationId = stringWithDictionary(d, "StudentExaminationId");
  t.studentId = stringWithDictionary(d, "StudentId");
  t.title = stringWithDictionary(d, "Title");
  t.totalQuestions = longLongValue(valueFor(d, "TotalQuestions"));
  t.type = longLongValue(valueFor(d, "Type"));
  t.questionGroupListArray = listOf<KpZTestTrainGroup>(d, "apiQuestionGroupList");
  return t;
}
