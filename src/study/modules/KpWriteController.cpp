/*
 * Builds the writing page in one scroll view: the requirement box, the reference box, and the
 * training box holding the question text and a grid of answer chips. It also runs the drag that
 * fills a chip's text into a blank of the question. A drag moves only a marker view. On release,
 * drop finds which blank marker of the question text lies under the marker, rebuilding that
 * blank's rectangle from the label's word-wrapped layout in getAnswerWithNumber. A chip dropped on
 * its own blank becomes selected and one dropped on another blank is disabled; either way the
 * blank's marker in the text is replaced by the chip's text. The helpers at the top walk UTF-8
 * text to find where the wrapped label starts each line.
 */
#include "study/modules/KpWriteController.h"

#include <cmath>

#include "classify/UILabel_stringFrame.h"
#include "classify/UIViewController_BackgroundImage.h"
#include "quartz/CALayer.h"
#include "study/DragButton.h"
#include "KpZJudging.h"
#include "uikit/TextLayout.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIPanGestureRecognizer.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "classify/KpLayout.h"
#include "unicode/Utf8.h"

namespace {

using KpLayout::bottom;

using KpLayout::label;

std::shared_ptr<UIImageView> image(CGRect frame, const char* name) {
  auto v = UIImageView::create(frame);
  v->setImage(UIImage::imageNamed(name));
  return v;
}

// The size of `text` in the font laid out in a box, wrapping by characters or by words.
CGSize layoutSize(const std::string& text, const std::shared_ptr<UIFont>& font, CGSize box, bool byCharacter) {
  NSTextAttributes attributes;
  attributes.font = font;
  auto style = std::make_shared<NSParagraphStyle>();
  // Character wrapping is used when measuring a marker alone, word wrapping when measuring the
  // question text, which is how the label itself wraps.
  style->lineBreakMode = byCharacter ? NSLineBreakMode::ByCharWrapping : NSLineBreakMode::ByWordWrapping;
  attributes.paragraphStyle = style;
  return boundingRectWithSize(text, box, NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading,
                              attributes)
      .size;
}

std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
  // An empty pattern would match at the same place forever, so the text comes back unchanged.
  if (what.empty()) return text;
  // The search resumes after the inserted text, so a replacement that contains the pattern is not
  // rescanned: replacing "_" with "__" in "a_b_" gives "a__b__".
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

// ---- Where the label, wrapping at words, starts its lines.

int byWordLineCount(const std::string& text, const std::shared_ptr<UIFont>& font, double width) {
  // Counts the lines the text takes at the given width with word wrapping; getAnswerWithNumber
  // compares two such counts to see whether a word was pushed onto a new line.
  TextLayoutOptions options;
  options.width = width;
  options.font = font;
  options.lineBreakMode = NSLineBreakMode::ByWordWrapping;
  return TextLayout::lineCount(NSAttributedString(text), options);
}

// UTF-8 bytes of the form 10xxxxxx continue a character and never start one.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The code point starting at byte `at` (U+FFFD where no character starts).
char32_t codePointAt(const std::string& text, std::size_t at) { return Utf8::decode(text, at).codePoint; }

std::size_t previousBreak(const std::string& text, std::size_t at) {
  // Steps back to the first byte of the character before at; for "a中" (1 + 3 bytes) and at = 4 it
  // returns 1, and at 0 it stays at 0.
  if (at == 0) return 0;
  do {
    --at;
  } while (at > 0 && isContinuationByte(text[at]));
  return at;
}

// Includes the ideographic space U+3000, which isIdeographic leaves out, so that it separates
// words rather than forming one; isIdeographic counts every code point from U+2E80 up, not only
// CJK ideographs.
bool isSpaceOrBreak(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029 || c == 0x3000; }

// Chinese and Japanese text may break between any two of its characters.
bool isIdeographic(char32_t c) { return c >= 0x2E80 && c != 0x3000; }

// The text before `at` ends with a line break (the middle of "\r\n" is none).
bool isLineBreakBefore(const std::string& text, std::size_t at) {
  // At the start or past the end there is nothing before; a "\r" counts only when no "\n" follows
  // it, so "\r\n" breaks once, after the "\n".
  if (at == 0 || at > text.size()) return false;
  const char32_t before = codePointAt(text, previousBreak(text, at));
  if (before == '\r') return at >= text.size() || text[at] != '\n';
  return before == '\n' || before == 0x2028 || before == 0x2029;
}

bool startsWord(const std::string& text, std::size_t at) {
  // A space never starts a word; any other character does when it follows a space or an ideograph
  // or is an ideograph itself. In "ab cd", byte 3 starts a word and byte 4 does not.
  if (at == 0) return true;
  if (at >= text.size()) return false;
  const char32_t here = codePointAt(text, at);
  const char32_t before = codePointAt(text, previousBreak(text, at));
  if (isSpaceOrBreak(here)) return false;
  return isSpaceOrBreak(before) || isIdeographic(before) || isIdeographic(here);
}

// The word starting at `at`: up to the next space, or one ideograph.
std::string wordAt(const std::string& text, std::size_t at) {
  // In "ab中c" the word at 0 is "ab" and the word at 2 is "中"; the ideograph check after the step
  // ends a word that began with one.
  std::size_t end = at;
  while (end < text.size()) {
    const char32_t c = codePointAt(text, end);
    if (end > at && (isSpaceOrBreak(c) || isIdeographic(c))) break;
    do {
      ++end;
    } while (end < text.size() && isContinuationByte(text[end]));
    if (isIdeographic(c)) break;
  }
  return text.substr(at, end - at);
}

}  // namespace

