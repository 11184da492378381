#include "exam/KpZTestTrain.h"

#include <cstring>

#include "foundation/JSONDepth.h"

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

// A walk over JSON text that finds where values begin and end without building them.
class JSONSpans {
 public:
  explicit JSONSpans(std::string_view text) : t_(text) {}

  std::size_t skipBlanks(std::size_t i) const {
    while (i < t_.size() && (t_[i] == ' ' || t_[i] == '\t' || t_[i] == '\n' || t_[i] == '\r')) ++i;
    return i;
  }
  // The end of the string whose quote is at `i`, or npos: the next quote that an even number of
  // backslashes (none included) stands before.
  std::size_t stringEnd(std::size_t i) const {
    const char* base = t_.data();
    for (std::size_t from = i + 1; from < t_.size();) {
      const void* quote = std::memchr(base + from, '"', t_.size() - from);
      if (!quote) break;
      const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(quote) - base);
      std::size_t slashes = 0;
      while (at - slashes > i + 1 && base[at - slashes - 1] == '\\') ++slashes;
      if (slashes % 2 == 0) return at + 1;
      from = at + 1;
    }
    return std::string_view::npos;
  }
  // The end of the value that starts at `i`, or npos when the text breaks off or nests too deep.
  std::size_t valueEnd(std::size_t i) const {
    if (i >= t_.size()) return std::string_view::npos;
    if (t_[i] == '"') return stringEnd(i);
    if (t_[i] != '{' && t_[i] != '[') {
      while (i < t_.size() && t_[i] != ',' && t_[i] != '}' && t_[i] != ']' && t_[i] != ' ' && t_[i] != '\n' &&
             t_[i] != '\r' && t_[i] != '\t') {
        ++i;
      }
      return i;
    }
    int depth = 0;
    for (; i < t_.size(); ++i) {
      const char c = t_[i];
      if (c == '"') {
        i = stringEnd(i);
        if (i == std::string_view::npos) return i;
        --i;
      } else if (c == '{' || c == '[') {
        if (++depth > kMaxJSONDepth) return std::string_view::npos;
      } else if (c == '}' || c == ']') {
        if (--depth == 0) return i + 1;
      }
    }
    return std::string_view::npos;
  }
  // The value under `key` of the object at `i` (its first occurrence), or npos.
  std::size_t member(std::size_t i, std::string_view key) const {
    i = skipBlanks(i);
    if (i >= t_.size() || t_[i] != '{') return std::string_view::npos;
    i = skipBlanks(i + 1);
    while (i < t_.size() && t_[i] == '"') {
      const std::size_t keyEnd = stringEnd(i);
      if (keyEnd == std::string_view::npos) return keyEnd;
      const bool match = t_.substr(i + 1, keyEnd - i - 2) == key;
      i = skipBlanks(keyEnd);
      if (i >= t_.size() || t_[i] != ':') return std::string_view::npos;
      i = skipBlanks(i + 1);
      if (match) return i;
      i = valueEnd(i);
      if (i == std::string_view::npos) return i;
      i = skipBlanks(i);
      if (i >= t_.size() || t_[i] != ',') return std::string_view::npos;
      i = skipBlanks(i + 1);
    }
    return std::string_view::npos;
  }
  // The elements of the array at `i`, or nothing.
  std::optional<std::vector<std::pair<std::size_t, std::size_t>>> elements(std::size_t i) const {
    if (i >= t_.size() || t_[i] != '[') return std::nullopt;
    std::vector<std::pair<std::size_t, std::size_t>> out;
    i = skipBlanks(i + 1);
    if (i < t_.size() && t_[i] == ']') return out;
    while (i < t_.size()) {
      const std::size_t end = valueEnd(i);
      if (end == std::string_view::npos) return std::nullopt;
      out.emplace_back(i, end);
      i = skipBlanks(end);
      if (i < t_.size() && t_[i] == ']') return out;
      if (i >= t_.size() || t_[i] != ',') return std::nullopt;
      i = skipBlanks(i + 1);
    }
    return std::nullopt;
  }

 private:
  std::string_view t_;
};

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

std::optional<KpZTestTrain::FromText> KpZTestTrain::initWithReplyText(std::string text) {
  auto shared = std::make_shared<const std::string>(std::move(text));
  const std::string_view all(*shared);
  const JSONSpans json(all);
  const std::size_t data = json.member(0, "data");
  const std::size_t list = data == std::string_view::npos ? data : json.member(data, "apiQuestionGroupList");
  auto groups = list == std::string_view::npos ? std::nullopt : json.elements(list);
  if (!groups || groups->empty()) {
    // Nothing to leave for later: the reply is read whole.
    auto reply = parseJSON(all);
    if (!reply || !reply->is_object()) return std::nullopt;
    FromText out{std::move(*reply), {}, shared};
    out.test = initWithDictionary(valueFor(out.reply, "data"));
    return out;
  }
  // The reply without its groups' text: "[...]" read as "[]".
  const std::size_t listEnd = groups->back().second;
  const std::size_t close = all.find(']', listEnd);
  std::string rest;
  rest.reserve(list + 1 + all.size() - close);
  rest.append(all.substr(0, list + 1));
  rest.append(all.substr(close));
  auto reply = parseJSON(rest);
  if (!reply || !reply->is_object()) return std::nullopt;
  FromText out{std::move(*reply), {}, shared};
  out.test = initWithDictionary(valueFor(out.reply, "data"));
  out.test.questionGroupListArray.resize(groups->size());
  out.test.unread_.text = shared;
  out.test.unread_.spans = std::move(*groups);
  out.test.unread_.read.assign(out.test.unread_.spans.size(), false);
  return out;
}

bool KpZTestTrain::groupRead(std::size_t i) const { return i >= unread_.read.size() || unread_.read[i]; }

const KpZTestTrainGroup& KpZTestTrain::group(std::size_t i) {
  if (!groupRead(i)) {
    unread_.read[i] = true;
    const auto [begin, end] = unread_.spans[i];
    // A group whose text is no JSON reads as a group without fields, as a null would.
    const auto value = parseJSON(std::string_view(*unread_.text).substr(begin, end - begin));
    questionGroupListArray[i] = KpZTestTrainGroup::initWithDictionary(value ? *value : Value());
  }
  return questionGroupListArray[i];
}

void KpZTestTrain::readAllGroups() {
  for (std::size_t i = 0; i < unread_.read.size(); ++i) group(i);
}
