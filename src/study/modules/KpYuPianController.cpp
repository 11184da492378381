/*
 * Shows one reading passage with its questions and records the answers. The passage box has its
 * title, an audio button, the text in a scroll view, an optional picture button and an optional
 * video button below it. The question panel is folded to a handle at the bottom of the screen, and
 * dragging the handle slides it up and shrinks the passage box. Inside the panel there is one
 * horizontally paged page per question, either choice options or fill-in blanks, and each page has
 * a hidden analysis label kept in anaDic by question index. Answering marks the page, plays a
 * sound and gives the answer to KpZAnswerSender. The sender's delivery callback reopens refused
 * questions, shows answers stored from elsewhere, or moves to the result screen. Submitting first
 * flushes the sender, then posts the submission, then opens the result screen.
 */
#include "study/modules/KpYuPianController.h"

#include <algorithm>

#include "Lib/PvZoomPicture.h"
#include "Lib/audio/AudioPlayer.h"
#include "Lib/audio/TloAVPlayer.h"
#include "Lib/audio/KpScreenSound.h"
#include "classify/ProgressHUD_Toast.h"
#include "classify/UILabel_stringFrame.h"
#include "classify/UIViewController_BackgroundImage.h"
#include "foundation/Log.h"
#include "foundation/NSUserDefaults.h"
#include "media/AVAudioSession.h"
#include "network/KpNetwork.h"
#include "progresshud/ProgressHUD.h"
#include "quartz/CALayer.h"
#include "study/modules/MyBtn.h"
#include "support/KpScreenSlots.h"
#include "exam/KpZAnswerSender.h"
#include "KpZJudging.h"
#include "uikit/TextLayout.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UILabel.h"
#include "study/modules/KpExerciseLinks.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIPanGestureRecognizer.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITextField.h"
#include "uikit/UITextView.h"
#include "network/KpReply.h"
#include "classify/KpLayout.h"