void KpWriteController::viewDidLoad() {
  UIViewController::viewDidLoad();
  UIViewController_BackgroundImage::setBackgroundImage(*this, "back_02");
  writeView();
}

void KpWriteController::writeView() {
  auto me = self();
  const CGSize s = UIScreen::mainScreen().bounds().size;
  const double W = s.width;
  const double H = s.height;
  // Everything scrolls below a 64 pt top band, and each box is placed from the bottom of the one
  // above.
  scrollView = UIScrollView::create(CGRectMake(0, 64, W, H - 64));
  view()->addSubview(scrollView);

  // Requirements.
  auto requirements = UIView::create(CGRectMake(10, 10, W - 20, 0.3 * H));
  const double bw = requirements->width();
  requirements->addSubview(image(CGRectMake(0, 35, bw, requirements->height() - 35), "kuang"));
  requirements->addSubview(image(CGRectMake(0, 0, bw, 70), "classTitleBg"));
  const std::string name = writing.name.value_or("");
  auto title = UILabel::create(CGRectMake(0, 5, bw, 30));
  title->setText(name.empty() ? "写作" : name);
  title->setTextAlignment(NSTextAlignment::Center);
  title->setNumberOfLines(0);
  requirements->addSubview(title);
  requirements->addSubview(label(CGRectMake(10, 70, bw, 20), "写作要求：", 14));
  auto norm = label(CGRectZero, writing.norm.value_or(""), 14);
  norm->setNumberOfLines(0);
  norm->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
  // The requirement text is measured at bw - 35 wide with practically unlimited height and given 5
  // pt of extra width.
  const CGSize fitted = norm->sizeThatFits(CGSizeMake(bw - 35, 1e6));
  norm->setFrame(CGRectMake(15, 95, fitted.width + 5, fitted.height));
  requirements->addSubview(norm);
  scrollView->addSubview(requirements);

  // The rings start 15 pt above the requirement box's bottom and reach 30 pt below it; the
  // reference box starts 20 pt above their bottom, that is 10 pt under the requirement box.
  auto link1 = image(CGRectMake(25, bottom(requirements) - 15, 15, 45), "intwo");
  auto link2 = image(CGRectMake(W - 40, bottom(requirements) - 15, 15, 45), "intwo");

  // Reference patterns.
  auto reference = UIView::create(CGRectMake(10, bottom(link1) - 20, W - 20, 0.3 * H - 50));
  reference->addSubview(image(reference->bounds(), "kuang"));
  reference->addSubview(label(CGRectMake(10, 15, reference->width(), 30), "参考句型:", 14));
  auto refer = label(CGRectMake(10, 45, reference->width() - 20, reference->height() - 60), writing.refer.value_or(""), 12);
  refer->setNumberOfLines(0);
  reference->addSubview(refer);
  scrollView->addSubview(reference);

  // linkY is the requirement box's bottom - 15 + the reference height, 25 pt above the reference
  // box's bottom. link3 and link4 therefore hang across that lower edge, and the training box
  // starts 10 pt below it.
  const double linkY = requirements->y() + requirements->height() - 15 + reference->height();
  auto link3 = image(CGRectMake(25, linkY, 15, 50), "intwo");
  auto link4 = image(CGRectMake(W - 40, linkY, 15, 50), "intwo");

  // Training text and chips.
  trainingBox = UIView::create(CGRectMake(10, bottom(link3) - 15, W - 20, 0));
  auto boxImage = UIImageView::create();
  boxImage->setImage(UIImage::imageNamed("kuang"));
  trainingBox->addSubview(boxImage);
  trainingBox->addSubview(label(CGRectMake(10, 10, W - 40, 30), "训练:", 14));
  questionLabel = label(CGRectZero, writing.trainingQuestion.value_or(""), 14);
  questionLabel->setNumberOfLines(0);
  questionLabel->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
  questionLabel->setFrame(CGRectMake(20, 50, W - 60, 0));
  // The question's height is measured at W - 60 wide and set before the hint and the chips,
  // because both are placed from its bottom.
  const double h = UILabel_stringFrame::boundingRectWithSize(*questionLabel, CGSizeMake(W - 60, 0)).height;
  questionLabel->setHeight(h);
  trainingBox->addSubview(questionLabel);
  auto hint = label(CGRectMake(20, bottom(questionLabel) + 10, W - 60, 20), "拖拽题（请选中答案并拖到题目中）", 12);
  hint->setTextColor(UIColor::brownColor());
  trainingBox->addSubview(hint);

  // Three chips a row: columns at 20, 60 + cw and 100 + 2·cw, the last ending at W - 40, 20 pt
  // inside the box. Rows are 30 pt apart and 30 pt tall, starting 30 pt under the question.
  const double cw = (W - 140) / 3;
  height = 0;
  for (std::size_t i = 0; i < writing.answerList.size(); ++i) {
    const auto& answer = writing.answerList[i];
    auto chip = DragButton::buttonWithType(UIButtonType::Custom);
    chip->layer()->setCornerRadius(5);
    chip->setClipsToBounds(true);
    chip->titleLabel()->setFont(UIFont::systemFontOfSize(14));
    // A null answer gives an empty title, and the chip keeps that null answer; drop then treats it
    // as blank 1 with empty text.
    chip->setTitle(answer ? answer->content.value_or("") : "", UIControlStateNormal);
    chip->setBackgroundImage(UIImage::imageNamed("button1"), UIControlStateNormal);
    chip->setBackgroundImage(UIImage::imageNamed("button2"), UIControlStateSelected);
    chip->setBackgroundImage(UIImage::imageNamed("button2"), UIControlStateDisabled);
    chip->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
    chip->setTitleColor(UIColor::redColor(), UIControlStateDisabled);
    chip->setAnswer(answer);
    // Each chip gets its own pan recognizer, and all of them report to move.
    chip->addGestureRecognizer(UIPanGestureRecognizer::initWithTarget(me, &KpWriteController::move));
    chip->setFrame(CGRectMake(20 + static_cast<double>(i % 3) * (cw + 40),
                              bottom(questionLabel) + 30 + static_cast<double>(i / 3) * 30, cw, 30));
    trainingBox->addSubview(chip);
    // After the loop, height holds the last chip's bottom, so the box ends 10 pt under the last
    // row.
    height = bottom(chip);
  }
  trainingBox->setHeight(height + 10);
  // The frame picture is sized only now, once the box's height is known.
  boxImage->setFrame(trainingBox->bounds());
  // The rings are added after the first two boxes and draw over their frames; the training box is
  // added last and covers the lower 15 pt of link3 and link4.
  scrollView->addSubview(link1);
  scrollView->addSubview(link2);
  scrollView->addSubview(link3);
  scrollView->addSubview(link4);
  scrollView->addSubview(trainingBox);
  scrollView->setContentSize(CGSizeMake(W, bottom(trainingBox) + 20));
}

