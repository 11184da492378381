/*
 * Shows a reading group. The passage (stem and picture) sits in a framed scroller at the top. A
 * bottom drawer holds a horizontally paged scroller with one vertically scrolling page per
 * question. Panning the drawer's handle moves the drawer, and the top box shrinks so it does not
 * reach past the drawer's top. The same pages serve answering (isErrorList false), with controls
 * wired to fromView's answer target. They also serve review, which shows marks, correct answers
 * and analysis on pages that take no touches. initWithData comes first; fromView, grammerAndFill
 * and the view's height must be set before makeView builds the pages from them. Tapping the
 * passage picture opens a zoom overlay on the current root controller's view.
 */
#include "questions/KpZTrainYueDuView.h"

#include "Lib/PvZoomPicture.h"
#include "foundation/Log.h"
#include "net/WebImage.h"
#include "buttons/KpZ_Button.h"
#include "KpZJudging.h"
#include "questions/KpZBlanksButton.h"
#include "questions/QuestionDragButton.h"
#include "uikit/TextLayout.h"
#include "uikit/UIApplication.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIPanGestureRecognizer.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITapGestureRecognizer.h"
#include "uikit/UITextField.h"
#include "uikit/UIWindow.h"
#include "web/HTMLConverter.h"
#include "classify/KpLayout.h"

namespace {

// Height only, wrapped as TextLayout::measure does by default.
double measureHeight(const std::string& text, double fontSize, double width) {
  return TextLayout::measure(text, UIFont::systemFontOfSize(fontSize), width).height;
}

using KpLayout::label;

std::shared_ptr<UIImageView> frameImage(CGRect frame) {
  auto v = UIImageView::withImage(UIImage::imageNamed("kuang"));
  v->setFrame(frame);
  return v;
}

}  // namespace

// The group is copied into the view. Every raw question pointer handed to chips and OK buttons
// points into this copy, so it stays valid while the view lives and the copy is not replaced.
std::shared_ptr<KpZTrainYueDuView> KpZTrainYueDuView::initWithData(const KpZTestTrainGroup& group, bool isErrorList) {
  auto view = std::make_shared<KpZTrainYueDuView>();
  view->questionGroupList = group;
  view->isErrorList = isErrorList;
  return view;
}

bool KpZTrainYueDuView::stemIsHTML(const std::string& stem) {
  // The stem opens with a tag ("<", then up to its first ">"), and what follows that tag stays on
  // one line. One pass over the text, whatever its length.
  if (stem.empty() || stem.front() != '<') return false;
  // The search starts after the leading '<'. "<p>text</p>" passes. "<p>a\nb" fails on the line
  // break. "<p" fails for lack of '>'.
  const auto tagEnd = stem.find('>', 1);
  if (tagEnd == std::string::npos) return false;
  return stem.find_first_of("\r\n", tagEnd + 1) == std::string::npos;
}

