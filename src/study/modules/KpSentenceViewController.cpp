/*
 * Shows a sentence pattern: a pattern sentence with its blank shown in blue, the substitution
 * words under it, and a couplet sentence with its translation. These sit in one or two framed
 * scroll boxes, whose order depends on the structure value (1 or 2). getView picks the default
 * example, fills the four labels and, for those two layouts, builds the boxes with textBlock, then
 * lets fitWordsIntoView move the edge between the boxes. A tap on a word flies a copy of it onto
 * the blank; when the flight ends, the chosen example's texts go into the labels, which are
 * refitted, and the word buttons are drawn again. All sound goes through the shared AudioPlayer,
 * which is stopped when the page disappears.
 */
#include "study/modules/KpSentenceViewController.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Lib/audio/AudioPlayer.h"
#include "classify/ProgressHUD_Toast.h"
#include "classify/UILabel_stringFrame.h"
#include "study/modules/KpExerciseLinks.h"
#include "uikit/NSAttributedString.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "classify/KpLayout.h"

namespace {

using KpLayout::maxY;

// All four text labels share this font and unlimited lines, so the measurements in wordClick and
// fitLabel use the same metrics.
std::shared_ptr<UILabel> textLabel() {
  auto l = UILabel::create();
  l->setFont(UIFont::systemFontOfSize(14));
  l->setNumberOfLines(0);
  return l;
}

// Measures text with a throwaway label carrying the given font, so a shown label is not changed.
CGSize measure(const std::string& text, const std::shared_ptr<UIFont>& font, CGSize within) {
  auto l = UILabel::create();
  l->setFont(font);
  l->setText(text);
  return UILabel_stringFrame::boundingRectWithSize(*l, within);
}

}  // namespace

// The structure text is read as a number. Only 1 and 2 lead getView to build the boxes.
int KpSentenceViewController::layout() const { return static_cast<int>(intValue(Value(sentence.structure.value_or("")))); }

void KpSentenceViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  // tmpAnimateLabel must exist before getView, because textBlock adds it to the pattern's scroll
  // area.
  tmpAnimateLabel = UILabel::create();
  tmpAnimateLabel->setBackgroundColor(UIColor::clearColor());
  tmpAnimateLabel->setTextColor(UIColor::blueColor());
  tmpAnimateLabel->setFont(UIFont::systemFontOfSize(14));
  tmpAnimateLabel->setTextAlignment(NSTextAlignment::Center);
  const CGSize s = UIScreen::mainScreen().bounds().size;
  // The background is added first, so every later view lies over it.
  auto back = UIImageView::create(CGRectMake(0, 0, s.width, s.height));
  back->setImage(UIImage::imageNamed("back_02"));
  view()->addSubview(back);
  getView();
}

void KpSentenceViewController::viewDidDisappear(bool animated) {
  UIViewController::viewDidDisappear(animated);
  AudioPlayer::sharedInstance()->stop();
}

std::shared_ptr<NSAttributedString> KpSentenceViewController::patternText() const {
  const std::string before = sentence.sentenceBefore.value_or("");
  const std::string blank = sentence.sentenceBlank.value_or("");
  auto text = std::make_shared<NSAttributedString>(before + " " + blank + " " + sentence.sentenceAfter.value_or(""));
  NSTextAttributes blue;
  blue.foregroundColor = UIColor::blueColor();
  // Counted in UTF-16 units, so text beyond the basic plane before the blank keeps it in place.
  text->addAttributes(blue, NSMakeRange(utf16Length(before), utf16Length(blank) + 1));
  return text;
}

void KpSentenceViewController::fitLabel(const std::shared_ptr<UILabel>& label, double width) const {
  // The origin is kept and the size becomes the measured one, at most the given width.
  const CGSize need = UILabel_stringFrame::boundingRectWithSize(*label, CGSizeMake(width, 0));
  label->setFrame(CGRectMake(label->frame().origin.x, label->frame().origin.y, need.width, need.height));
}