namespace {

using KpLayout::bottom;

// Splits at every separator and keeps empty pieces: "a,b" gives ["a","b"], "a," gives ["a",""] and
// "" gives [""]. At least one piece is always returned.
std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(sep, start);
    // When no separator remains, the rest of the text from start becomes the last piece.
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// Red text at `size` with its first `blackPrefix` UTF-16 units black.
std::shared_ptr<NSAttributedString> redWithBlackPrefix(const std::string& text, double size, std::size_t blackPrefix) {
  // The whole text is red at the given size, and then black is laid over the prefix. For "解析: "
  // with a prefix of 3, "解析:" is black and the space after it is red.
  NSTextAttributes red;
  red.font = UIFont::systemFontOfSize(size);
  red.foregroundColor = UIColor::redColor();
  auto s = std::make_shared<NSAttributedString>(text, red);
  NSTextAttributes black;
  black.foregroundColor = UIColor::blackColor();
  s->addAttributes(black, NSMakeRange(0, blackPrefix));
  return s;
}

bool isWebURL(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

// Images for the unanswered marks of the first five options; later options show "kuang" instead.
const char* const kMarks[] = {"choose0", "choose1", "choose2", "choose3", "choose4"};

}  // namespace

// Sets audio playback, registers for answer deliveries, then builds the page; building also
// replays answers held for a resumed attempt.
void KpYuPianController::viewDidLoad() {
  UIViewController::viewDidLoad();
  AVAudioSession::sharedInstance().setCategory(AVAudioSessionCategoryPlayback);
  AVAudioSession::sharedInstance().setActive(true);
  UIViewController_BackgroundImage::setBackgroundImage(*this, "back_02");
  // An answer of this passage the server did not take is said, never dropped in silence.
  std::weak_ptr<KpYuPianController> weakSelf = self();
  // Captures a weak pointer so a page that is gone ignores deliveries. A Stored outcome needs
  // nothing done, and deliveries for question ids that are not in this passage are skipped.
  KpZAnswerSender::shared().listen(self(), [weakSelf](const KpZAnswerSender::Delivery& delivery) {
    auto me = weakSelf.lock();
    if (!me || delivery.outcome == KpZAnswerSender::Outcome::Stored) return;
    const auto& questions = me->yupian.questionListArray;
    const bool ours = std::any_of(questions.begin(), questions.end(), [&](const KpYuPianQuestionList& q) {
      return q.studentExaminationQuestionId.value_or("") == delivery.questionId;
    });
    if (!ours) return;
    // In this case the delivery message is not shown; submittedElsewhere shows its own notice and
    // opens the result screen.
    if (delivery.outcome == KpZAnswerSender::Outcome::AttemptSubmitted) {
      // The answer was not taken: its mark goes before the page gives way to the result.
      me->reopenQuestion(delivery.questionId, delivery.answer);
      return me->submittedElsewhere();
    }
    // Every other outcome that is not Stored shows the server's message first.
    ProgressHUD_Toast::showError(delivery.message);
    // The server does not hold a refused answer: its question reads unanswered again, or shows
    // the answer it holds from another device.
    if (delivery.outcome == KpZAnswerSender::Outcome::Refused) me->reopenQuestion(delivery.questionId, delivery.answer);
    // The page is reopened first and the stored answer is marked afterwards. Otherwise the refused
    // marks would stay on the page beside the stored answer.
    if (delivery.outcome == KpZAnswerSender::Outcome::AnsweredBefore) {
      me->reopenQuestion(delivery.questionId, delivery.answer);
      for (std::size_t i = 0; i < questions.size(); ++i) {
        if (questions[i].studentExaminationQuestionId.value_or("") == delivery.questionId) me->showAnswer(i, delivery.storedAnswer);
      }
    }
  });
  getYuPianView();
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
  auto back = UIButton::buttonWithType(UIButtonType::Custom);
  back->setFrame(CGRectMake(0, 0, 30, 30));
  back->setBackgroundImage(UIImage::imageNamed("14.png"), UIControlStateNormal);
  back->accessibilityLabel = "返回";
  back->addTarget(self(), &KpYuPianController::doBack, UIControlEventTouchUpInside);
  navigationItem()->leftBarButtonItem = UIBarButtonItem::initWithCustomView(back);
  setTitle("语篇");
}

// With more than two screens on the stack it goes back to the second one, skipping those in
// between. For example, [A, B, C, this] pops to B, while [A, this] simply pops.
void KpYuPianController::doBack(const std::shared_ptr<UIButton>&) {
  auto nav = navigationController();
  if (!nav) return;
  const auto& stack = nav->viewControllers();
  if (stack.size() > 2) {
    nav->popToViewController(stack[1], true);
  } else {
    nav->popViewControllerAnimated(true);
  }
}

// Every caller here passes a height of 0 with a fixed width, and uses only the returned height.
CGSize KpYuPianController::getStringSizeOfRect(CGSize size, double fontSize, const std::string& text) {
  // One label measures every text of every passage page.
  static const std::shared_ptr<UILabel> measure = UILabel::create();
  measure->setText(text);
  measure->setNumberOfLines(0);
  measure->setFont(UIFont::systemFontOfSize(fontSize));
  return UILabel_stringFrame::boundingRectWithSize(*measure, size);
}

// Builds the passage box, the video button, the folded question panel with its pages and the
// picture button, in that order. It must run once, after yupian is set.
void KpYuPianController::getYuPianView() {
  auto me = self();
  auto v = view();
  const CGSize s = UIScreen::mainScreen().bounds().size;
  const double W = s.width;
  const double H = s.height;
  const double B = W - 20;

  // The passage box.
  const std::string content = yupian.content.value_or("");
  // Measures at the scroll view's width, B - 40. With W = 375 that width is 315.
  const double h = getStringSizeOfRect(CGSizeMake(B - 40, 0), 13, content).height;
  // The visible text area is the text plus 50, but never more than half the screen. With H = 667:
  // a 200-high text gives 250, and a 400-high text is capped at 333.5.
  const double hS = std::min(H / 2, h + 50);
  // The box is 30 taller than the text area to make room for the title row; its background image
  // reaches a further 20 below it.
  titleView = UIView::create(CGRectMake(10, 84, B, hS + 30));
  topImageV = UIImageView::create(CGRectMake(0, 0, B, titleView->height() + 20));
  topImageV->setImage(UIImage::imageNamed("kuang"));
  auto title = UILabel::create(CGRectMake(15, 10, B - 30, 30));
  title->setText(yupian.name.value_or(""));
  title->setTextAlignment(NSTextAlignment::Center);
  title->setNumberOfLines(0);
  listenButton = UIButton::buttonWithType(UIButtonType::Custom);
  listenButton->setFrame(CGRectMake(10, 10, 30, 30));
  listenButton->setBackgroundImage(UIImage::imageNamed("btn_listen_normal"), UIControlStateNormal);
  listenButton->accessibilityLabel = "听音频";
  listenButton->addTarget(me, &KpYuPianController::soundClicks, UIControlEventTouchUpInside);
  // When the stored "IsShowReferrer" value is "1", the listen button stays hidden whatever the
  // audio is.
  const bool referrerHides = stringValue(NSUserDefaults::standardUserDefaults().objectForKey("IsShowReferrer")) == "1";
  // Only a web address is audio to play.
  listenButton->setHidden(referrerHides || !isWebURL(yupian.audio.value_or("")));
  titleContentLb = UITextView::create(CGRectMake(0, 0, B - 40, h + 30));
  titleContentLb->setText(content);
  titleContentLb->font = UIFont::systemFontOfSize(13);
  // The text view lays its text out inside its container insets and 5 in from each side: a long
  // passage needs more lines there than measured at the full width, and its last lines must
  // still be inside the view.
  const UIEdgeInsets inset = titleContentLb->textContainerInset;
  TextLayoutOptions inView;
  // The measuring width is the view width less the container's left and right insets and 10. With
  // B = 355 and no side insets that is 305, which is narrower than the 315 used for h.
  inView.width = B - 40 - inset.left - inset.right - 10;
  inView.font = titleContentLb->font;
  const double textH =
      std::max(h + 30, TextLayout::measure(NSAttributedString(content), inView).height + inset.top + inset.bottom);
  titleContentLb->setHeight(textH);
  titleContentLb->setBackgroundColor(UIColor::clearColor());
  titleContentLb->setUserInteractionEnabled(false);
  // The text scroll starts 2 below the listen button and keeps the hS height chosen above; its
  // content is the full text height.
  titleSctoll = UIScrollView::create(CGRectMake(20, bottom(listenButton) + 2, B - 40, hS));
  titleSctoll->setContentSize(CGSizeMake(B - 40, textH));
  titleSctoll->addSubview(titleContentLb);
  titleView->addSubview(topImageV);
  titleView->addSubview(title);
  titleView->addSubview(listenButton);
  titleView->addSubview(titleSctoll);
  v->addSubview(titleView);
  // Keeps the unfolded box height; topChanged never lets the box grow past it.
  oriTopHeight = static_cast<float>(titleView->height());

  // The video button, 40 below the box.
  if (!yupian.video.value_or("").empty()) {
    videoButton = UIButton::buttonWithType(UIButtonType::Custom);
    videoButton->setImage(UIImage::imageNamed("view_video"), UIControlStateNormal);
    videoButton->setFrame(CGRectMake(0, titleView->y() + topImageV->height() + 20, 153.341, 50.0025));
    videoButton->setCenter(CGPointMake(v->center().x, videoButton->center().y));
    videoButton->accessibilityLabel = "观看视频";
    videoButton->addTarget(me, &KpYuPianController::playVideo, UIControlEventTouchUpInside);
    v->addSubview(videoButton);
  }

  // The question panel, folded down to its handle.
  buttonView = UIView::create(CGRectMake(0, H - kHandle, W, H - 134));
  buttonView->setBackgroundColor(UIColor::clearColor());
  const double panelHeight = buttonView->height();
  // The background starts below the handle and fills the rest of the panel.
  buttonBgV = UIImageView::create(CGRectMake(0, kHandle, W, panelHeight - kHandle));
  buttonBgV->setImage(UIImage::imageNamed("kuang"));
  buttonView->addSubview(buttonBgV);
  auto handle = UIButton::buttonWithType(UIButtonType::Custom);
  handle->setImage(UIImage::imageNamed("menu_1"), UIControlStateNormal);
  handle->setFrame(CGRectMake(W / 2 - 60, 0, 120, kHandle));
  handle->accessibilityLabel = "题目";
  handle->addGestureRecognizer(UIPanGestureRecognizer::initWithTarget(me, &KpYuPianController::bottonViewDidPan));
  buttonView->addSubview(handle);
  v->addSubview(buttonView);

  const std::size_t n = yupian.questionListArray.size();
  // A horizontal pager with one page of width W - 20 for each question. With no questions its
  // content width is 0.
  sc = UIScrollView::create(CGRectMake(10, 46, W - 20, panelHeight - 56));
  sc->setContentSize(CGSizeMake((W - 20) * static_cast<double>(n), sc->height()));
  sc->pagingEnabled = true;
  // Cleared so that pages_ and anaDic index this build's questions from 0. showAnswer,
  // reopenQuestion and the editing lift all find pages through pages_.
  pages_.clear();
  anaDic.clear();
  for (std::size_t i = 0; i < n; ++i) {
    // Page i sits at i·(W - 20) - 10. With W = 375, page 0 is at -10 and page 1 at 345.
    auto page = UIScrollView::create(CGRectMake(static_cast<double>(i) * (W - 20) - 10, 0, W - 20, panelHeight - 56));
    auto contentView = questionPage(i, panelHeight);
    page->addSubview(contentView);
    // The page scrolls vertically over its content plus 40.
    page->setContentSize(CGSizeMake(W, contentView->height() + 40));
    sc->addSubview(page);
    pages_.push_back(page);
  }
  buttonView->addSubview(sc);
  // A resumed attempt shows what it holds, as answered.
  showHeldAnswers();

  if (!yupian.imageURL.value_or("").empty()) {
    auto pic = UIButton::buttonWithType(UIButtonType::Custom);
    pic->setFrame(CGRectMake(W - 55, 10, 30, 30));
    pic->setBackgroundImage(UIImage::imageNamed("pic"), UIControlStateNormal);
    pic->accessibilityLabel = "图片";
    pic->addTarget(me, &KpYuPianController::showPic, UIControlEventTouchUpInside);
    titleView->addSubview(pic);
  }
}

// Builds one question page. The controls of answer j are tied together by tags: the option or text
// field has kControlTagBase + j; the option's mark image or the blank's OK button has kMarkTagBase
// + j; the blank's correct-answer label has kMarkTagBase + j + kCorrectLabelOffset. The second
// parameter is not read.
std::shared_ptr<UIView> KpYuPianController::questionPage(std::size_t i, double) {
  auto me = self();
  const double W = UIScreen::mainScreen().bounds().size.width;
  const KpYuPianQuestionList& q = yupian.questionListArray[i];
  // Only the last page gets the submit button.
  const bool last = i + 1 == yupian.questionListArray.size();

  auto contentView = UIView::create();
  contentView->setTag(kContentTagBase + static_cast<int>(i));
  auto stem = UILabel::create();
  stem->setFont(UIFont::systemFontOfSize(13));
  stem->setNumberOfLines(0);
  stem->setText(q.content.value_or(""));
  const double stemHeight = UILabel_stringFrame::boundingRectWithSize(*stem, CGSizeMake(W - 40, 0)).height;
  stem->setFrame(CGRectMake(10, 15, W - 40, stemHeight));
  contentView->addSubview(stem);
  const double stemWidth = stem->width();

  // Type 1 builds choice options and type 3 builds blanks. Any other type shows only the stem and
  // the analysis.
  const int type = intValue(Value(q.type.value_or("")));
  for (std::size_t j = 0; j < q.answerListArray.size(); ++j) {
    const KpYuPianQuestionAnswerList& a = q.answerListArray[j];
    const int jj = static_cast<int>(j);
    if (type == 1) {
      auto option = MyBtn::buttonWithType(UIButtonType::Custom);
      // Options are 50 high, one every 65 below the stem: option 2 starts 15 + 130 below it.
      option->setFrame(CGRectMake(10, bottom(stem) + 15 + 65.0 * jj, stemWidth, 50));
      option->layer()->setCornerRadius(2);
      // A value of 1 here is what GetDaAn and showChoice treat as the right option.
      option->corrent = intValue(Value(a.isCorrect.value_or("")));
      option->setTag(kControlTagBase + jj);
      // sec and row carry the question index and answer index back to the handlers.
      option->sec = static_cast<int>(i);
      option->row = jj;
      option->setBackgroundImage(UIImage::imageNamed("chooseBg1"), UIControlStateNormal);
      option->setBackgroundImage(UIImage::imageNamed("chooseBg2"), UIControlStateSelected);
      option->addTarget(me, &KpYuPianController::GetDaAn, UIControlEventTouchUpInside);
      const double bw = option->width();
      const double bh = option->height();
      auto text = UILabel::create();
      text->setFont(UIFont::systemFontOfSize(13));
      text->setNumberOfLines(0);
      text->setText(a.content.value_or(""));
      const double hL = UILabel_stringFrame::boundingRectWithSize(*text, CGSizeMake(bw - 80, 0)).height;
      text->setBounds(CGRectMake(0, 0, bw - 50, hL));
      // The text is centred in the part of the button right of x = 50, clear of the mark image at
      // 10..40.
      text->setCenter(CGPointMake((bw + 50) / 2, bh / 2));
      text->setUserInteractionEnabled(false);
      option->addSubview(text);
      auto mark = UIImageView::create(CGRectMake(10, 10, 30, 30));
      mark->setTag(kMarkTagBase + jj);
      mark->setImage(UIImage::imageNamed(j < 5 ? kMarks[j] : "kuang"));
      option->addSubview(mark);
      contentView->addSubview(option);
    } else if (type == 3) {
      // For blank j the label sits 130·j below the stem and its field a further 130·j below the
      // label's bottom. For j = 1 the label is at +130 and the field at +290.
      auto label = UILabel::create(CGRectMake(10, bottom(stem) + 130.0 * jj, stemWidth - 50, 30));
      // The first 5 units, "正确答案:", are black and the answer after them is red.
      label->setAttributedText(redWithBlackPrefix("正确答案: " + a.content.value_or(""), 14, 5));
      label->setHidden(true);
      label->setTag(kCorrectLabelOffset + kMarkTagBase + jj);
      contentView->addSubview(label);
      auto field = UITextField::create(CGRectMake(10, bottom(label) + 130.0 * jj, stemWidth - 50, 30));
      field->setTag(kControlTagBase + jj);
      field->layer()->setCornerRadius(8);
      field->setClipsToBounds(true);
      field->layer()->setBorderColor(UIColor::lightGrayColor());
      field->layer()->setBorderWidth(1);
      field->accessibilityLabel = "填空" + std::to_string(i + 1) + "-" + std::to_string(j + 1);
      field->addTarget(me, &KpYuPianController::fieldBeganEditing, UIControlEventEditingDidBegin);
      field->addTarget(me, &KpYuPianController::fieldEndedEditing, UIControlEventEditingDidEnd);
      contentView->addSubview(field);
      auto ok = MyBtn::buttonWithType(UIButtonType::Custom);
      ok->setFrame(CGRectMake(field->x() + field->width(), field->y(), 30, 30));
      ok->setTag(kMarkTagBase + jj);
      ok->sec = static_cast<int>(i);
      ok->row = jj;
      // str holds the accepted answers; showBlank splits them at commas.
      ok->str = a.content.value_or("");
      ok->setBackgroundImage(UIImage::imageNamed("ok"), UIControlStateNormal);
      ok->accessibilityLabel = "确定" + std::to_string(i + 1) + "-" + std::to_string(j + 1);
      ok->addTarget(me, &KpYuPianController::tianKong, UIControlEventTouchUpInside);
      contentView->addSubview(ok);
    }
  }
  // The last option button or text field, if any, ends the answers.
  const int lastTag = static_cast<int>(q.answerListArray.size()) + 19;
  // viewWithTag can return the page itself, which is why it is excluded. With no answers, or no
  // view found, the answers end at 0.
  auto lastControl = q.answerListArray.empty() ? nullptr : contentView->viewWithTag(lastTag);
  const double b = lastControl && lastControl != contentView ? bottom(lastControl) : 0;
  contentView->setFrame(CGRectMake(10, 0, W - 20, b + 80));

  if (last) {
    auto submit = UIButton::buttonWithType(UIButtonType::Custom);
    // The button spans b + 20 to b + 70 in the right third of the page.
    submit->setFrame(CGRectMake(2 * W / 3 - 20, b + 20, W / 3 - 20, 50));
    submit->setBackgroundImage(UIImage::imageNamed("sub"), UIControlStateNormal);
    submit->setTag(kSubmitTag);
    submit->accessibilityLabel = "提交";
    submit->addTarget(me, &KpYuPianController::sub, UIControlEventTouchUpInside);
    contentView->addSubview(submit);
    contentView->bringSubviewToFront(submit);
  }

  // On the last page the analysis goes under the submit button, which would cover its first line.
  auto analysis = UILabel::create(CGRectMake(10, b + (last ? 80 : 20), W - 40, 30));
  auto analysisText = redWithBlackPrefix("解析: " + q.analysis.value_or(""), 15, 3);
  analysis->setAttributedText(analysisText);
  analysis->setBackgroundColor(UIColor::clearColor());
  analysis->setNumberOfLines(0);
  // Measured at the label's width with the height capped at 1000; the label gets 20 more.
  const double ah = boundingRectWithSize(*analysisText, CGSizeMake(analysis->width(), 1000),
                                         NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading)
                        .size.height;
  analysis->setHeight(ah + 20);
  analysis->setHidden(true);
  contentView->addSubview(analysis);
  // showChoice and showBlank reveal this label, and reopenQuestion hides it again.
  anaDic[i] = analysis;
  contentView->setHeight(bottom(analysis) + 30);
  return contentView;
}

// Moves the panel while the handle is dragged. The panel's bottom stays at the screen's bottom as
// its top moves.
void KpYuPianController::bottonViewDidPan(const std::shared_ptr<UIPanGestureRecognizer>& pan) {
  if (!pan) return;
  const double H = UIScreen::mainScreen().bounds().size.height;
  switch (pan->state()) {
    case UIGestureRecognizerState::Began:
      // The drag's translation is measured from where the panel stood when the drag began.
      firstY = static_cast<float>(buttonView->y());
      break;
    case UIGestureRecognizerState::Changed: {
      const double t = firstY + pan->translationInView(view()).y;
      // Outside the limits the panel stays where the last accepted move left it.
      if (t < 134 || t > H - kHandle) return;
      buttonView->setFrame(CGRectMake(0, t, buttonView->width(), H - t));
      bottonChanged();
      topChanged();
      break;
    }
    default:
      break;
  }
}

// Fits the panel background and every question page to the panel's new height, 56 less than the
// panel for the pages.
void KpYuPianController::bottonChanged() {
  const double W = UIScreen::mainScreen().bounds().size.width;
  buttonBgV->setFrame(CGRectMake(0, kHandle, buttonView->width(), buttonView->height() - kHandle));
  for (const auto& page : pages_) page->setFrame(CGRectMake(page->x(), 0, W, buttonView->height() - 56));
}

// Shrinks the passage box so that it ends 20 above the panel: its height is t - 104 from y = 84.
// For example, with oriTopHeight 280 and t = 300 the box becomes 196 high; with t = 400 it keeps
// 280.
void KpYuPianController::topChanged() {
  const double W = UIScreen::mainScreen().bounds().size.width;
  const float t = static_cast<float>(buttonView->y());
  if (t > oriTopHeight + 104) {
    titleView->setFrame(CGRectMake(10, 84, W - 20, oriTopHeight));
  } else {
    titleView->setFrame(CGRectMake(10, 84, W - 20, t - 104));
  }
  topImageV->setFrame(CGRectMake(0, 0, titleView->width(), titleView->height() + 20));
  // The text scroll keeps its y and stays 30 shorter than the box, as when it was built.
  titleSctoll->setFrame(CGRectMake(20, titleSctoll->y(), titleView->width() - 40, titleView->height() - 30));
}

// Taps on options with a question index outside the passage are ignored. The page is marked and
// the sound played before the answer goes to the sender.
void KpYuPianController::GetDaAn(const std::shared_ptr<MyBtn>& btn) {
  if (!btn || btn->sec < 0 || static_cast<std::size_t>(btn->sec) >= yupian.questionListArray.size()) return;
  const auto sec = static_cast<std::size_t>(btn->sec);
  const KpYuPianQuestionList& q = yupian.questionListArray[sec];
  showChoice(btn);
  boFangDuiCuo(btn->corrent == 1 ? "ui_yes" : "ui_no");
  const auto row = static_cast<std::size_t>(btn->row);
  // An option row without an answer record sends an empty answer id.
  const std::string answerId = row < q.answerListArray.size() ? q.answerListArray[row].questionAnswerId.value_or("") : "";
  // This page's choice post spells the id with a capital S; its fill-in post does not.
  KpZAnswerSender::shared().send(q.studentExaminationQuestionId.value_or(""), KpZJudging::choiceAnswer(answerId),
                                 "StudentExaminationQuestionId");
}

// Expects a valid sec; GetDaAn checks it and showAnswer only passes options found on a real page.
// Marks the chosen option and reveals the analysis.
void KpYuPianController::showChoice(const std::shared_ptr<MyBtn>& btn) {
  const auto sec = static_cast<std::size_t>(btn->sec);
  const KpYuPianQuestionList& q = yupian.questionListArray[sec];
  btn->setSelected(true);
  // One answer locks the question; only the submit button stays live.
  if (auto contentView = btn->superview()) {
    // Everything on the page loses touch except a view tagged kSubmitTag, which exists only on the
    // last page.
    for (const auto& sub : contentView->subviews()) sub->setUserInteractionEnabled(sub->tag() == kSubmitTag);
  }
  auto markOf = [](const std::shared_ptr<UIView>& view) { return std::dynamic_pointer_cast<UIImageView>(view); };
  if (btn->corrent == 1) {
    // The tag + 60 step goes from the option's tag to its mark image's tag, in the same way
    // tianKong steps from the OK button back to its field with - 60.
    if (auto mark = markOf(btn->viewWithTag(btn->tag() + 60))) mark->setImage(UIImage::imageNamed("dui"));
  } else {
    if (auto mark = markOf(btn->viewWithTag(btn->tag() + 60))) mark->setImage(UIImage::imageNamed("error"));
    auto contentView = btn->superview();
    // On a wrong choice every option whose isCorrect reads 1 also gets the right mark, so the
    // right answer is shown next to the error.
    for (std::size_t k = 0; contentView && k < q.answerListArray.size(); ++k) {
      if (intValue(Value(q.answerListArray[k].isCorrect.value_or(""))) != 1) continue;
      auto option = contentView->viewWithTag(kControlTagBase + static_cast<int>(k));
      if (auto mark = option ? markOf(option->viewWithTag(kMarkTagBase + static_cast<int>(k))) : nullptr) {
        mark->setImage(UIImage::imageNamed("dui"));
      }
    }
  }
  if (auto it = anaDic.find(sec); it != anaDic.end()) it->second->setHidden(false);
}

// Confirms one blank. It needs the page, the field and the correct-answer label. An empty field
// only shows a prompt and nothing is locked or sent.
void KpYuPianController::tianKong(const std::shared_ptr<MyBtn>& ok) {
  if (!ok || ok->sec < 0 || static_cast<std::size_t>(ok->sec) >= yupian.questionListArray.size()) return;
  auto contentView = ok->superview();
  if (!contentView) return;
  auto field = std::dynamic_pointer_cast<UITextField>(contentView->viewWithTag(ok->tag() - 60));
  if (!contentView->viewWithTag(ok->tag() + kCorrectLabelOffset) || !field) return;
  const std::string typed = field->text();
  if (typed.empty()) {
    ProgressHUD_Toast::showError("请输入答案");
    return;
  }
  boFangDuiCuo(showBlank(ok, typed) ? "ui_yes" : "ui_no");
  const KpYuPianQuestionList& q = yupian.questionListArray[static_cast<std::size_t>(ok->sec)];
  // The blank's answer index comes back from the OK button's tag.
  const auto row = static_cast<std::size_t>(ok->tag() - kMarkTagBase);
  const std::string answerId = row < q.answerListArray.size() ? q.answerListArray[row].questionAnswerId.value_or("") : "";
  // The answer is sent as the answer id, "|" and the typed text, with the same id-and-text form
  // showHeldAnswers builds from server answers.
  KpZAnswerSender::shared().send(q.studentExaminationQuestionId.value_or(""), answerId + "|" + typed);
}

// Expects a page that holds the field and the label; tianKong checks both, while showAnswer checks
// only the field. Locks the blank, shows the correct answer and judges the text.
bool KpYuPianController::showBlank(const std::shared_ptr<MyBtn>& ok, const std::string& typed) {
  auto contentView = ok->superview();
  auto label = contentView->viewWithTag(ok->tag() + kCorrectLabelOffset);
  auto field = std::dynamic_pointer_cast<UITextField>(contentView->viewWithTag(ok->tag() - 60));
  field->setText(typed);
  label->setHidden(false);
  label->setUserInteractionEnabled(false);
  field->setUserInteractionEnabled(false);
  ok->setUserInteractionEnabled(false);
  field->resignFirstResponder();
  const auto accepted = split(ok->str, ',');
  bool right = true;
  // The typed text may hold several parts separated by "^", and all of them must be among the
  // comma-separated answers. With "cat,cats": "cat" is right, and "cat^dog" is wrong.
  for (const auto& piece : split(typed, '^')) {
    if (std::find(accepted.begin(), accepted.end(), piece) == accepted.end()) right = false;
  }
  ok->setBackgroundImage(UIImage::imageNamed(right ? "dui" : "error"), UIControlStateNormal);
  if (auto it = anaDic.find(static_cast<std::size_t>(ok->sec)); it != anaDic.end()) it->second->setHidden(false);
  return right;
}

// Marks answer k of question i as given. The answer's id selects the option or blank, and for a
// blank its text is what is shown and judged. Only the first answer with a matching id is used;
// with no match nothing changes.
void KpYuPianController::showAnswer(std::size_t i, const std::string& answer) {
  if (i >= pages_.size() || i >= yupian.questionListArray.size()) return;
  const KpYuPianQuestionList& q = yupian.questionListArray[i];
  auto contentView = pages_[i]->viewWithTag(kContentTagBase + static_cast<int>(i));
  if (!contentView) return;
  // splitAnswer comes from KpZJudging and splits answer strings in the form this page sends.
  const auto [answerId, typed] = KpZJudging::splitAnswer(answer);
  for (std::size_t k = 0; k < q.answerListArray.size(); ++k) {
    if (q.answerListArray[k].questionAnswerId.value_or("") != answerId) continue;
    const int kk = static_cast<int>(k);
    if (auto option = std::dynamic_pointer_cast<MyBtn>(contentView->viewWithTag(kControlTagBase + kk))) {
      // An option button at the control tag means a choice; otherwise the blank needs both its OK
      // button and its text field.
      showChoice(option);
    } else if (auto ok = std::dynamic_pointer_cast<MyBtn>(contentView->viewWithTag(kMarkTagBase + kk));
               ok && std::dynamic_pointer_cast<UITextField>(contentView->viewWithTag(kControlTagBase + kk))) {
      showBlank(ok, typed);
    }
    return;
  }
}

// For each question, collects the server's answers and those the sender still keeps, and shows
// each in turn, so kept answers are applied last.
void KpYuPianController::showHeldAnswers() {
  const auto& questions = yupian.questionListArray;
  for (std::size_t i = 0; i < questions.size(); ++i) {
    const KpYuPianQuestionList& q = questions[i];
    // What the server holds (a choice's option id, each blank's text), then what this device keeps
    // until the server takes it.
    std::vector<std::string> answers;
    // The server's choice is read from the question only when the question is type 1.
    if (!q.myAnswer.value_or("").empty() && intValue(Value(q.type.value_or(""))) == 1) {
      answers.push_back(KpZJudging::choiceAnswer(*q.myAnswer));
    }
    for (const auto& a : q.answerListArray) {
      if (!a.myAnswer.value_or("").empty()) answers.push_back(a.questionAnswerId.value_or("") + "|" + *a.myAnswer);
    }
    const std::string id = q.studentExaminationQuestionId.value_or("");
    for (auto& kept : KpZAnswerSender::shared().kept(id)) answers.push_back(std::move(kept));
    for (const auto& answer : answers) showAnswer(i, answer);
  }
}

// Undoes the marks of the question with this id. For a choice every option is reopened; for blanks
// only the one whose id matches the refused answer is reopened. The analysis is hidden only when
// something was reopened.
void KpYuPianController::reopenQuestion(const std::string& questionId, const std::string& refused) {
  const auto& questions = yupian.questionListArray;
  for (std::size_t i = 0; i < questions.size() && i < pages_.size(); ++i) {
    const KpYuPianQuestionList& q = questions[i];
    if (q.studentExaminationQuestionId.value_or("") != questionId) continue;
    auto contentView = pages_[i]->viewWithTag(kContentTagBase + static_cast<int>(i));
    if (!contentView) continue;
    const std::string refusedId = KpZJudging::splitAnswer(refused).first;
    bool reopened = false;
    for (std::size_t k = 0; k < q.answerListArray.size(); ++k) {
      const int kk = static_cast<int>(k);
      auto control = contentView->viewWithTag(kControlTagBase + kk);
      if (auto option = std::dynamic_pointer_cast<MyBtn>(control)) {
        // A choice: every option is open again, unmarked.
        option->setSelected(false);
        option->setUserInteractionEnabled(true);
        if (auto mark = std::dynamic_pointer_cast<UIImageView>(option->viewWithTag(kMarkTagBase + kk))) {
          mark->setImage(UIImage::imageNamed(k < 5 ? kMarks[k] : "kuang"));
        }
        reopened = true;
      } else if (auto field = std::dynamic_pointer_cast<UITextField>(control)) {
        // A blank: the refused one opens again, its typed text kept to be confirmed again.
        if (q.answerListArray[k].questionAnswerId.value_or("") != refusedId) continue;
        auto ok = std::dynamic_pointer_cast<UIButton>(contentView->viewWithTag(kMarkTagBase + kk));
        // The correct-answer label is found at the OK button's tag plus kCorrectLabelOffset, as it
        // was built.
        if (auto correct = contentView->viewWithTag(kMarkTagBase + kk + kCorrectLabelOffset)) correct->setHidden(true);
        field->setUserInteractionEnabled(true);
        if (ok) {
          ok->setUserInteractionEnabled(true);
          ok->setBackgroundImage(UIImage::imageNamed("ok"), UIControlStateNormal);
        }
        reopened = true;
      }
    }
    if (auto it = anaDic.find(i); reopened && it != anaDic.end()) it->second->setHidden(true);
  }
}

// Each call replaces the player held in player with the new sound.
void KpYuPianController::boFangDuiCuo(const std::string& name) { player = KpScreenSound::play(name, "wav"); }

// Submits the attempt. A tap after the attempt was closed elsewhere, or while a submit is under
// way, is ignored.
void KpYuPianController::sub(const std::shared_ptr<UIButton>&) {
  if (closedElsewhere_ || requests_.onItsWay("submit")) return;
  ProgressHUD::showHUDAddedTo(view(), true);
  std::weak_ptr<KpYuPianController> weak = self();
  // Hides the HUD and shows the given message, or "提交失败" when that message is empty.
  auto failed = [weak](const Value& message) {
    auto me = weak.lock();
    if (!me) return;
    ProgressHUD::hideAllHUDsForView(me->view(), true);
    ProgressHUD_Toast::showError(stringValue(message).empty() ? Value("提交失败") : message);
  };
  // Answers that did not reach the server go first: it scores what it has stored.
  KpZAnswerSender::shared().flush(requests_.start("submit").guard([weak, failed](bool delivered, const std::string& why) {
    auto me = weak.lock();
    if (!me || me->closedElsewhere_) return;
    // When the flush fails, the reason is shown, or "请求失败" when it is empty, and nothing is
    // posted.
    if (!delivered) return failed(why.empty() ? Value("请求失败") : Value(why));
    const std::string examId = me->yupian.studentExaminationId.value_or("");
    // A second "submit" ticket guards the post itself.
    auto ticket = me->requests_.start("submit");
    KpNetwork::POSTWithURL(
        "/Examination/SubmitStudentExamination", Value{{"studentExaminationId", examId}},
        ticket.guard([weak, failed](const Value& reply) {
          auto me = weak.lock();
          if (!me) return;
          // Success is read with KpReply's IsOne rule; otherwise the reply's "message" is shown.
          if (!KpReply::succeeded(reply, KpReply::Reading::IsOne)) return failed(valueFor(reply, "message"));
          ProgressHUD::hideAllHUDsForView(me->view(), true);
          me->openResult();
        }),
        ticket.guard([failed](const Value&, const std::string&) { failed("请求失败"); }));
  }));
}

// Runs once: later calls return at once. Drops the requests under way, freezes the page, and opens
// the result screen.
void KpYuPianController::submittedElsewhere() {
  if (closedElsewhere_) return;
  closedElsewhere_ = true;
  requests_.dropAll();
  view()->endEditing(true);
  view()->setUserInteractionEnabled(false);
  ProgressHUD::hideAllHUDsForView(view(), true);
  ProgressHUD_Toast::showError("这次练习已在其他设备上提交");
  openResult();
}

// Sets top to "yupian" and passes it to the result screen with the examination id and where, or
// null when where is unset.
void KpYuPianController::openResult() {
  top = "yupian";
  auto result = KpScreenSlots::make("KpZTrainResultViewController",
                                    Value{{"studentExaminationId", yupian.studentExaminationId.value_or("")},
                                          {"where", where ? Value(*where) : Value(nullptr)},
                                          {"top", *top}});
  KpExerciseLinks::pushWhileOnTop(self(), result, true);
}

// Plays or pauses the passage audio. Each audio address has one player in musicDic, and the
// button's selected state means playing.
void KpYuPianController::soundClicks(const std::shared_ptr<UIButton>& btn) {
  const std::string audio = yupian.audio.value_or("");
  if (!isWebURL(audio)) {
    ProgressHUD_Toast::showError("当前没有音频文件");
    return;
  }
  if (!btn) return;
  auto& p = musicDic[audio];
  // A clip that played to its end is heard again from a new player, which starts at once.
  if (p && p->ob == 0 && p->end != 1) {
    p = TloAVPlayer::initWithFrame_andSongUrl(CGRectMake(0, 0, 1, 1), audio);
    btn->setBackgroundImage(UIImage::imageNamed("btn_listen_pressed"), UIControlStateNormal);
    btn->setBackgroundImage(UIImage::imageNamed("btn_listen_pressed"), UIControlStateSelected);
    btn->setSelected(true);
    return;
  }
  // A missing player, or one whose end is 1, is created again before the toggle.
  if (!p || p->end == 1) p = TloAVPlayer::initWithFrame_andSongUrl(CGRectMake(0, 0, 1, 1), audio);
  if (btn->isSelected()) {
    p->puasePlay();
    btn->setBackgroundImage(UIImage::imageNamed("btn_listen_normal"), UIControlStateNormal);
    btn->setBackgroundImage(UIImage::imageNamed("btn_listen_normal"), UIControlStateSelected);
  } else {
    p->startPlay();
    btn->setBackgroundImage(UIImage::imageNamed("btn_listen_pressed"), UIControlStateNormal);
    btn->setBackgroundImage(UIImage::imageNamed("btn_listen_pressed"), UIControlStateSelected);
  }
  // Flipped last, so the check above sees the state from before this tap.
  btn->setSelected(!btn->isSelected());
}

void KpYuPianController::playVideo(const std::shared_ptr<UIButton>&) {
  auto screen = KpScreenSlots::make("DWCustomPlayerViewController",
                                    Value{{"videoId", yupian.video.value_or("")}, {"videoTitle", ""}});
  // Without that screen nothing happens; it is pushed without animation.
  if (!screen) return;
  if (auto nav = navigationController()) nav->pushViewController(screen, false);
}

// Lays a full-size zoom view over a half-transparent black background; each tap adds a new one.
void KpYuPianController::showPic(const std::shared_ptr<UIButton>&) {
  auto v = view();
  zoomPictureView = PvZoomPicture::initWithFrame_backImage(v->bounds(), yupian.imageURL.value_or(""));
  zoomPictureView->setBackgroundColor(UIColor::blackColor()->colorWithAlphaComponent(0.5));
  zoomPictureView->setCenter(CGPointMake(zoomPictureView->center().x, v->center().y));
  v->addSubview(zoomPictureView);
}

// The passage must be set before loadViewIfNeeded, because loading runs viewDidLoad, which builds
// the page from yupian.
std::shared_ptr<KpYuPianController> KpYuPianController::initWitYuPian(const KpYuPian& passage) {
  auto page = create();
  page->setYupian(passage);
  page->loadViewIfNeeded();
  return page;
}

std::shared_ptr<UIView> KpYuPianController::yuPianView() {
  const double W = UIScreen::mainScreen().bounds().size.width;
  auto strip = UIView::create(CGRectMake(10, 74, W - 20, 50));
  auto image = UIImageView::create(strip->bounds());
  image->setImage(UIImage::imageNamed("classTitleBg"));
  strip->addSubview(image);
  auto title = UILabel::create(CGRectMake(50, 10, W - 120, 30));
  title->setText(yupian.name.value_or(""));
  title->setTextAlignment(NSTextAlignment::Center);
  strip->addSubview(title);
  // The two buttons are tagged 15 and 16, the tags topButtonClick tests. No targets are added
  // here.
  const char* names[] = {"video", "help"};
  for (int i = 0; i < 2; ++i) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRectMake(i == 0 ? 10 : W - 60, 10, 30, 30));
    button->setImage(UIImage::imageNamed(names[i]), UIControlStateNormal);
    button->setTag(15 + i);
    strip->addSubview(button);
  }
  return strip;
}

