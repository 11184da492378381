/*
 * Builds the question-page pieces that two screens share, all sized from the main screen's bounds.
 * A page is usually assembled by taking the question's frame from questionTextBox or dragFrame,
 * adding options through optionButtons (with optionButton or the screen's own factory as `make`),
 * then wrapping the content with pageWrapper. Two tag conventions tie the pieces back together:
 * optionButton encodes question and option through KpZJudging::optionTag, which chosenOption
 * decodes against the group's option counts. videoButton tags page + 100000, which videoPlayer
 * subtracts to find the key noteVideo stored. Drag chips keep raw pointers into the question, so
 * that record must stay in place while they live.
 */
#include "questions/KpZQuestionViews.h"

#include <algorithm>

#include "net/WebImage.h"
#include "support/KpScreenSlots.h"
#include "KpZJudging.h"
#include "questions/QuestionDragButton.h"
#include "uikit/TextLayout.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "web/HTMLConverter.h"

double KpZQuestionViews::screenWidth() { return UIScreen::mainScreen().bounds().size.width; }

double KpZQuestionViews::screenHeight() { return UIScreen::mainScreen().bounds().size.height; }

bool KpZQuestionViews::isWebURL(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// Only the height of the measured size is returned; the caller fixes the width.
double KpZQuestionViews::textHeight(const std::string& text, double fontSize, double width, bool byChar) {
  return TextLayout::measure(text, UIFont::systemFontOfSize(fontSize), width, 0,
                             byChar ? NSLineBreakMode::ByCharWrapping : NSLineBreakMode::ByWordWrapping)
      .height;
}

std::shared_ptr<UILabel> KpZQuestionViews::label(CGRect frame, const std::string& text, double fontSize) {
  auto l = UILabel::create(frame);
  l->setText(text);
  l->setFont(UIFont::systemFontOfSize(fontSize));
  return l;
}

std::shared_ptr<UIImageView> KpZQuestionViews::frameImage(CGRect frame) {
  // The view starts at the image's own size, and setting the frame then stretches it to the
  // requested rectangle.
  auto v = UIImageView::withImage(UIImage::imageNamed("kuang"));
  v->setFrame(frame);
  return v;
}

std::shared_ptr<UILabel> KpZQuestionViews::stemLabel(const std::string& html, double width) {
  auto stem = UILabel::create();
  stem->setNumberOfLines(0);
  // When the HTML cannot be converted, the label keeps no text and is sized for nothing.
  if (auto styled = HTMLConverter::attributedStringFromHTML(html, 13)) {
    stem->setAttributedText(std::make_shared<NSAttributedString>(*styled));
  }
  // A height of 100000 lets the fit be as tall as the text needs. The fitted width is kept too, so
  // the label may be narrower than `width`.
  const CGSize fit = stem->sizeThatFits(CGSizeMake(width, 100000));
  stem->setFrame(CGRectMake(0, 0, fit.width, fit.height));
  return stem;
}

KpZQuestionViews::TextBox KpZQuestionViews::questionTextBox(const KpZTestTrainQuestion& q, bool textFillsBox) {
  const double W = screenWidth();
  TextBox t;
  // Example with W 375 and a two-line text fitted at 32: the box starts at (10, 10, 345, 72), and
  // the +10 below makes it 82 high.
  t.fitted = textHeight(q.questionContent, 13, W - 40);
  t.box = UIView::create(CGRectMake(10, 10, W - 30, t.fitted + 40));
  // With textFillsBox the label takes the box's size before the extra 10 is added, so it is W − 30
  // by fitted + 40 rather than W − 40 by fitted.
  t.text = label(textFillsBox ? CGRectMake(0, 0, t.box->width(), t.box->height()) : CGRectMake(0, 0, W - 40, t.fitted),
                 q.questionContent, 13);
  t.text->setNumberOfLines(0);
  t.box->addSubview(t.text);
  t.box->setHeight(t.box->height() + 10);
  if (!q.Img.empty() && isWebURL(q.Img)) {
    const double side = screenHeight() / 5;
    // The x is the box's own x (10), used inside the box's coordinates. The picture's top is the
    // text label's bottom, which is fitted or fitted + 40 depending on textFillsBox.
    auto picture = UIImageView::create(CGRectMake(t.box->x(), CGRectGetMaxY(t.text->frame()), side, side));
    picture->setBackgroundColor(UIColor::clearColor());
    picture->setContentMode(UIViewContentMode::ScaleAspectFit);
    WebImage::setImageWithURL(picture, q.Img);
    t.box->addSubview(picture);
    t.box->setHeight(CGRectGetMaxY(picture->frame()) + 10);
  }
  // The frame picture's height comes from fitted alone. The box's later growth for the extra 10 or
  // for a picture does not change it.
  t.kuang = frameImage(CGRectMake(0, 40, W - 20, t.fitted + 40));
  t.kuang->addSubview(t.box);
  return t;
}

std::shared_ptr<UIButton> KpZQuestionViews::optionButton(const std::string& content, CGRect frame, int answerIdx,
                                                         int questionIdx) {
  auto button = UIButton::buttonWithType(UIButtonType::Custom);
  button->setFrame(frame);
  button->setTitle(content, UIControlStateNormal);
  button->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
  button->titleLabel()->setFont(UIFont::systemFontOfSize(13));
  button->titleLabel()->setNumberOfLines(0);
  button->titleLabel()->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
  button->contentHorizontalAlignment = UIControlContentHorizontalAlignment::Left;
  // The leading image follows the option's index, e.g. option 2 shows "choose2".
  button->setImage(UIImage::imageNamed("choose" + std::to_string(answerIdx)), UIControlStateNormal);
  button->setBackgroundImage(UIImage::imageNamed("chooseBg1"), UIControlStateNormal);
  button->setBackgroundImage(UIImage::imageNamed("chooseBg2"), UIControlStateSelected);
  button->setTag(KpZJudging::optionTag(questionIdx, answerIdx));
  return button;
}

std::vector<std::shared_ptr<UIButton>> KpZQuestionViews::optionButtons(const KpZTestTrainQuestion& q, int questionIdx,
                                                                      double y, double fontSize, const MakeOption& make,
                                                                      double& bottom) {
  const double W = screenWidth();
  std::vector<std::shared_ptr<UIButton>> buttons;
  bottom = y;
  for (std::size_t a = 0; a < q.questionAnswerListArray.size(); ++a) {
    const auto& option = q.questionAnswerListArray[a];
    // An option with any imageUrl counts as a picture option: it gets an empty title and a fixed
    // height of 180, even when the URL is not a web URL and so no picture is added.
    const bool picture = !option.imageUrl.empty();
    const double h = picture ? 180 : textHeight(option.content, fontSize, W - 40) + 50;
    // Example at font 13 and a text 32 high: the button is 82 high, and the next option starts 82
    // lower.
    auto button = make(picture ? "" : option.content, CGRectMake(10, y, W - 40, h), static_cast<int>(a), questionIdx);
    if (picture && isWebURL(option.imageUrl)) {
      // This frame is inside the button, leaving the left 40 points for the "choose" image.
      auto image = UIImageView::create(CGRectMake(40, 10, button->width() - 40, 150));
      image->setContentMode(UIViewContentMode::ScaleAspectFit);
      image->setUserInteractionEnabled(false);
      WebImage::setImageWithURL(image, option.imageUrl);
      button->addSubview(image);
    }
    buttons.push_back(button);
    y += h;
    bottom = y;
  }
  return buttons;
}

std::shared_ptr<UIImageView> KpZQuestionViews::dragFrame(const std::shared_ptr<UIView>& view, const KpZTestTrainQuestion& q,
                                                        const std::shared_ptr<UILabel>& text, double fitted, bool aspectFit) {
  const double options = static_cast<double>(q.questionAnswerListArray.size());
  // Example: fitted 50 with 4 options gives a height of 50 + 40 + 160 + 20 = 270.
  auto kuang = frameImage(CGRectMake(0, 40, screenWidth() - 20, fitted + 40 + 40 * options + 20));
  view->addSubview(kuang);
  view->addSubview(text);
  if (!q.Img.empty() && isWebURL(q.Img)) {
    // Adding the picture after the text puts it above the text until loadDragPicture moves the
    // text below it.
    auto picture = UIImageView::create(CGRectMake(text->x(), kuang->y() + 10, kuang->width() - 20, screenHeight() / 5));
    picture->setBackgroundColor(UIColor::clearColor());
    if (aspectFit) picture->setContentMode(UIViewContentMode::ScaleAspectFit);
    view->addSubview(picture);
    loadDragPicture(picture, q.Img, text, kuang);
  }
  return kuang;
}

void KpZQuestionViews::loadDragPicture(const std::shared_ptr<UIImageView>& picture, const std::string& url,
                                       const std::shared_ptr<UILabel>& text, const std::shared_ptr<UIImageView>& kuang) {
  std::weak_ptr<UIImageView> weakPicture = picture;
  std::weak_ptr<UILabel> weakText = text;
  std::weak_ptr<UIImageView> weakKuang = kuang;
  // The callback holds weak pointers, so it keeps none of the three views alive. If any of them is
  // gone or no image came, nothing changes.
  WebImage::setImageWithURL(picture, url, nullptr,
                            [weakPicture, weakText, weakKuang](std::shared_ptr<UIImage> image, const std::string&,
                                                               const std::string&) {
                              auto pic = weakPicture.lock();
                              auto t = weakText.lock();
                              auto kv = weakKuang.lock();
                              if (!image || !pic || !t || !kv) return;
                              const CGSize s = image->size();
                              // This guard keeps the ratio arithmetic below from dividing by zero.
                              if (s.width <= 0 || s.height <= 0 || pic->width() <= 0 || pic->height() <= 0) return;
                              // The side with the larger image-to-frame ratio keeps its length,
                              // and the other shrinks. Frame 300×160 with image 600×200: 2 ≥ 1.25,
                              // so the height becomes 100. Image 200×400: 0.67 < 2.5, so the width
                              // becomes 80.
                              if (s.width / pic->width() < s.height / pic->height()) {
                                pic->setWidth(pic->height() * s.width / s.height);
                              } else {
                                pic->setHeight(pic->width() * s.height / s.width);
                              }
                              t->setY(CGRectGetMaxY(pic->frame()) + 10);
                              if (auto sv = pic->superview()) sv->bringSubviewToFront(pic);
                              kv->setHeight(kv->height() + pic->height() + 20);
                            });
}

// The chip stores the addresses of q and of its option vector and element. They stay valid only
// while q lives and its option list is not resized.
std::shared_ptr<QuestionDragButton> KpZQuestionViews::dragChip(CGRect frame, const KpZTestTrainQuestion& q, std::size_t i,
                                                               const std::shared_ptr<UILabel>& text) {
  auto chip = QuestionDragButton::create(frame);
  chip->setTitle(q.questionAnswerListArray[i].content, UIControlStateNormal);
  chip->destinarylabel = text;
  chip->answer = &q.questionAnswerListArray[i];
  chip->anserlistarray = &q.questionAnswerListArray;
  chip->question = &q;
  return chip;
}

std::shared_ptr<UIView> KpZQuestionViews::pageWrapper(const std::shared_ptr<UIView>& content, double height) {
  const double W = screenWidth();
  auto wrapper = UIView::create(CGRectMake(0, 0, W, height));
  wrapper->setBackgroundColor(UIColor::clearColor());
  auto scroller = UIScrollView::create(CGRectMake(0, 0, W, height));
  // Callers can find this scroller by its tag.
  scroller->setTag(99987);
  scroller->addSubview(content);
  // The content size uses the content's height at this call, and later growth of `content` is not
  // reflected.
  scroller->setContentSize(CGSizeMake(W, content->height()));
  wrapper->addSubview(scroller);
  return wrapper;
}

std::shared_ptr<UIButton> KpZQuestionViews::videoButton(double y, std::size_t page) {
  auto button = UIButton::buttonWithType(UIButtonType::Custom);
  // The fixed-size button is centred horizontally. Page 3 gets tag 100003.
  button->setFrame(CGRectMake((screenWidth() - 153.341) / 2, y, 153.341, 50.0025));
  button->setImage(UIImage::imageNamed("view_video"), UIControlStateNormal);
  button->setTag(static_cast<int>(page) + 100000);
  return button;
}

void KpZQuestionViews::noteVideo(std::map<std::string, std::string>& pageVideos, const KpZTestTrainQuestion& q,
                                 std::size_t page) {
  const std::string key = std::to_string(page);
  // Only the first question of a page that has a video sets the entry. If questions with videos A
  // then B share page 2, "2" maps to A. An empty video never registers.
  if (!q.video.empty() && !pageVideos.count(key)) pageVideos[key] = q.video;
}

std::shared_ptr<UIViewController> KpZQuestionViews::videoPlayer(const std::map<std::string, std::string>& pageVideos,
                                                                const UIControl& button) {
  // A tag of 100003 looks up key "3". A tag of any page with no entry yields null.
  const auto it = pageVideos.find(std::to_string(button.tag() - 100000));
  if (it == pageVideos.end()) return nullptr;
  return KpScreenSlots::make("DWCustomPlayerViewController", Value{{"videoId", it->second}, {"videoTitle", ""}});
}

std::optional<KpZQuestionViews::Chosen> KpZQuestionViews::chosenOption(const KpZTestTrainGroup& group, int tag) {
  std::vector<std::size_t> counts;
  // The counts are listed in group order, matching the question indices that optionTag encoded.
  for (const auto& q : group.qusetionListArray) counts.push_back(q.questionAnswerListArray.size());
  // A tag that does not decode against these counts gives no result. The pointers returned point
  // into `group` and are valid while it is unchanged.
  const auto decoded = KpZJudging::decodeOptionTag(tag, counts);
  if (!decoded) return std::nullopt;
  const auto& q = group.qusetionListArray[static_cast<std::size_t>(decoded->question)];
  return Chosen{decoded->question, &q, &q.questionAnswerListArray[static_cast<std::size_t>(decoded->option)]};
}