void KpSentenceViewController::getView() {
  // upper_ is set only after a layout 1 or 2 page has been built, which stops the boxes from being
  // added twice.
  if (upper_) return;
  auto me = self();
  _sentenceLabel = textLabel();
  _tiHuanLabel = textLabel();
  _bottomSentenceLabel = textLabel();
  _transLabel = textLabel();

  // The example shown first: the last one marked default.
  for (std::size_t i = 0; i < sentence.sentenceArray.size(); ++i) {
    // When no example is default, index and the labels are left unchanged, and every isShow is
    // false, so every word becomes a button.
    auto& example = sentence.sentenceArray[i];
    if (example.isDefault == 1) {
      coupletText_ = example.couplet;
      transText_ = example.translate;
      _bottomSentenceLabel->setText(example.couplet.value_or(""));
      _tiHuanLabel->setText(example.WordTranslate.value_or(""));
      _transLabel->setText(example.translate.value_or(""));
      index = i;
      // The blank takes the default example's word, so patternText shows it.
      sentence.sentenceBlank = example.word;
      example.isShow = true;
    } else {
      example.isShow = false;
    }
  }
  _sentenceLabel->setAttributedText(patternText());

  const int kind = layout();
  // Other structure values stop here, with the labels filled but no boxes and no listen button.
  if (kind != 1 && kind != 2) return;
  const CGSize s = UIScreen::mainScreen().bounds().size;
  const double W = s.width, H = s.height;

  upper_ = UIView::create(CGRectMake(10, 64, W - 20, H / 3));
  const double bw = upper_->frame().size.width, bh = upper_->frame().size.height;
  auto upperFrame = UIImageView::create(CGRectMake(0, 30, bw, bh - 30));
  upperFrame->setImage(UIImage::imageNamed("kuang"));
  // The title strip (80 high) lies over the box's top; the scroll area starts under it, so that
  // its first line is not hidden behind the strip, and keeps its bottom edge.
  constexpr double kStripH = 80;
  // The scroll area starts at 80, under the strip. With H 667 (bh 222.33), layout 1 gives it a
  // height of 122.33, ending 20 above the box's bottom; layout 2 gives 142.33, ending at the
  // bottom.
  shangSC = UIScrollView::create(CGRectMake(10, kStripH, bw - 20, (kind == 1 ? bh - 90 : bh - 70) - (kStripH - 70)));
  auto strip = UIImageView::create(CGRectMake(0, 0, bw, kStripH));
  strip->setImage(UIImage::imageNamed("classTitleBg"));
  auto title = UILabel::create(CGRectMake(bw / 5, 5, bw * 3 / 5, 40));
  title->setText(sentence.name.value_or(""));
  // Dark ink on the light blue title picture (white did not read on it).
  title->setTextColor(UIColor::colorWithRed(0.12, 0.2, 0.27, 1));
  title->setFont(UIFont::systemFontOfSize(12));
  title->setTextAlignment(NSTextAlignment::Center);
  title->setNumberOfLines(0);
  // Layout 2 keeps its title at full size.
  title->adjustsFontSizeToFitWidth = kind == 1;
  title->minimumScaleFactor = kind == 1 ? 0.3 : 1.0;
  // The frame images are kept so that fitWordsIntoView can resize them with their boxes.
  upperFrame_ = upperFrame;
  upper_->addSubview(upperFrame);
  upper_->addSubview(shangSC);
  upper_->addSubview(strip);
  upper_->addSubview(title);
  view()->addSubview(upper_);

  auto buildLower = [&] {
    // The lower box has the same height as the upper one and lies 20 under it. The lambda captures
    // by reference and runs only inside getView.
    lower_ = UIView::create(CGRectMake(10, maxY(upper_->frame()) + 20, W - 20, H / 3));
    auto lowerFrame = UIImageView::create(lower_->bounds());
    lowerFrame->setImage(UIImage::imageNamed("kuang"));
    xiaSC = UIScrollView::create(CGRectMake(10, 10, lower_->frame().size.width - 20, lower_->frame().size.height - 20));
    lowerFrame_ = lowerFrame;
    lower_->addSubview(lowerFrame);
    lower_->addSubview(xiaSC);
    view()->addSubview(lower_);
    // The rings start 20 above the upper box's bottom and, being 50 and 55 high, bridge the 20 gap
    // into the lower box.
    const double top = maxY(upper_->frame()) - 20;
    auto left = UIImageView::create(CGRectMake(30, top, 10, 50));
    auto right = UIImageView::create(CGRectMake(W - 30, top, 10, 55));
    left->setImage(UIImage::imageNamed("intwo"));
    right->setImage(UIImage::imageNamed("intwo"));
    view()->addSubview(left);
    view()->addSubview(right);
    // Stored so that fitWordsIntoView moves them with the edge between the boxes.
    connectors_ = {left, right};
  };

  if (kind == 1) {
    textBlock(shangSC, _sentenceLabel, _tiHuanLabel, true);
    // The lower box is dropped only when the couplet or the translation is present and empty; an
    // absent value still counts as present.
    const bool hasCouplet = !(coupletText_ && coupletText_->empty()) && !(transText_ && transText_->empty());
    if (hasCouplet) {
      buildLower();
      textBlock(xiaSC, _bottomSentenceLabel, _transLabel, false);
    } else {
      CGRect sf = shangSC->frame();
      // Without a lower box, the upper scroll area grows to its content, at most H - 64, and the
      // box is kept at least H/3 tall. For content 400 with H 667, the area ends at 480, so upper_
      // becomes 480 high and its frame image 450.
      sf.size.height = std::min(shangSC->contentSize().height, H - 64);
      shangSC->setFrame(sf);
      CGRect uf = upper_->frame();
      uf.size.height = std::max(maxY(sf), H / 3);
      upper_->setFrame(uf);
      upperFrame->setFrame(CGRectMake(0, 30, bw, uf.size.height - 30));
    }
  } else {
    // Layout 2 puts the couplet in the upper box and the pattern, with its words, in the lower
    // one.
    buildLower();
    textBlock(shangSC, _bottomSentenceLabel, _transLabel, false);
    textBlock(xiaSC, _sentenceLabel, _tiHuanLabel, true);
  }
  // This must run after both blocks are laid out, since it compares their content sizes.
  fitWordsIntoView();

  auto listen = UIButton::buttonWithType(UIButtonType::Custom);
  // The listen button has a fixed place, 2H/3 + 94 from the top (538.67 for H 667), whatever the
  // boxes' sizes.
  listen->setFrame(CGRectMake(50, 2 * H / 3 + 94, W - 100, 50));
  listen->setTitle(kListenTitle, UIControlStateNormal);
  listen->setTitleColor(UIColor::orangeColor(), UIControlStateNormal);
  listen->titleLabel()->setFont(UIFont::systemFontOfSize(12));
  listen->setImage(UIImage::imageNamed("video"), UIControlStateNormal);
  listen->addTarget(me, &KpSentenceViewController::soundClick, UIControlEventTouchUpInside);
  view()->addSubview(listen);
}