void KpWriteController::move(const std::shared_ptr<UIPanGestureRecognizer>& pan) {
  // Only a DragButton's own recognizer counts; a gesture on any other view yields a null chip and
  // is ignored.
  auto chip = pan ? std::dynamic_pointer_cast<DragButton>(pan->view()) : nullptr;
  // A chip that found its own blank, or landed on another, takes no more drags.
  if (!chip || chip->isSelected() || !chip->isEnabled()) return;
  // The chip's superview is the training box: the marker is drawn there and the translation is
  // read there, the same coordinates as questionLabel's frame.
  auto box = chip->superview();
  switch (pan->state()) {
    case UIGestureRecognizerState::Began: {
      // A marker left from an earlier drag is removed first so only one exists; it takes no
      // touches, so it never blocks the pan.
      if (selectview) selectview->removeFromSuperview();
      selectview = UIView::create(CGRectMake(0, 0, 80, 30));
      selectview->setBackgroundColor(UIColor::whiteColor()->colorWithAlphaComponent(0.2));
      selectview->layer()->setBorderColor(UIColor::yellowColor());
      selectview->layer()->setBorderWidth(1);
      selectview->layer()->setCornerRadius(5);
      selectview->setClipsToBounds(true);
      selectview->setUserInteractionEnabled(false);
      selectview->setCenter(chip->center());
      if (box) box->addSubview(selectview);
      break;
    }
    case UIGestureRecognizerState::Ended:
      drop(chip);
      break;
    case UIGestureRecognizerState::Cancelled:
    case UIGestureRecognizerState::Failed:
      // A drag the system took away drops nothing and leaves no marker behind.
      if (selectview) selectview->removeFromSuperview();
      selectview.reset();
      break;
    default: {
      if (!selectview) break;
      // The translation is counted from the drag's start, so the marker's centre is the chip's
      // centre plus the translation; the chip itself never moves.
      const CGPoint t = pan->translationInView(box);
      selectview->setCenter(CGPointMake(chip->center().x + t.x, chip->center().y + t.y));
      break;
    }
  }
}

