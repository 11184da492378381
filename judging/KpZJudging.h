#pragma once
// The rules by which a test's answers are judged and written down, as pure functions: a library
// of its own that the app (for the pupil's feedback) and the demo server (to score what was
// stored) both link. Nothing here touches a view; the marker rectangle takes the text measuring
// as a function so that the app measures with its labels' font and a test with any metric.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace KpZJudging {

// ---- Fill-in blanks.
// Strips white space and line breaks (ASCII and Unicode, U+3000 included) from both ends.
std::string trimmed(const std::string& text);
// The text of the correct-answer label: the blank's accepted answers with "^" shown as ",".
std::string acceptedAnswerText(const std::string& content);
// Right when every piece of the typed text (trimmed, split at "^") equals one of the accepted
// answers (the label text trimmed, split at ","): exact and case-sensitive; pieces are not
// trimmed one by one.
bool isFillInRight(const std::string& acceptedLabelText, const std::string& typed);
// A read-only page marks a stored answer by the rule that scored it: as `isFillInRight` against
// the blank's accepted answers.
bool isStoredBlankRight(const std::string& myAnswer, const std::string& content);

// ---- Dictation words.
// Right when the typed text, without blanks and line breaks at its ends (as `trimmed`), is the
// accepted word: exact and case-sensitive. The page's own verdict and the server's score both
// judge by it.
bool isDictationWordRight(const std::string& content, const std::string& typed);

// ---- What is posted as "questionSubmitAnswerStr".
std::string choiceAnswer(const std::string& answerId);
std::string fillInAnswer(const std::string& answerId, const std::string& typed);  // "id|" + trimmed text
std::string dragAnswer(const std::string& answerId);                             // one blank: "id|"
std::string dragAnswer(const std::string& answerId, long long blank);            // "id|" + 0-based blank
// The stored form split at its first "|": (answer id, rest); no "|" gives an empty rest.
std::pair<std::string, std::string> splitAnswer(const std::string& stored);

// ---- Blank markers "⑴" … "⒇".
// 1…20 give their marker, 0 the empty text, anything else none.
std::optional<std::string> marker(long long n);
bool hasMarker(const std::string& text, long long n);
// The text with the first occurrence of marker n replaced.
std::string fillMarker(const std::string& text, long long n, const std::string& content);

// ---- Choice option tags: 10010 + 10 × question + option.
constexpr int kOptionTagBase = 10010;
int optionTag(int question, int option);
struct OptionTag {
  int question = 0;
  int option = 0;
};
// None when the tag names no option of the group (`optionsPerQuestion[q]` options in question q).
std::optional<OptionTag> decodeOptionTag(int tag, const std::vector<std::size_t>& optionsPerQuestion);

// ---- Geometry of dragging a chip onto a marker.
struct Box {
  double x = 0, y = 0, width = 0, height = 0;
};
// The drop test: the rectangle widened by its own width on both sides, not in height; strict.
bool checkPointIsInRect(double px, double py, const Box& rect);
// Size of `text` laid out within (maxWidth, maxHeight); `byCharacter` wraps at any character.
using Measure = std::function<Box(const std::string& text, double maxWidth, double maxHeight, bool byCharacter)>;
// The text's lines between the breaks a label starts a new line at: "\n", "\r\n", a lone "\r",
// and the Unicode line and paragraph separators.
std::vector<std::string> lines(const std::string& text);
// Where marker n sits in a label with frame `label`: on the last line of the text before it (lines
// end at "\n", "\r\n", "\r", U+2028 and U+2029, as the label breaks them).
// None when the text holds no such marker.
std::optional<Box> markerRect(const std::string& text, long long n, const Box& label, const Measure& measure);

// What a dropped chip does.
struct DragDrop {
  enum class Kind { Ignored, BadIndex, Placed };
  Kind kind = Kind::Ignored;
  bool right = false;   // placed on its own blank (or the right option of a one-blank question)
  long long markerNumber = 0;  // the marker replaced (1…20)
  std::string answer;   // what is posted
};
// `hits(n)` says whether the drop point hits marker n's rectangle (false when the marker is gone).
// Question type 1: one blank "⑴"; type 3: numbered blanks, the option's own first, then the
// others in order up to min(options, 20); any other type ignores the drop.
DragDrop judgeDrop(long long questionType, const std::string& answerId, const std::string& blankIndex,
                   long long isCorrect, std::size_t optionCount, const std::string& labelText,
                   const std::function<bool(long long n)>& hits);

}  // namespace KpZJudging