void KpZTrainYueDuView::makeView() {
  const double W = UIScreen::mainScreen().bounds().size.width;
  const double Hs = UIScreen::mainScreen().bounds().size.height;
  const double H = height();
  yuedu_tiganView = UIView::create();
  // A group of type 20 gets only the empty stem view. No drawer or pages are built, and nothing is
  // added to this view.
  if (questionGroupList.questionType == 20) {
    NSLog("无题干");
    return;
  }
  // A strong pointer to this view, used as the target of the picture's tap and the handle's pan.
  auto self = this->self();
  // The stem.
  auto text = UILabel::create(CGRectMake(0, 0, W - 50, 30));
  // The label is W − 50 wide; its height is fitted to the text below.
  text->setNumberOfLines(0);
  text->setFont(UIFont::systemFontOfSize(13));
  const std::string& stem = questionGroupList.questionStemContent;
  if (stemIsHTML(stem)) {
    if (auto html = HTMLConverter::attributedStringFromHTML(stem, 13)) {
      text->setAttributedText(std::make_shared<NSAttributedString>(*html));
    }
  } else {
    text->setText(stem);
  }
  text->setBackgroundColor(UIColor::clearColor());
  text->setUserInteractionEnabled(false);
  text->setHeight(text->sizeThatFits(CGSizeMake(W - 50, 100000)).height);
  const double tH = text->height();
  // The picture.
  auto picture = UIImageView::create(CGRectMake(text->x(), CGRectGetMaxY(text->frame()), text->width(), 200));
  // The picture view is always added, 200 high under the text. It loads only when the URL starts
  // with "http".
  if (questionGroupList.imageUrl.rfind("http", 0) == 0) WebImage::setImageWithURL(picture, questionGroupList.imageUrl);
  picture->setContentMode(UIViewContentMode::ScaleAspectFit);
  picture->setUserInteractionEnabled(true);
  picture->addGestureRecognizer(UITapGestureRecognizer::initWithTarget(self, &KpZTrainYueDuView::imageTap));
  picture->accessibilityLabel = "passage picture";
  // The scroller is capped at half the screen height. Example with a screen 667 high: tH 100 gives
  // min(333.5, 350) = 333.5 with content 330, and tH 200 gives 333.5 with content 430, which
  // scrolls.
  yuedu_titleScroll = UIScrollView::create(CGRectMake(20, 10, W - 50, std::min(Hs / 2, tH + 200 + 50)));
  yuedu_titleScroll->setContentSize(CGSizeMake(W - 50, tH + 200 + 30));
  yuedu_titleScroll->addSubview(text);
  yuedu_titleScroll->addSubview(picture);
  // The frame picture and the stem view are 20 taller than the scroller, which sits at (20, 10)
  // inside them.
  yuedu_topImageV = frameImage(CGRectMake(0, 0, W - 20, yuedu_titleScroll->height() + 20));
  yuedu_tiganView->setFrame(CGRectMake(10, 20, W - 20, yuedu_topImageV->height()));
  yuedu_tiganView->addSubview(yuedu_topImageV);
  yuedu_tiganView->addSubview(yuedu_titleScroll);
  // The full stem-view height is kept so topChanged can restore it when the drawer moves back
  // down.
  oriTopHeight = static_cast<float>(yuedu_tiganView->height());
  // The drawer.
  buttonView = UIView::create(CGRectMake(0, H - 44, W, H - 88));
  // The drawer starts with only its top 44 points showing and extends below this view. Example
  // with H 600: its top is at 556 and it is 512 high.
  buttonView->setBackgroundColor(UIColor::clearColor());
  // The frame picture covers the drawer below the 36-point handle strip.
  yuedu_buttomBgV = frameImage(CGRectMake(0, 36, buttonView->width(), buttonView->height() - 36));
  buttonView->addSubview(yuedu_buttomBgV);
  auto handle = UIButton::buttonWithType(UIButtonType::Custom);
  handle->setFrame(CGRectMake(W / 2 - 60, 0, 120, 36));
  handle->setImage(UIImage::imageNamed("menu_1"), UIControlStateNormal);
  handle->accessibilityLabel = "menu_1";
  handle->addGestureRecognizer(UIPanGestureRecognizer::initWithTarget(self, &KpZTrainYueDuView::bottonViewDidPan));
  buttonView->addSubview(handle);
  addSubview(buttonView);
  const auto& questions = questionGroupList.qusetionListArray;
  yuedu_Sc = UIScrollView::create(CGRectMake(10, 46, W - 20, buttonView->height() - 46));
  yuedu_Sc->pagingEnabled = true;
  // Each question page is W − 20 wide at i × (W − 20), so one paging swipe moves one question.
  // With W 375, pages start at 0, 355 and 710.
  yuedu_Sc->setContentSize(CGSizeMake((W - 20) * static_cast<double>(questions.size()), yuedu_Sc->height()));
  for (std::size_t i = 0; i < questions.size(); ++i) {
    // Each page is 56 shorter than the drawer and scrolls vertically over its body's height.
    auto page = UIScrollView::create(CGRectMake(static_cast<double>(i) * (W - 20), 0, W - 20, buttonView->height() - 56));
    auto body = daAnJiheViewWithQuestionList(questions[i], static_cast<int>(i));
    page->addSubview(body);
    page->setContentSize(CGSizeMake(W, body->height()));
    yuedu_Sc->addSubview(page);
  }
  // Added after the drawer, the stem view draws above it where they overlap.
  addSubview(yuedu_tiganView);
  buttonView->addSubview(yuedu_Sc);
}