void KpSentenceViewController::fitWordsIntoView() {
  // The words area is the scroll view holding showView.
  auto words = showView ? std::dynamic_pointer_cast<UIScrollView>(showView->superview()) : nullptr;
  if (!words) return;
  // The box of the substitution words takes what the other box leaves empty, so that on a short
  // screen its words show without scrolling as far as there is room.
  if (upper_ && lower_ && shangSC && xiaSC && upperFrame_ && lowerFrame_) {
    const bool wordsAbove = words == shangSC;
    auto other = wordsAbove ? xiaSC : shangSC;
    // For example, words content 300 in a 200-high area gives missing 100, and the other box, 222
    // high with content 150, gives spare 72, so the edge moves by 72. When either value is not
    // positive, move is not positive and nothing moves.
    const double missing = words->contentSize().height - words->frame().size.height;
    const double spare = other->frame().size.height - other->contentSize().height;
    const double move = std::floor(std::min(missing, spare));
    if (move > 0) {
      // How far the edge between the boxes goes down.
      const double down = wordsAbove ? move : -move;
      auto resize = [](const std::shared_ptr<UIView>& v, double dy, double dh) {
        CGRect f = v->frame();
        f.origin.y += dy;
        f.size.height += dh;
        v->setFrame(f);
      };
      // The outer boxes and connectors change in the view's space, while the frame images and
      // scroll areas inside lower_ keep their origins in its space and change only their heights.
      for (const auto& v : std::vector<std::shared_ptr<UIView>>{upper_, upperFrame_, shangSC}) resize(v, 0, down);
      resize(lower_, down, -down);
      for (const auto& v : std::vector<std::shared_ptr<UIView>>{lowerFrame_, xiaSC}) resize(v, 0, -down);
      for (const auto& v : connectors_) resize(v, down, 0);
    }
  }
  // Where the words still do not all fit, the area ends above a row it would cut, so that each
  // word shows whole or waits below for a scroll.
  double end = words->frame().size.height;
  for (const auto& v : showView->subviews()) {
    if (!std::dynamic_pointer_cast<UIButton>(v)) continue;
    // Button tops are taken in the scroll content's space (showView's y plus the button's y), with
    // the area resting at its top. An area 200 high with a 30-high row at 190 ends at 185.
    const double top = showView->frame().origin.y + v->frame().origin.y;
    if (top < end && top + v->frame().size.height > end) end = top - 5;
  }
  // The end > 0 check keeps a row that starts within 5 of the top from leaving a height of zero or
  // less.
  if (end < words->frame().size.height && end > 0) {
    CGRect f = words->frame();
    f.size.height = end;
    words->setFrame(f);
  }
}

