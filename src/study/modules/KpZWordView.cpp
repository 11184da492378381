/*
 * Builds one word card and answers its taps. build lays out the headword button, the syllable row,
 * the meaning label and the video button from top to bottom, each placed under the bottom edge of
 * the one above, then stores the height the card needs. Taps on the headword and the syllables go
 * to soundClickYin, which plays audio through the shared player, and the video button goes to
 * playvideo. GOGO and setAlertController share the one "video" request slot in requests_, and
 * their replies hold the card only weakly.
 */
#include "study/modules/KpZWordView.h"

#include <algorithm>

#include "Lib/audio/AudioPlayer.h"
#include "classify/ProgressHUD_Toast.h"
#include "foundation/Log.h"
#include "network/EnergyGet.h"
#include "network/KpNetwork.h"
#include "buttons/KpZ_Button.h"
#include "study/modules/KpExerciseLinks.h"
#include "support/KpScreenSlots.h"
#include "uikit/NSAttributedString.h"
#include "uikit/UIAlertController.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIViewController.h"
#include "network/KpReply.h"
#include "classify/KpLayout.h"

namespace {

using KpLayout::maxY;
using KpLayout::maxX;

// A syllable object's text value: "" for a JSON null or anything that is no text.
std::string syllableText(const Value& syllable, const char* key) { return stringValue(valueFor(syllable, key)); }

// The button sizes itself to its title, so a syllable's width follows its text. The audio rides on
// the button, where soundClickYin reads it back.
std::shared_ptr<KpZ_Button> syllableButton(const std::string& title, const std::string& audio) {
  auto b = KpZ_Button::buttonWithType(UIButtonType::Custom);
  b->setTitle(title, UIControlStateNormal);
  b->audio = audio;
  b->sizeToFit();
  return b;
}

}  // namespace

std::shared_ptr<KpZWordView> KpZWordView::initWithFrame_andWord(CGRect frame, const KpWord& word) {
  auto card = KpZWordView::create(frame);
  card->build(word);
  return card;
}