// The look matches KpZQuestionViews::optionButton without its word-wrap setting, but the type is
// KpZ_Button. The tap goes to fromView's answerButtonClick only if fromView is still alive here;
// otherwise the button has no handler.
std::shared_ptr<UIButton> KpZTrainYueDuView::getButtonWithContent(const std::string& content, CGRect frame, int answerIdx,
                                                                 int questionIdx) {
  auto button = KpZ_Button::buttonWithType(UIButtonType::Custom);
  button->setFrame(frame);
  button->setTitle(content, UIControlStateNormal);
  button->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
  button->titleLabel()->setFont(UIFont::systemFontOfSize(13));
  button->titleLabel()->setNumberOfLines(0);
  button->contentHorizontalAlignment = UIControlContentHorizontalAlignment::Left;
  button->setImage(UIImage::imageNamed("choose" + std::to_string(answerIdx)), UIControlStateNormal);
  button->setBackgroundImage(UIImage::imageNamed("chooseBg1"), UIControlStateNormal);
  button->setBackgroundImage(UIImage::imageNamed("chooseBg2"), UIControlStateSelected);
  button->setTag(KpZJudging::optionTag(questionIdx, answerIdx));
  if (auto from = fromView.lock()) {
    button->addTarget(from, &KpZAnswerTarget::answerButtonClick, UIControlEventTouchUpInside);
  }
  return button;
}