void KpSentenceViewController::textBlock(const std::shared_ptr<UIScrollView>& area, const std::shared_ptr<UILabel>& first,
                                         const std::shared_ptr<UILabel>& second, bool pattern) {
  auto me = self();
  const double S = area->frame().size.width;
  // The first label starts at x 60, beside the 50-wide icon; the width bound S - 70 leaves 10 at
  // the right.
  const CGSize need = UILabel_stringFrame::boundingRectWithSize(*first, CGSizeMake(S - 70, 0));
  first->setFrame(CGRectMake(60, 0, need.width, need.height));
  auto icon = UIButton::buttonWithType(UIButtonType::Custom);
  icon->setFrame(CGRectMake(0, 0, 50, 50));
  icon->setImage(UIImage::imageNamed("video"), UIControlStateNormal);
  auto cover = UIButton::buttonWithType(UIButtonType::Custom);
  // A clear button on the first label's frame makes a tap on the sentence act like a tap on its
  // icon.
  cover->setFrame(first->frame());
  cover->setBackgroundColor(UIColor::clearColor());
  icon->accessibilityLabel = pattern ? "句型音频" : "对句音频";
  for (const auto& b : {icon, cover}) {
    // Pattern blocks play the example's audioURL, and couplet blocks play its coupletAudioURL,
    // through playCurrent.
    if (pattern) {
      b->addTarget(me, &KpSentenceViewController::labelClick1, UIControlEventTouchUpInside);
    } else {
      b->addTarget(me, &KpSentenceViewController::labelClick, UIControlEventTouchUpInside);
    }
  }
  const CGSize need2 = UILabel_stringFrame::boundingRectWithSize(*second, CGSizeMake(S - 70, 0));
  second->setFrame(CGRectMake(60, maxY(first->frame()) + 10, need2.width, need2.height));
  area->addSubview(first);
  area->addSubview(second);
  area->addSubview(icon);
  area->addSubview(cover);

  if (!pattern) {
    // A couplet block's content ends 10 below its second label.
    area->setContentSize(CGSizeMake(S, maxY(second->frame()) + 10));
    return;
  }
  showView = UIView::create(CGRectMake(10, maxY(second->frame()) + 10, S - 20, 40));
  showView->setBackgroundColor(UIColor::whiteColor()->colorWithAlphaComponent(0.3));
  zi = UILabel::create(CGRectMake(10, 10, S - 20, 15));
  zi->setText("替换词汇：");
  zi->setTextColor(UIColor::blackColor());
  zi->setFont(UIFont::systemFontOfSize(14));
  showView->addSubview(zi);
  area->addSubview(showView);
  // The returned value is the bottom of the last word button in showView's space, or 0 when there
  // are none.
  const double bottom = sortAndDrawBtnsTop();
  CGRect wf = showView->frame();
  // With 3 words and zi 15 high, the last row's button starts at 60 and ends at 90, so the panel
  // is 105 high.
  wf.size.height = bottom < 1 ? 40 : zi->frame().size.height + bottom;
  showView->setFrame(wf);
  area->setContentSize(CGSizeMake(S, maxY(wf) + 10));
  // The flying label shares the area with showView, so the word frames can be moved into its space
  // by adding showView's origin.
  area->addSubview(tmpAnimateLabel);
  tmpAnimateLabel->setHidden(true);
}