void KpWriteController::drop(const std::shared_ptr<DragButton>& chip) {
  // Without a marker, for a drag whose start was not seen here, nothing is dropped.
  if (!selectview) return;
  const CGPoint p = selectview->center();
  auto answer = chip->answer();
  const std::string content = answer ? answer->content.value_or("") : "";
  // The chip's own blank number is its blankindex plus one.
  const long long own = (answer ? intValue(Value(answer->blankindex.value_or(""))) : 0) + 1;
  auto fill = [&](long long n) {
    // Every occurrence of blank n's marker in the question is replaced by the chip's text, so
    // later drops no longer find that blank.
    questionLabel->setText(replaceAll(questionLabel->text(), *getAnswerWithNum(n), content));
  };
  // The chip's own blank is tried first and a hit selects the chip. Otherwise the first blank from
  // 1 up that is still in the text and lies under the marker takes the text, and the chip is
  // disabled.
  if (getAnswerWithNum(own) && checkPointIsInRectWithPoint(p, getAnswerWithNumber(own))) {
    chip->setSelected(true);
    fill(own);
  } else {
    // Only blank numbers up to the number of answers, and never past 20, are tried: with 5
    // answers, blanks 1 to 5.
    const long long tries = std::min<long long>(static_cast<long long>(writing.answerList.size()), 20);
    for (long long n = 1; n <= tries; ++n) {
      if (checkNumberIsValid(n) && checkPointIsInRectWithPoint(p, getAnswerWithNumber(n))) {
        chip->setEnabled(false);
        fill(n);
        break;
      }
    }
  }
  // The marker is removed in every case, hit or miss.
  selectview->removeFromSuperview();
  selectview.reset();
}

