#include "exam/KpZTestTrain.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The elements of one array, found byte by byte from just after its "[": strings, escapes and
// nesting followed, an element ending at a comma or the closing bracket of the array's level.
struct Walk {
  std::string_view t;
  std::vector<std::pair<std::size_t, std::size_t>> out;
  std::size_t begin;  // where the element being walked begins
  int depth = 0;      // inside the element
  bool inString = false, escaped = false, done = false, failed = false;

  void step(std::size_t k) {
    const char c = t[k];
    if (escaped) {
      escaped = false;
    } else if (inString) {
      if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else {
      structure(k);
    }
  }
  // A bracket or comma outside strings.
  void structure(std::size_t k) {
    const char c = t[k];
    if (c == '{' || c == '[') {
      if (++depth > kMaxJSONDepth) fail();
    } else if (c == '}' || c == ']') {
      if (depth-- > 0) return;
      if (c == ']') return end(k, true);
      fail();
    } else if (c == ',' && depth == 0) {
      end(k, false);
    }
  }
  void end(std::size_t k, bool last) {
    std::size_t from = begin, to = k;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (from < to && blank(t[from])) ++from;
    while (to > from && blank(t[to - 1])) --to;
    if (from == to) {
      // "[]" is an empty array; an empty element ("[1,]") is no JSON.
      if (last && out.empty()) return finish();
      return fail();
    }
    out.emplace_back(from, to);
    begin = k + 1;
    depth = 0;
    if (last) finish();
  }
  void finish() { done = true; }
  void fail() { done = failed = true; }
};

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
  // The elements of the array at `i`, or nothing when it is not one or breaks off. Sixteen bytes
  // at a time where the platform allows: most of a reply is the inside of strings, and a block
  // without quotes, brackets, commas or backslashes is passed over whole.
  std::optional<std::vector<std::pair<std::size_t, std::size_t>>> elements(std::size_t i) const {
    if (i >= t_.size() || t_[i] != '[') return std::nullopt;
    Walk walk{t_, {}, i + 1};
    std::size_t at = i + 1;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), slash = _mm_set1_epi8('\\'), comma = _mm_set1_epi8(',');
    const __m128i open1 = _mm_set1_epi8('{'), open2 = _mm_set1_epi8('['), close1 = _mm_set1_epi8('}'),
                  close2 = _mm_set1_epi8(']');
    for (; at + 16 <= t_.size() && !walk.done; at += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t_.data() + at));
      const auto mask = [&](__m128i c) { return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, c))); };
      if (walk.escaped || mask(slash) != 0) {
        for (std::size_t k = at; k < at + 16 && !walk.done; ++k) walk.step(k);
        continue;
      }
      const unsigned quotes = mask(quote);
      unsigned structure = mask(comma) | mask(open1) | mask(open2) | mask(close1) | mask(close2);
      if (quotes == 0 && (walk.inString || structure == 0)) continue;
      // Bit k is set for the bytes from an opening quote up to (not with) its closing one.
      unsigned inside = quotes;
      inside ^= inside << 1;
      inside ^= inside << 2;
      inside ^= inside << 4;
      inside ^= inside << 8;
      if (walk.inString) inside = ~inside;
      walk.inString = (inside >> 15) & 1;
      structure &= ~inside & 0xffffu;
      while (structure != 0 && !walk.done) {
        walk.structure(at + static_cast<std::size_t>(__builtin_ctz(structure)));
        structure &= structure - 1;
      }
    }
#endif
    for (; at < t_.size() && !walk.done; ++at) walk.step(at);
    if (!walk.done || walk.failed) return std::nullopt;
    return std::move(walk.out);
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
