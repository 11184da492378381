// The dictation result screen built from records as the dictation page fetches them: the score's
// form, the stacking of the answer-result views by their measured analysis texts, the marks and
// the colours of the analysis text.
#include <gtest/gtest.h>

#include "UikitTest.h"
#include "study/modules/KpDictateResultController.h"
#include "questions/resultView.h"
#include "uikit/TextLayout.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScrollView.h"

namespace {

KpZTestTrainQuestion word(const std::string& content, const std::string& myAnswer, const std::string& analysis) {
  return KpZTestTrainQuestion::initWithDictionary(
      Value{{"PartOfSpeechName", "n."},
            {"Translate", "苹果"},
            {"Analysis", analysis},
            {"apiQuestionAnswerList", Value::array({Value{{"Content", content}, {"MyAnswer", myAnswer}}})}});
}

std::vector<std::shared_ptr<resultView>> answerViews(const KpDictateResultController& vc) {
  std::vector<std::shared_ptr<resultView>> out;
  for (const auto& v : vc.showResult.lock()->subviews()) {
    if (auto r = std::dynamic_pointer_cast<resultView>(v)) out.push_back(r);
  }
  return out;
}

std::string markOf(const resultView& v) { return v.judge.lock()->image() ? v.judge.lock()->image()->name() : ""; }

class DictateResultTest : public UikitTest {};

// Each case pairs a score form with its text: a double is rounded to one place (86.66 gives 86.7),
// a whole number gains ".0", a null score reads as 0.0 and a numeric string is shown as its
// number.
TEST_F(DictateResultTest, ScoreShowsOneDecimal) {
  const std::pair<Value, std::string> cases[] = {
      {86.66, "86.7"}, {100, "100.0"}, {nullptr, "0.0"}, {"72.5", "72.5"}};
  for (const auto& [score, shown] : cases) {
    auto vc = KpDictateResultController::initWithResult(KpZResult::initWithDictionary(Value{{"Score", score}}), {});
    EXPECT_EQ(vc->scoreLabel()->text(), shown) << score.dump();
    // The label's place depends only on the view's width, never on the score.
    EXPECT_DOUBLE_EQ(vc->scoreLabel()->center().y, 130);
    EXPECT_DOUBLE_EQ(vc->scoreLabel()->center().x, vc->view()->width() / 2);
  }
}

TEST_F(DictateResultTest, NoQuestionsLeaveAnEmptyScrollArea) {
  auto vc = KpDictateResultController::initWithResult(KpZResult{}, {});
  EXPECT_TRUE(answerViews(*vc).empty());
  // With no views the content height is only the padding: 10 above where the first view would
  // start plus 30 below, giving 40, the same sum checked at the end of the stacking test.
  EXPECT_DOUBLE_EQ(vc->showResult.lock()->contentSize().height, 40);
  EXPECT_EQ(vc->title(), "听写");
}

// Each view's analysis label, frame image and height follow the height its text needs, and the
// views stack from 10 without gaps.
TEST_F(DictateResultTest, ViewsStackByTheirMeasuredAnalysis) {
  // Long enough to wrap over several lines at the label's width; doubling it for the third word
  // makes the three measured heights differ.
  const std::string longAnalysis(
      "apple 是可数名词，复数形式是 apples。以元音音素开头，所以前面用 an 而不是 a，例如 an apple。"
      "它也常出现在短语 an apple a day 里，意思是每天一个苹果。");
  std::vector<KpZTestTrainQuestion> words = {word("apple", "apple", "短"), word("pear", "pear", longAnalysis),
                                             word("egg", "egg", longAnalysis + longAnalysis)};
  auto vc = KpDictateResultController::initWithResult(KpZResult{}, words);
  auto views = answerViews(*vc);
  ASSERT_EQ(views.size(), 3u);
  double y = 10;
  for (std::size_t i = 0; i < views.size(); ++i) {
    const auto& v = *views[i];
    auto analysis = v.analysis.lock();
    auto kuang = v.kuang.lock();
    // Measures the label's own attributed text at its width under a 1000-point ceiling, so the
    // expected heights come from the same layout the view is checked against.
    TextLayoutOptions options;
    options.width = analysis->width();
    options.height = 1000;
    const double h = TextLayout::measure(*analysis->attributedText(), options).height;
    EXPECT_NEAR(analysis->height(), h + 20, 0.5) << i;
    // The frame image never falls below 70: a one-line text measuring 20 gives max(55, 70) = 70,
    // so only an analysis taller than 35 grows it.
    EXPECT_NEAR(kuang->height(), std::max(h + 35, 70.0), 0.5) << i;
    EXPECT_DOUBLE_EQ(kuang->y(), 43) << i;
    EXPECT_DOUBLE_EQ(v.height(), kuang->y() + kuang->height() + 20) << i;
    EXPECT_DOUBLE_EQ(v.y(), y) << i;
    EXPECT_EQ(v.num.lock()->text(), std::to_string(i + 1) + ".");
    // The next view must start exactly where this one ends; any gap or overlap shifts every later
    // view's expected y.
    y += v.height();
  }
  EXPECT_GT(views[2]->kuang.lock()->height(), views[1]->kuang.lock()->height());
  EXPECT_GT(views[1]->kuang.lock()->height(), 70);
  // The 30 below the last view is the same bottom padding that gives 40 when no views exist.
  EXPECT_DOUBLE_EQ(vc->showResult.lock()->contentSize().height, y + 30);
}

// The mark follows the rule that scores the word: the typed word without blanks at its ends,
// exact and case-sensitive.
TEST_F(DictateResultTest, MarkFollowsTheRuleThatScoresTheWord) {
  struct Case {
    Value answers;
    std::string shown;
    std::string mark;
  };
  // Blanks at a word's ends are ignored when marking but shown as typed; a blank inside the word,
  // a case change, an empty answer or no answer entry all mark the word wrong.
  const Case cases[] = {
      {Value::array({Value{{"Content", "apple"}, {"MyAnswer", "apple"}}}), "apple", "dui"},
      {Value::array({Value{{"Content", "apple"}, {"MyAnswer", "Apple"}}}), "Apple", "error"},
      {Value::array({Value{{"Content", "apple"}, {"MyAnswer", " apple"}}}), " apple", "dui"},
      {Value::array({Value{{"Content", "yellow"}, {"MyAnswer", " yellow "}}}), " yellow ", "dui"},
      {Value::array({Value{{"Content", "yellow"}, {"MyAnswer", "yel low"}}}), "yel low", "error"},
      {Value::array({Value{{"Content", "apple"}, {"MyAnswer", ""}}}), "", "error"},
      {Value::array(), "", "error"},  // no answer entry: nothing to compare
      {nullptr, "", "error"},
  };
  for (const auto& c : cases) {
    // Only the answer list is given, so the view must cope with no translation, part of speech or
    // analysis.
    auto q = KpZTestTrainQuestion::initWithDictionary(Value{{"apiQuestionAnswerList", c.answers}});
    auto vc = KpDictateResultController::initWithResult(KpZResult{}, {q});
    auto views = answerViews(*vc);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0]->myanswer.lock()->text(), c.shown) << c.answers.dump();
    EXPECT_EQ(markOf(*views[0]), c.mark) << c.answers.dump();
  }
}