// Only logs which of the two strip buttons was tapped.
void KpYuPianController::topButtonClick(const std::shared_ptr<UIButton>& sender) {
  if (!sender) return;
  if (sender->tag() == 15) NSLog("语篇: 视频");
  if (sender->tag() == 16) NSLog("语篇: 帮助");
}

// Plays this passage's audio through the shared AudioPlayer, or stops it if it is busy. Without a
// web address it only shows the no-audio message.
void KpYuPianController::videoClick() {
  const std::string audio = yupian.audio.value_or("");
  if (!isWebURL(audio)) {
    ProgressHUD_Toast::showError("当前没有音频文件");
    return;
  }
  auto shared = AudioPlayer::sharedInstance();
  if (shared->isProcessing()) {
    shared->stop();
  } else {
    shared->playWithAudios(audio);
  }
}

// Scrolls the page that holds the field so the field ends 8 above the keyboard. For example, a
// field bottom of 600 with the keyboard top at 400 gives over = 208, and the page scrolls up by
// 208. Fields already clear of the keyboard are left alone.
void KpYuPianController::fieldBeganEditing(const std::shared_ptr<UITextField>& field) {
  std::shared_ptr<UIScrollView> page;
  for (const auto& p : pages_) {
    if (field && field->isDescendantOfView(p)) page = p;
  }
  if (!page) return;
  const CGRect keyboard = UIKeyboard::shared()->frameInWindow();
  const CGRect shown = field->convertRectToView(field->bounds(), nullptr);
  const double over = shown.origin.y + shown.size.height + 8 - keyboard.origin.y;
  if (over <= 0) return;
  // The first lift of a page records its inset and offset for fieldEndedEditing. A lift on another
  // page first restores the previous page.
  if (liftedPage_.lock() != page) {
    fieldEndedEditing(nullptr);
    liftedPage_ = page;
    liftedInset_ = page->contentInset();
    liftedOffset_ = page->contentOffset();
  }
  UIEdgeInsets inset = liftedInset_;
  // The bottom inset grows to the keyboard's height so the content can scroll that far.
  inset.bottom = std::max(inset.bottom, keyboard.size.height);
  page->setContentInset(inset);
  const CGPoint offset = page->contentOffset();
  UIView::animateWithDuration(UIKeyboard::kAnimationDuration,
                              [&] { page->setContentOffset(CGPointMake(offset.x, offset.y + over)); });
}