std::optional<std::string> KpWriteController::getAnswerWithNum(long long k) {
  // Blanks are numbered 1 to 20; any other number has no marker.
  if (k < 1 || k > 20) return std::nullopt;
  return KpZJudging::marker(k);
}

bool KpWriteController::checkNumberIsValid(long long k) const {
  auto m = getAnswerWithNum(k);
  // A blank stays valid while its marker is still in the question's text, that is, until it is
  // filled.
  return m && questionLabel && questionLabel->text().find(*m) != std::string::npos;
}

bool KpWriteController::checkPointIsInRectWithPoint(CGPoint p, CGRect r) {
  const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
  // The rectangle is widened by one width on each side but not in height, and its edges do not
  // count. For x 100 and width 30 it accepts 70 < x < 160, so a zero rectangle never matches.
  return x - w < p.x && p.x < x + 2 * w && y < p.y && p.y < y + h;
}

CGRect KpWriteController::getAnswerWithNumber(long long k) const {
  auto m = getAnswerWithNum(k);
  // Zero when the number is out of range, the label is missing or the marker is no longer in the
  // text, which is how a filled blank stops matching.
  if (!m || !questionLabel) return CGRectZero;
  const std::string& text = questionLabel->text();
  // Only the first occurrence of the marker is located.
  const std::size_t at = text.find(*m);
  if (at == std::string::npos) return CGRectZero;
  const auto font = questionLabel->font();
  const CGRect f = questionLabel->frame();
  const double w0 = f.size.width;
  const auto lineCount = [&](const std::string& s) { return byWordLineCount(s, font, w0); };
  const auto wrappedHeight = [&](const std::string& s) { return layoutSize(s, font, CGSizeMake(w0, 0), false).height; };
  // The label wraps at words: the marker's line starts at the last place before it where a
  // line begins, that is the text's start, a line break, or a word that no longer fitted on
  // the line before it.
  std::size_t start = at;
  // Walks back one character at a time, starting at the marker itself. At each word start it lays
  // out the prefix with and without that word, which costs two layouts for every word before the
  // marker.
  for (;; start = previousBreak(text, start)) {
    if (start == 0 || isLineBreakBefore(text, start)) break;
    if (!startsWord(text, start)) continue;
    const std::string before = text.substr(0, start);
    if (lineCount(before + wordAt(text, start)) > lineCount(before)) break;
  }
  // The marker is measured alone, wrapping by characters at the label's width; a zero height falls
  // back to 1 so the rectangle never has zero height.
  const CGSize M = layoutSize(*m, font, CGSizeMake(w0, 100), true);
  const double hM = M.height > 0 ? M.height : 1;
  // The marker's line ends the text up to the marker's word; the text before it on its line
  // gives its left edge.
  const double lineBottom = wrappedHeight(text.substr(0, start) + wordAt(text, start));
  // Measured unwrapped, up to 10000 pt wide, so the result is the width of the line's text before
  // the marker.
  const double x = layoutSize(text.substr(start, at - start), font, CGSizeMake(10000, hM), false).width;
  // Adding the label's origin puts the rectangle in the training box's coordinates, the ones the
  // drag marker uses, with its bottom on the bottom of the marker's line.
  return CGRectMake(f.origin.x + x, f.origin.y + lineBottom - hM, M.width, hM);
}