void KpZWordView::build(const KpWord& w) {
  auto me = self();
  // Every width below comes from the card's width at build time, so a later change to the frame
  // does not lay the card out again.
  const double cw = frame().size.width;

  // Everything of a card lies inside it; clipping to it also lets the renderer pass over the
  // cards scrolled out of sight instead of laying out their texts each frame.
  setClipsToBounds(true);
  auto bg = UIImageView::create(bounds());
  bg->setImage(UIImage::imageNamed("kuang"));
  addSubview(bg);
  bgimg = bg;

  // The headword, its phonetic symbol and the speaker icon, all one button.
  auto head = KpZ_Button::buttonWithType(UIButtonType::Custom);
  head->setFrame(CGRectMake(10, 10, cw - 19, 30));
  head->audio = w.audioUrl.value_or("");
  const std::string name = w.name.value_or("");
  const std::string phonetic = w.yinBiao.value_or("");
  // For example, a name of "apple" with the phonetic "/ˈæpl/" gives "apple /ˈæpl/". With no
  // phonetic, the text is the name alone, with no trailing space.
  const std::string text = phonetic.empty() ? name : name + " " + phonetic;
  auto styled = std::make_shared<NSAttributedString>(text);
  NSTextAttributes headword;
  headword.foregroundColor = UIColor::colorWithRed(110 / 255.0, 54 / 255.0, 17 / 255.0, 1);
  headword.font = UIFont::boldSystemFontOfSize(18);
  NSTextAttributes rest;
  rest.foregroundColor = UIColor::colorWithRed(140 / 255.0, 73 / 255.0, 22 / 255.0, 1);
  // Attributed ranges count UTF-16 units, so the name's length is taken in those units. For "apple
  // /ˈæpl/" the rest range is (5, 8), covering the space and the phonetic. The min keeps the range
  // length from going below zero.
  const std::size_t nameLength = utf16Length(name);
  styled->addAttributes(rest, NSMakeRange(nameLength, styled->length() - std::min(nameLength, styled->length())));
  styled->addAttributes(headword, NSMakeRange(0, nameLength));
  // The label sizes to its text, and the speaker icon then starts at the label's right edge,
  // centred on it vertically.
  auto label = UILabel::create(CGRectMake(0, 0, cw - 19, 100));
  label->setFont(UIFont::systemFontOfSize(15));
  label->setNumberOfLines(0);
  label->setAttributedText(styled);
  label->sizeToFit();
  auto icon = UIImageView::create(CGRectMake(label->frame().size.width, 0, 17, 17));
  icon->setImage(UIImage::imageNamed("wordaudio"));
  icon->setCenter(CGPointMake(icon->center().x, label->center().y));
  CGRect hf = head->frame();
  // The button ends 10 points past the icon, so the tap area spans the text and the speaker but no
  // more.
  hf.size.width = maxX(icon->frame()) + 10;
  head->setFrame(hf);
  // The label and the icon pass touches through, so a tap on either still reaches the headword
  // button.
  label->setUserInteractionEnabled(false);
  icon->setUserInteractionEnabled(false);
  head->addSubview(label);
  head->addSubview(icon);
  head->accessibilityLabel = name;
  head->addTarget(me, &KpZWordView::soundClickYin, UIControlEventTouchUpInside);

  // The syllable row under the headword.
  const double rowY = maxY(head->frame()) + 5;
  std::vector<std::shared_ptr<KpZ_Button>> row;
  const Value list = w.VocabularySyllableList.value_or(Value());
  if (list.is_array() && !list.empty()) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string title = syllableText(list[i], "Name");
      auto b = syllableButton(title, syllableText(list[i], "Audio"));
      // A lone syllable uses "onebtn". With three syllables the images run "anleft", "mid",
      // "anright".
      const char* image = list.size() == 1 ? "onebtn" : i == 0 ? "anleft" : i + 1 == list.size() ? "anright" : "mid";
      b->setBackgroundImage(UIImage::imageNamed(image), UIControlStateNormal);
      CGRect f = b->frame();
      // The first syllable starts at x 10 and each next one 2 points after the previous right
      // edge. A hidden syllable still holds its place in this chain.
      f.origin = CGPointMake(row.empty() ? 10 : maxX(row.back()->frame()) + 2, rowY);
      if (list.size() == 1) f.size.width += 5;
      b->setFrame(f);
      b->setHidden(title.empty());
      row.push_back(b);
    }
  } else if (!w.yinJie.value_or("").empty()) {
    auto b = syllableButton(*w.yinJie, "");
    b->setBackgroundImage(UIImage::imageNamed("onebtn"), UIControlStateNormal);
    b->setFrame(CGRectMake(10, rowY, b->frame().size.width, b->frame().size.height));
    row.push_back(b);
  }
  // A syllable without a name sizes to nothing; it keeps its place with the row's height, so the
  // meaning goes under the row even when the last syllable is the one without a name.
  double rowBottom = maxY(head->frame());
  // With no row, rowBottom stays at the headword's bottom, so the meaning then starts 10 points
  // under the headword.
  for (const auto& b : row) rowBottom = std::max(rowBottom, maxY(b->frame()));
  for (const auto& b : row) {
    if (b->isHidden()) b->setFrame(CGRectMake(b->frame().origin.x, rowY, b->frame().size.width, std::max(0.0, rowBottom - rowY)));
    b->addTarget(me, &KpZWordView::soundClickYin, UIControlEventTouchUpInside);
    addSubview(b);
  }
  const double meaningY = rowBottom + 10;

  // The part of speech and the meaning.
  auto meaning = UILabel::create(CGRectMake(10, meaningY, cw - 20, 30));
  const std::string pos = w.partOfSpeechName.value_or("");
  // For example, a part of speech "n." with the analysis "苹果" gives "[n.]苹果".
  meaning->setText(pos.empty() ? w.analysis.value_or("") : "[" + pos + "]" + w.analysis.value_or(""));
  meaning->setNumberOfLines(0);
  meaning->setFont(UIFont::systemFontOfSize(15));
  meaning->sizeToFit();

  // The video button, centred on the card's first height.
  auto video = KpZ_Button::buttonWithType(UIButtonType::Custom);
  video->setFrame(CGRectMake(cw - 40, 30, 30, 30));
  // The button is centred on the height the card was created with, not on lastHeight. It stays
  // hidden when the word has no video.
  video->setCenter(CGPointMake(video->center().x, bounds().size.height / 2));
  video->setBackgroundImage(UIImage::imageNamed("videoList"), UIControlStateNormal);
  video->video = w.video.value_or("");
  video->videoType = w.videoType.value_or("");
  video->accessibilityLabel = "视频";
  video->addTarget(me, &KpZWordView::playvideo, UIControlEventTouchUpInside);
  video->setHidden(video->video.empty());

  addSubview(video);
  addSubview(meaning);
  // The headword is added last, so it lies above the other subviews wherever they overlap.
  addSubview(head);
  word = w;
  // For a meaning 36 points high, lastHeight is 136. Only the background is stretched to it; the
  // card's own frame keeps its height.
  lastHeight = static_cast<float>(meaning->frame().size.height + 100);
  CGRect bf = bg->frame();
  bf.size.height = lastHeight;
  bg->setFrame(bf);
}

void KpZWordView::soundClickYin(const std::shared_ptr<UIButton>& sender) {
  // A sender that is not a KpZ_Button yields empty audio and so takes the same path as a word
  // without audio.
  auto button = std::dynamic_pointer_cast<KpZ_Button>(sender);
  const std::string audio = button ? button->audio : "";
  if (!KpExerciseLinks::isPlayableAudio(audio)) {
    ProgressHUD_Toast::showError(kNoAudioToast);
    return;
  }
  AudioPlayer::sharedInstance()->playWithAudios(audio);
}