std::shared_ptr<UIView> KpZTrainYueDuView::daAnJiheViewWithQuestionList(const KpZTestTrainQuestion& q, int idx) {
  const double W = UIScreen::mainScreen().bounds().size.width;
  // Cloze mode is on only when the flag is exactly "true". It blanks or replaces the question
  // numbering below.
  const bool cloze = grammerAndFill == "true";
  auto page = UIView::create(CGRectMake(0, 0, W - 20, 0));
  const double qH = measureHeight(q.questionContent, 13, W - 40);
  const std::string indexText = std::to_string(idx + 1);
  auto from = fromView.lock();
  auto qLabel = label(CGRectMake(10, 10, W - 30, qH + 40), q.questionContent, 13);
  qLabel->setNumberOfLines(0);
  // The red mark reads as not done only when there is no stored answer; otherwise it is blank.
  auto markLabel = label(CGRectMake(W - 70, 10, 60, 20), q.myAnswer.empty() ? "未做" : "", 12);
  markLabel->setTextColor(UIColor::redColor());
  // Marking a chosen option applies only to answered questions not marked correct (isCorrect other
  // than 1).
  const bool markMine = q.isCorrect != 1 && !q.myAnswer.empty();

  if (q.isDrag == 1) {
    auto text = label(CGRectMake(10, 60, W - 30, qH), q.questionContent, 13);
    text->setNumberOfLines(0);
    const double n = static_cast<double>(q.questionAnswerListArray.size());
    if (isErrorList) {
      page->addSubview(markLabel);
      page->addSubview(frameImage(CGRectMake(0, 40, W - 20, qH + 40 + 40 * n + 20)));
    }
    page->addSubview(text);
    auto hint = label(CGRectMake(20, CGRectGetMaxY(text->frame()) + 10, W - 60, 20), "拖拽题（请选中答案并拖到题目中）", 12);
    hint->setTextColor(UIColor::brownColor());
    page->addSubview(hint);
    for (std::size_t i = 0; i < q.questionAnswerListArray.size(); ++i) {
      const auto& o = q.questionAnswerListArray[i];
      // Chips go three to a row under the text, starting 40 below it and clearing the hint that
      // ends 30 below it. While answering with W 375, chips are 105 wide at x 10, 125 and 240,
      // with rows 50 apart. In review they are about 98 wide at x 20, 128 and 237, with rows 40
      // apart and 30 high.
      const double col = static_cast<double>(i % 3), row = static_cast<double>(i / 3);
      auto chip = isErrorList ? QuestionDragButton::create(CGRectMake(col * ((W - 80) / 3 + 10) + 20,
                                                                      CGRectGetMaxY(text->frame()) + 40 * row + 40, (W - 80) / 3, 30))
                              : QuestionDragButton::create(CGRectMake(col * ((W - 60) / 3 + 10) + 10,
                                                                      CGRectGetMaxY(text->frame()) + 50 * row + 40, (W - 60) / 3, 40));
      chip->setTitle(o.content, UIControlStateNormal);
      chip->titleLabel()->setFont(UIFont::systemFontOfSize(isErrorList ? 12 : 10));
      chip->contentEdgeInsets = UIEdgeInsetsMake(5, 7, 5, 7);
      chip->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
      chip->setBackgroundImage(UIImage::imageNamed("button1"), UIControlStateNormal);
      chip->destinarylabel = text;
      chip->answer = &o;
      chip->anserlistarray = &q.questionAnswerListArray;
      chip->question = &q;
      if (isErrorList) {
        // In review, the title of my wrong choice turns red, and the correct option takes the
        // "button2" background.
        if (markMine && o.questionAnswerId == q.myAnswer) chip->setTitleColor(UIColor::redColor(), UIControlStateNormal);
        if (o.isCorrect == 1) chip->setBackgroundImage(UIImage::imageNamed("button2"), UIControlStateNormal);
      } else {
        chip->setBackgroundImage(UIImage::imageNamed("button2"), UIControlStateSelected);
        chip->setBackgroundImage(UIImage::imageNamed("button2"), UIControlStateDisabled);
        chip->setTitleColor(UIColor::redColor(), UIControlStateDisabled);
        // Only answering chips take pans, sent to fromView's move.
        if (from) chip->addGestureRecognizer(UIPanGestureRecognizer::initWithTarget(from, &KpZAnswerTarget::move));
      }
      page->addSubview(chip);
    }
    // Both sums equal qH + 40 × n + 110. For example, qH 40 with 4 options gives 310.
    page->setHeight(isErrorList ? qH + 40 + 40 * n + 20 + 50 : qH + 40 * n + 110);
  } else {
    // In review the number label is narrower, leaving room for the mark at W − 70. In review the
    // question box is a frame picture at y 40; while answering it is a plain view at y 20. The
    // question label sits at (10, 10) inside the box either way.
    auto number = label(CGRectMake(10, 10, isErrorList ? W - 80 : W - 20, 20), "", 14);
    auto qBox = isErrorList ? std::static_pointer_cast<UIView>(frameImage(CGRectMake(0, 40, W - 20, qH + 40)))
                            : UIView::create(CGRectMake(0, 20, W - 20, qH + 40));
    qBox->addSubview(qLabel);
    page->addSubview(qBox);
    if (isErrorList) page->addSubview(markLabel);
    const long long type = q.questionType;
    if (type == 1 || type == 11) {
      number->setText(type == 1 ? "选择题" : cloze ? "" : indexText + ".");
      // Options are added to the page, not the box, starting at the box's top plus the label's
      // height. Example with qH 30 while answering: the label is 70 high and the first option
      // starts at 90. An option text 16 high gives a 66-point button, so the next starts at 156.
      double y = (isErrorList ? 40 : 20) + qLabel->height();
      for (std::size_t a = 0; a < q.questionAnswerListArray.size(); ++a) {
        const auto& o = q.questionAnswerListArray[a];
        const double h = measureHeight(o.content, 12, W - 40);
        auto button = getButtonWithContent(o.content, CGRectMake(10, y, W - 40, h + 50), static_cast<int>(a), idx);
        if (isErrorList) {
          if (markMine && o.questionAnswerId == q.myAnswer) {
            button->setImage(UIImage::imageNamed("error"), UIControlStateNormal);
            button->setBackgroundImage(UIImage::imageNamed("chooseBg2"), UIControlStateNormal);
          }
          if (o.isCorrect == 1) button->setImage(UIImage::imageNamed("dui"), UIControlStateNormal);
        }
        page->addSubview(button);
        y += h + 50;
      }
      // The box grows to 20 below the last option: a final y of 222 while answering gives a box
      // 222 high and a page 242 high.
      qBox->setHeight(y + 20 - qBox->y());
      page->setHeight(CGRectGetMaxY(qBox->frame()));
    } else if (type == 3 || type == 15) {
      // The box ends at the question label's bottom (qH + 50), and "my answer" sits right under
      // the box.
      qBox->setHeight(CGRectGetMaxY(qLabel->frame()));
      auto mine = label(CGRectMake(10, qBox->y() + CGRectGetMaxY(qLabel->frame()), 100, 30), "我的答案", 14);
      if (type == 3) number->setText("填空题");
      // The blanks start below the question, never over it: its text holds the blank they fill.
      if (type == 15 && !isErrorList) {
        // For type 15 while answering, both the number and "my answer" are hidden. The blank area
        // then starts at the hidden caption's top.
        number->setHidden(true);
        mine->setHidden(true);
      }
      if (type == 15 && isErrorList) number->setText(cloze ? "" : indexText + ".");
      page->addSubview(mine);
      const double areaTop = isErrorList ? mine->y() + 40 : mine->isHidden() ? mine->y() : CGRectGetMaxY(mine->frame());
      if (isErrorList) page->addSubview(frameImage(CGRectMake(0, areaTop, qBox->width(), 300)));
      double lastFieldY = areaTop;
      for (std::size_t j = 0; j < q.questionAnswerListArray.size(); ++j) {
        const auto& o = q.questionAnswerListArray[j];
        const int t = static_cast<int>(j);
        const double y = areaTop + 5 + 70 * static_cast<double>(j);
        // Row j's field and OK button share tag j + 100, its caption takes j + 200 and its
        // accepted answer j + 300. Rows start 5 below the area's top and are 70 apart.
        auto right = label(CGRectMake(20, y, 80, 30), "正确答案:", isErrorList ? 12 : 14);
        right->setTag(t + 200);
        right->setHidden(!isErrorList);
        auto accepted = label(CGRectMake(95, y, 200, 30),
                              KpZJudging::acceptedAnswerText(o.content), 14);
        // The accepted answer is sized to its text, and the field goes 5 below its bottom. While
        // answering it is hidden but still pushes the field down.
        accepted->setTextColor(UIColor::redColor());
        accepted->setNumberOfLines(0);
        accepted->sizeToFit();
        accepted->setTag(t + 300);
        // The caption's one line, centred in its 30 points, stands level with the answer's first line.
        right->setY(accepted->y() - (right->height() - std::ceil(accepted->font()->lineHeight())) / 2);
        // While answering, the correct-answer caption and text stay hidden.
        accepted->setHidden(!isErrorList);
        const double fy = CGRectGetMaxY(accepted->frame()) + 5;
        // For type 15 while answering and not cloze, every blank shows the question's number:
        // question index 2 shows "3" on each row. Otherwise rows count 1, 2, and so on.
        const std::string blankNo = (type == 15 && !isErrorList && !cloze) ? indexText : std::to_string(j + 1);
        auto blankNumber = label(CGRectMake(20, fy, 10, 30), blankNo, 14);
        // Fields are 200 wide in review, leaving room for the mark, and W − 100 wide while
        // answering, leaving room for the OK button.
        auto field = UITextField::create(CGRectMake(35, fy, isErrorList ? 200 : W - 100, 30));
        field->setTag(t + 100);
        field->setBackgroundColor(UIColor::clearColor());
        field->textColor = UIColor::blackColor();
        field->borderStyle = UITextBorderStyle::RoundedRect;
        for (auto v : std::initializer_list<std::shared_ptr<UIView>>{right, accepted, blankNumber, field}) page->addSubview(v);
        if (isErrorList) {
          // Review shows the stored answer and a right or wrong mark judged by
          // KpZJudging::isStoredBlankRight.
          field->setText(o.myAnswer);
          auto mark = UIImageView::withImage(
              UIImage::imageNamed(KpZJudging::isStoredBlankRight(o.myAnswer, o.content) ? "dui" : "error"));
          mark->setFrame(CGRectMake(CGRectGetMaxX(field->frame()), fy, 30, 30));
          page->addSubview(mark);
        } else {
          auto ok = KpZBlanksButton::create(CGRectMake(CGRectGetMaxX(field->frame()), fy, 30, 30));
          // The OK button carries the question, a pointer into this view's copy of the group, and
          // the field's tag. Its tap goes to fromView's okButtonClick when fromView is alive.
          ok->setBackgroundImage(UIImage::imageNamed("ok"), UIControlStateNormal);
          ok->setTag(t + 100);
          ok->questionlist = &q;
          ok->accessibilityLabel = "ok";
          if (from) ok->addTarget(from, &KpZAnswerTarget::okButtonClick, UIControlEventTouchUpInside);
          page->addSubview(ok);
        }
        // Example: areaTop 120 and a last field at 230 make the page 350 high.
        lastFieldY = fy;
      }
      // The blank area is as high as the last field's y, and the page reaches the area's top plus that.
      page->setHeight(areaTop + (q.questionAnswerListArray.empty() ? 0 : lastFieldY));
    } else {
      page->setHeight(CGRectGetMaxY(qBox->frame()));
    }
    // Added last, the number label draws above the box and options.
    page->addSubview(number);
  }
  if (isErrorList) {
    // A review page takes no touches at all, so its field and buttons cannot be used.
    page->setUserInteractionEnabled(false);
    // The analysis title sits 10 below the content. The frame picture starts 40 below the title's
    // top and the text 60 below it, so 20 inside the frame. Example: content 300 high puts the
    // title at 310, the frame at 350 and the text at 370.
    auto title = label(CGRectMake(0, page->height() + 10, page->width(), 30), "题目解析", 12);
    title->setTextColor(UIColor::brownColor());
    // The analysis is measured at W − 50, its label is page width − 30, and the frame picture is
    // measured-height + 50 high.
    const double tA = measureHeight(q.analysis, 12, W - 50);
    auto kuang = frameImage(CGRectMake(0, title->y() + 40, page->width(), tA + 50));
    auto analysis = label(CGRectMake(15, title->y() + 60, page->width() - 30, tA), q.analysis, 12);
    analysis->setNumberOfLines(0);
    page->addSubview(title);
    page->addSubview(kuang);
    page->addSubview(analysis);
    page->setHeight(CGRectGetMaxY(kuang->frame()));
  }
  page->setWidth(W - 20);
  return page;
}