// Puts the lifted page back to its recorded inset and offset and forgets it. With no page lifted
// it does nothing.
void KpYuPianController::fieldEndedEditing(const std::shared_ptr<UITextField>&) {
  auto page = liftedPage_.lock();
  liftedPage_.reset();
  if (!page) return;
  page->setContentInset(liftedInset_);
  UIView::animateWithDuration(UIKeyboard::kAnimationDuration, [&] { page->setContentOffset(liftedOffset_); });
}

// Leaving the page stops the shared player and this passage's own clip.
void KpYuPianController::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  auto shared = AudioPlayer::sharedInstance();
  if (shared->isProcessing()) shared->stop();
  stop();
}

// Acts only when this passage's player exists and its ob is 1. Removing its entry means the next
// listen tap starts a new player.
void KpYuPianController::stop() {
  const std::string audio = yupian.audio.value_or("");
  if (audio.empty()) return;
  auto it = musicDic.find(audio);
  if (it == musicDic.end() || !it->second || it->second->ob != 1) return;
  it->second->puasePlay();
  it->second->removeAllNotice();
  musicDic.erase(it);
}

void KpYuPianController::touchesBegan(const UITouchSet& touches, UIEvent* event) {
  (void)touches, (void)event;
  // A touch on the page outside the fields ends editing, which also hides the keyboard.
  view()->endEditing(true);
}