void KpZWordView::playvideo(const std::shared_ptr<UIButton>& sender) {
  auto button = std::dynamic_pointer_cast<KpZ_Button>(sender);
  const std::string video = button ? button->video : "";
  if (video.empty()) {
    ProgressHUD_Toast::showError(kNoVideoToast);
    return;
  }
  KpExerciseLinks::pushVideo(viewController(), video);
}

void KpZWordView::GOGO(const std::shared_ptr<UIButton>& sender) {
  auto button = std::dynamic_pointer_cast<KpZ_Button>(sender);
  // One way to a video at a time: the question, the unlock it may ask for, then the player.
  if (!button || isAskingForVideo()) return;
  const Value fields{{"Video", button->video}, {"VideoType", button->videoType}};
  std::weak_ptr<KpZWordView> weak = self();
  // The started ticket is what isAskingForVideo reads. A tap that arrives while the ticket is out
  // returns at the check above.
  auto ticket = requests_.start("video");
  KpNetwork::GETWithURL(
      "/Video/playVideo", fields,
      ticket.guard([weak, button](const Value& reply) {
        auto card = weak.lock();
        if (!card) return;
        if (KpReply::succeeded(reply)) {
          // On a successful reply, code 1 asks for the unlock confirmation; any other code plays
          // the video at once.
          if (intValue(valueFor(reply, "code")) == 1) {
            card->setAlertController(button);
          } else {
            card->playvideo(button);
          }
        } else {
          ProgressHUD_Toast::showError(valueFor(reply, "message"));
        }
      }),
      ticket.guard([](const Value&, const std::string&) { NSLog("请求接口失败"); }));
}

void KpZWordView::setAlertController(const std::shared_ptr<UIButton>& sender) {
  auto button = std::dynamic_pointer_cast<KpZ_Button>(sender);
  auto presenter = viewController();
  if (!button || !presenter) return;
  auto alert = UIAlertController::alertControllerWithTitle("提示", kUnlockMessage, UIAlertControllerStyle::Alert);
  std::weak_ptr<KpZWordView> weak = self();
  // The request slot is checked again when the user confirms, because the card may be gone or
  // another video request may have started while the alert was shown.
  alert->addAction(UIAlertAction::actionWithTitle("确定", UIAlertActionStyle::Default, [weak, button](const std::shared_ptr<UIAlertAction>&) {
    auto asking = weak.lock();
    if (!asking || asking->isAskingForVideo()) return;
    const Value fields{{"Video", button->video}, {"VideoType", button->videoType}};
    auto ticket = asking->requests_.start("video");
    auto unlocked = ticket.guard([weak, button](const Value& reply) {
      auto card = weak.lock();
      if (!card) return;
      if (KpReply::succeeded(reply)) {
        card->playvideo(button);
      } else {
        ProgressHUD_Toast::showError(valueFor(reply, "message"));
      }
    });
    auto failed = ticket.guard([](const Value&, const std::string&) { NSLog("请求接口失败"); });
    // The energy refresh runs outside the guarded handlers, so it happens even when a guard drops
    // the reply.
    KpNetwork::GETWithURL(
        "/Video/VideoUnlock", fields,
        [unlocked](const Value& reply) {
          // The unlock takes energy blocks: the count shown everywhere follows what the server
          // holds, whoever is still there to show the video.
          EnergyGet::sharedInstance().getEnergy();
          unlocked(reply);
        },
        [failed](const Value& reply, const std::string& error) {
          // The server may have unlocked the video with only its reply lost.
          EnergyGet::sharedInstance().getEnergy();
          failed(reply, error);
        });
  }));
  // Cancel starts no request and leaves the slot free.
  alert->addAction(UIAlertAction::actionWithTitle("取消", UIAlertActionStyle::Cancel, nullptr));
  presenter->presentViewController(alert, true);
}

// Starting from the superview, the chain of ancestors is walked until one's next responder is a
// controller. A controller's root view answers with that controller.
std::shared_ptr<UIViewController> KpZWordView::viewController() const {
  for (auto v = superview(); v; v = v->superview()) {
    if (auto vc = std::dynamic_pointer_cast<UIViewController>(v->nextResponder())) return vc;
  }
  return nullptr;
}

double KpZWordView::getHeightByWidth_title_font(double width, const std::string& title,
                                                const std::shared_ptr<UIFont>& font) {
  // The height is measured on a label of the given width with unlimited lines, so long text wraps
  // and the label grows taller.
  auto label = UILabel::create(CGRectMake(0, 0, width, 0));
  label->setText(title);
  label->setFont(font);
  label->setNumberOfLines(0);
  label->sizeToFit();
  return label->frame().size.height;
}

double KpZWordView::getWidthWithTitle_font(const std::string& title, const std::shared_ptr<UIFont>& font) {
  // The width is measured on a 1000-point label with no line count set. Text wider than that comes
  // back capped at the label's width or wrapped.
  auto label = UILabel::create(CGRectMake(0, 0, 1000, 0));
  label->setText(title);
  label->setFont(font);
  label->sizeToFit();
  return label->frame().size.width;
}