void KpZTrainYueDuView::bottonViewDidPan(const std::shared_ptr<UIGestureRecognizer>& g) {
  auto pan = std::dynamic_pointer_cast<UIPanGestureRecognizer>(g);
  // Began records the drawer's top; Changed moves it from there by the pan's translation.
  if (!pan || !buttonView) return;
  const double H = height();
  if (pan->state() == UIGestureRecognizerState::Began) {
    firstY = static_cast<float>(buttonView->y());
    firstTop_height = static_cast<float>(yuedu_tiganView->height());
    return;
  }
  if (pan->state() != UIGestureRecognizerState::Changed) return;
  const double newTop = firstY + pan->translationInView(sharedAs<UIView>()).y;
  NSLog("drawer top " + std::to_string(newTop));
  // The drawer's top stays between 80 and 44 above the bottom, and moves outside that range are
  // dropped. Its height is H − top, so its bottom stays at the view's bottom. Example with H 600:
  // starting at 556, a drag up by 300 gives top 256 and height 344.
  if (newTop < 80 || newTop > H - 44) return;
  buttonView->setFrame(CGRectMake(0, newTop, buttonView->width(), H - newTop));
  bottonChanged();
  topChanged();
}

void KpZTrainYueDuView::bottonChanged() {
  const double W = UIScreen::mainScreen().bounds().size.width;
  // The frame picture follows the drawer's new height below the handle strip.
  yuedu_buttomBgV->setFrame(CGRectMake(0, 36, buttonView->width(), buttonView->height() - 36));
  for (const auto& sub : yuedu_Sc->subviews()) {
    // Each question page is refit to 56 less than the drawer's height and the full screen width.
    if (std::dynamic_pointer_cast<UIScrollView>(sub)) sub->setFrame(CGRectMake(sub->x(), 0, W, buttonView->height() - 56));
  }
}