double KpSentenceViewController::sortAndDrawBtnsTop() {
  if (!showView) return 0;
  // The subviews are copied first, because removing views while iterating the live list would
  // change it.
  for (const auto& v : std::vector<std::shared_ptr<UIView>>(showView->subviews())) {
    if (std::dynamic_pointer_cast<UIButton>(v)) v->removeFromSuperview();
  }
  auto area = std::dynamic_pointer_cast<UIScrollView>(showView->superview());
  // Two columns, each half of the area's width less 40: an area 335 wide gives w 147.5, with
  // columns at x 10 and x 167.5.
  const double w = ((area ? area->frame().size.width : 0) - 40) / 2;
  const double ziH = zi ? zi->frame().size.height : 0;
  double result = 0;
  int n = 0;
  for (std::size_t i = 0; i < sentence.sentenceArray.size(); ++i) {
    const auto& example = sentence.sentenceArray[i];
    // The example whose word sits in the blank gets no button.
    if (example.isShow) continue;
    auto b = UIButton::buttonWithType(UIButtonType::Custom);
    b->setTitle(example.word.value_or(""), UIControlStateNormal);
    b->setTitleColor(UIColor::blueColor(), UIControlStateNormal);
    b->titleLabel()->setFont(UIFont::systemFontOfSize(13));
    b->setBackgroundImage(UIImage::imageNamed("button1"), UIControlStateNormal);
    b->setBackgroundImage(UIImage::imageNamed("button2"), UIControlStateSelected);
    // The tag carries the example's index in sentenceArray rather than the button count n, so
    // wordClick finds the right example even after a skipped one.
    b->setTag(kWordTagBase + static_cast<int>(i));
    b->addTarget(self(), &KpSentenceViewController::wordClick, UIControlEventTouchUpInside);
    // Rows are 35 apart and start 10 below zi.
    b->setFrame(CGRectMake(10 + (n % 2) * (w + 10), 10 + ziH + (n / 2) * 35, w, 30));
    showView->addSubview(b);
    result = maxY(b->frame());
    ++n;
  }
  return result;
}

void KpSentenceViewController::wordClick(const std::shared_ptr<UIButton>& sender) {
  if (!sender) return;
  const int position = sender->tag() - kWordTagBase;
  // A tag outside sentenceArray is ignored.
  if (position < 0 || static_cast<std::size_t>(position) >= sentence.sentenceArray.size()) return;
  if (_lastButton) _lastButton->setSelected(!_lastButton->isSelected());
  sender->setSelected(!sender->isSelected());
  _lastButton = sender;
  const auto chosen = static_cast<std::size_t>(position);

  // Where the blank starts in the pattern label, and how wide the word leaving it is.
  const auto font = _sentenceLabel->font();
  const CGRect lf = _sentenceLabel->frame();
  const std::string before = sentence.sentenceBefore.value_or("");
  // oneLine is the width of the text before the blank on a single line; wrapped is the same text
  // at the label's width.
  const CGSize oneLine = measure(before, font, CGSizeMake(FLT_MAX, 40));
  const CGSize wrapped = measure(before, font, CGSizeMake(lf.size.width, FLT_MAX));
  double x, y;
  const auto oneW = static_cast<long long>(oneLine.width), wrappedW = static_cast<long long>(wrapped.width);
  // For wrapped text, the remainder of the widths gives the x where the last line ends, and the y
  // of that line's top. For oneLine 500 by 17 and wrapped 200 by 51: x = origin + 100 and y = 34.
  if (oneLine.width > wrapped.width && wrappedW > 0) {
    x = lf.origin.x + static_cast<double>(oneW % wrappedW);
    y = wrapped.height - oneLine.height;
  } else {
    x = lf.origin.x + oneLine.width;
    y = lf.origin.y;
  }
  // b is the width of the word now in the blank, used to centre the flying word over it.
  const double b = measure(sentence.sentenceBlank.value_or(""), font, CGSizeMake(lf.size.width, 40)).width;

  const auto& example = sentence.sentenceArray[chosen];
  // The blank takes the new word before the flight, and patternText reads it when the flight
  // completes.
  sentence.sentenceBlank = example.word;
  tmpAnimateLabel->setText(example.word.value_or(""));
  // The button's frame is moved from showView's space into the area's space.
  CGRect from = sender->frame();
  from.origin.x += showView->frame().origin.x;
  from.origin.y += showView->frame().origin.y;
  tmpAnimateLabel->setFrame(from);
  tmpAnimateLabel->setHidden(false);
  if (auto area = tmpAnimateLabel->superview()) area->bringSubviewToFront(tmpAnimateLabel);
  // Only the chosen example is marked as shown, so the redraw leaves its word out and brings the
  // previous word back as a button.
  for (auto& e : sentence.sentenceArray) e.isShow = false;
  sentence.sentenceArray[chosen].isShow = true;

  // The flying word is centred over the old blank: for x 100, b 40 and a width of 147.5, tx = 100
  // + trunc(-53.75) = 47.
  const double tx = x + std::trunc((b - from.size.width) / 2);
  // A weak pointer keeps the completion from holding the page; if the page is gone, nothing is
  // updated.
  std::weak_ptr<KpSentenceViewController> weak = self();
  auto flying = tmpAnimateLabel;
  UIView::animateWithDuration(
      0.5, [flying, tx, y] { flying->setFrame(CGRectMake(tx, y, flying->frame().size.width, flying->frame().size.height)); },
      [weak, chosen](bool) {
        auto page = weak.lock();
        if (!page) return;
        page->tmpAnimateLabel->setHidden(true);
        const auto& e = page->sentence.sentenceArray[chosen];
        page->_sentenceLabel->setAttributedText(page->patternText());
        page->_bottomSentenceLabel->setText(e.couplet.value_or(""));
        page->_tiHuanLabel->setText(e.WordTranslate.value_or(""));
        page->_transLabel->setText(e.translate.value_or(""));
        // The widths come from each label's scroll area less 70, the same bounds textBlock used.
        const double patternWidth = (page->_sentenceLabel->superview() ? page->_sentenceLabel->superview()->frame().size.width : 0) - 70;
        const double coupletWidth = (page->_bottomSentenceLabel->superview() ? page->_bottomSentenceLabel->superview()->frame().size.width : 0) - 70;
        page->fitLabel(page->_sentenceLabel, patternWidth);
        page->fitLabel(page->_bottomSentenceLabel, coupletWidth);
        // Each second label is moved to 10 below its refitted first label before it is fitted.
        CGRect tf = page->_tiHuanLabel->frame();
        tf.origin.y = maxY(page->_sentenceLabel->frame()) + 10;
        page->_tiHuanLabel->setFrame(tf);
        page->fitLabel(page->_tiHuanLabel, patternWidth);
        CGRect rf = page->_transLabel->frame();
        rf.origin.y = maxY(page->_bottomSentenceLabel->frame()) + 10;
        page->_transLabel->setFrame(rf);
        page->fitLabel(page->_transLabel, coupletWidth);
        page->index = chosen;
        // The buttons are drawn again without the chosen word.
        page->sortAndDrawBtnsTop();
      });

  // The example's audio starts with the flight.
  const std::string audio = example.audioURL.value_or("");
  // An audio URL that isPlayableAudio rejects is skipped without a toast.
  if (KpExerciseLinks::isPlayableAudio(audio)) AudioPlayer::sharedInstance()->playWithAudios(std::vector<std::string>{audio});
}