// Caption and "解析:" black, everything else red; empty parts leave their separators.
TEST_F(DictateResultTest, AnalysisTextColours) {
  auto q = KpZTestTrainQuestion::initWithDictionary(
      Value{{"Translate", "梨"}, {"Analysis", "注意 ea 的读音"},
            {"apiQuestionAnswerList", Value::array({Value{{"Content", "pear"}, {"MyAnswer", "pear"}}})}});
  auto vc = KpDictateResultController::initWithResult(KpZResult{}, {q});
  auto text = answerViews(*vc)[0]->analysis.lock()->attributedText();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->string(), "正确答案: pear|;梨\n解析:注意 ea 的读音");
  std::string black;
  // Indexes run over UTF-16 units, as length and attributesAtIndex count them, so each black unit
  // is appended in order and the captions must come out joined with nothing between.
  for (std::size_t i = 0; i < text->length(); ++i) {
    auto a = text->attributesAtIndex(i);
    ASSERT_TRUE(a.foregroundColor);
    ASSERT_TRUE(a.font);
    // Every unit, black or red, must carry a 15-point font.
    EXPECT_DOUBLE_EQ(a.font->pointSize(), 15);
    if (a.foregroundColor->isEqual(*UIColor::blackColor())) black += utf16Substring(text->string(), i, 1);
    else EXPECT_TRUE(a.foregroundColor->isEqual(*UIColor::redColor())) << i;
  }
  EXPECT_EQ(black, "正确答案: 解析:");
}

}  // namespace