void KpZTrainYueDuView::topChanged() {
  const double W = UIScreen::mainScreen().bounds().size.width;
  const float t = static_cast<float>(buttonView->y());
  // The top box keeps its full height while the drawer's top stays more than 36 below it.
  // Otherwise it shrinks to the drawer's top − 36. Example with a full height of 300: a drawer at
  // 400 keeps 300, while a drawer at 200 gives 164 with a 144-high scroller, whose bottom ends 16
  // above the drawer.
  const double h = t > oriTopHeight + 36 ? oriTopHeight : t - 36;
  yuedu_tiganView->setFrame(CGRectMake(10, 20, W - 20, h));
  yuedu_topImageV->setFrame(CGRectMake(0, 0, yuedu_tiganView->width(), h));
  yuedu_titleScroll->setFrame(CGRectMake(20, 10, W - 50, h - 20));
}

std::shared_ptr<UIViewController> KpZTrainYueDuView::getCurrentRootViewController() {
  auto& app = UIApplication::sharedApplication();
  auto window = app.keyWindow();
  if (!window) return nullptr;
  // When the key window is not at normal level, the first window at normal level is used. If none
  // exists, the key window stays.
  if (window->windowLevel != UIWindowLevelNormal) {
    for (const auto& w : app.windows()) {
      if (w->windowLevel == UIWindowLevelNormal) {
        window = w;
        break;
      }
    }
  }
  if (!window->subviews().empty()) {
    // A view controller that is the next responder of the window's first subview is preferred over
    // the window's root controller.
    if (auto vc = std::dynamic_pointer_cast<UIViewController>(window->subviews().front()->nextResponder())) return vc;
  }
  return window->rootViewController();
}

void KpZTrainYueDuView::imageTap(const std::shared_ptr<UIGestureRecognizer>&) {
  auto host = getCurrentRootViewController();
  if (!host) return;
  // The overlay covers the host view with half-transparent black and is centred on it vertically.
  // It loads the group's picture only when its URL starts with "http"; otherwise it gets an empty
  // string. Each tap creates a new overlay and keeps it in zoomPictureView.
  auto hostView = host->view();
  zoomPictureView = PvZoomPicture::initWithFrame_backImage(
      CGRectMake(0, 0, hostView->width(), hostView->height()),
      questionGroupList.imageUrl.rfind("http", 0) == 0 ? questionGroupList.imageUrl : std::string());
  zoomPictureView->setBackgroundColor(UIColor::colorWithWhite(0, 0.5));
  zoomPictureView->setCenterY(hostView->centerY());
  hostView->addSubview(zoomPictureView);
}