void KpSentenceViewController::playCurrent(bool couplet) {
  std::string audio;
  // An index outside sentenceArray leaves the audio empty, which leads to the toast below.
  if (index < sentence.sentenceArray.size()) {
    const auto& e = sentence.sentenceArray[index];
    audio = (couplet ? e.coupletAudioURL : e.audioURL).value_or("");
  }
  // toPlayUrl is set even when the audio cannot be played.
  toPlayUrl = audio;
  if (!KpExerciseLinks::isPlayableAudio(audio)) {
    ProgressHUD_Toast::showError(kNoAudioToast);
    return;
  }
  AudioPlayer::sharedInstance()->playWithAudios(std::vector<std::string>{audio});
}

void KpSentenceViewController::labelClick1(const std::shared_ptr<UIButton>&) { playCurrent(false); }

void KpSentenceViewController::labelClick(const std::shared_ptr<UIButton>&) { playCurrent(true); }

void KpSentenceViewController::soundClick() {
  auto shared = AudioPlayer::sharedInstance();
  // Any sound already playing is stopped before the list is built.
  shared->stop();
  std::vector<std::string> list;
  if (index < sentence.sentenceArray.size()) {
    const auto& e = sentence.sentenceArray[index];
    const std::string pattern = e.audioURL.value_or(""), couplet = e.coupletAudioURL.value_or("");
    // The clips follow the boxes from top to bottom: pattern then couplet in layout 1, otherwise
    // couplet then pattern; unplayable ones are dropped.
    for (const auto& a : layout() == 1 ? std::vector<std::string>{pattern, couplet} : std::vector<std::string>{couplet, pattern}) {
      if (KpExerciseLinks::isPlayableAudio(a)) list.push_back(a);
    }
  }
  // The toast shows only when neither clip is playable.
  if (list.empty()) {
    ProgressHUD_Toast::showError(kNoAudioToast);
    return;
  }
  shared->playWithAudios(list);
}
