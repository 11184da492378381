// The spelling and "other" lesson pages: the example grid and box heights, the listen button
// (play, pause, resume, leaving, replay after the end), the server's switch hiding it, videos and
// the way into test training.
#include <gtest/gtest.h>

#include "ExerciseFixture.h"
#include "Lib/audio/TloAVPlayer.h"
#include "foundation/NSUserDefaults.h"
#include "media/RecordingAudioStream.h"
#include "study/modules/KpOtherController.h"
#include "study/modules/KpSpellWordController.h"
#include "uikit/UIImageView.h"
#include "uikit/UIScreen.h"
#include "uikit/TextLayout.h"
#include "uikit/UIFont.h"
#include "uikit/UILabel.h"
#include "uikit/UIScrollView.h"

namespace {

using LessonPagesTest = ExerciseTest;

void scrollToBottom(const std::shared_ptr<UIScrollView>& s) {
  s->setContentOffset(CGPointMake(0, std::max(0.0, s->contentSize().height - s->frame().size.height)));
  NSRunLoop::main().runUntilIdle();
}

// Every example gets the video "KPV0002". An empty audio URL leaves the listen button hidden, as
// SpellingVariants checks.
KpSpellWord spellWith(int examples, const std::string& audio) {
  Value list = Value::array();
  for (int i = 0; i < examples; ++i) list.push_back(Value{{"Video", "KPV0002"}});
  return KpSpellWord::initWithDictionary(
      Value{{"Name", "拼读"}, {"Analysis", "规则"}, {"Audio", audio}, {"Video", "KPV0001"}, {"VideoQuestionList", list}});
}

}  // namespace

TEST_F(LessonPagesTest, SpellingGridListenButtonAndVideosInThePlayer) {
  // Code 1 needs no swipes, because the first item is already showing.
  auto page = pageInPlayer<KpSpellWordController>(1);
  ASSERT_TRUE(page);
  shot("spelling-page");
  const CGSize screen = UIScreen::mainScreen().bounds().size;
  const double W = screen.width, H = screen.height;

  // Five examples, the third without video: its cell stays empty, the box ends under row two.
  auto box = page->pictureBox();
  // Three columns with four 20-point gaps: pbW = 3·bw + 80. At W = 320, pbW = 300 and bw = 73.33.
  // Cell 4 (column 1, row 1) is then at x = 113.33, y = 320.
  const double pbW = W - 20, bw = (pbW - 80) / 3;
  for (int i = 0; i < 5; ++i) {
    auto b = box->viewWithTag(KpSpellWordController::kExampleTagBase + i);
    if (i == 2) {
      EXPECT_FALSE(b);
      continue;
    }
    ASSERT_TRUE(b) << i;
    // Rows start at y = 260 and are 60 apart, and each cell is 40 high.
    EXPECT_TRUE(nearRect(b->frame(), CGRectMake(20 + (i % 3) * (bw + 20), 260 + (i / 3) * 60, bw, 40))) << i;
  }
  // Height 380 is the bottom of row two (260 + 60 + 40 = 360) plus a 20-point margin.
  EXPECT_TRUE(nearRect(box->frame(), CGRectMake(0, H / 3 + 40, pbW, 380)));
  // The enter button sits 30 in from the right edge and starts exactly at the box's bottom.
  EXPECT_TRUE(nearRect(page->enterButton()->frame(), CGRectMake(W - 160, maxY(box->frame()), 130, 50)));
  // The scroll content ends 20 below the enter button.
  EXPECT_EQ(page->scrollView()->contentSize().height, maxY(page->enterButton()->frame()) + 20);

  // Tap, tap, tap: play, pause, resume on one listen player.
  auto listen = page->listenButton();
  const std::string clip = *page->spellWord.audiourl;
  const std::string file = clip.substr(clip.rfind('/') + 1);
  // The taps run play, pause, resume. Only the middle tap leaves the button unselected, the image
  // normal and the stream stopped.
  const char* images[] = {"btn_listen_pressed", "btn_listen_normal", "btn_listen_pressed"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(driver.tap(listen)) << i;
    EXPECT_EQ(backgroundName(listen), images[i]) << i;
    EXPECT_EQ(listen->isSelected(), i != 1) << i;
    EXPECT_EQ(audio->streamForUrl(clip)->isPlaying(), i != 1) << i;
  }
  // A single load across all three taps shows that pause and resume reuse one player.
  EXPECT_EQ(loads(file), 1);
  // Held weakly so that the last check can see this first player has been released.
  std::weak_ptr<TloAVPlayer> first = page->listen().playerFor(clip);

  // Leaving ends the clip; back again, a tap makes a new player and plays it.
  scrollToBottom(page->scrollView());
  // Entering training records a screen with its arguments in `screens`. The page is scrolled to
  // the bottom first so the button can be reached.
  ASSERT_TRUE(driver.tap(UILocator::label("进入训练")));
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0].args["teachingTaskItemId"], "11111");
  EXPECT_EQ(screens[0].args["type"], "5");
  // Leaving the page drops the clip's player. The old stream is either gone or stopped.
  EXPECT_FALSE(page->listen().playerFor(clip));
  auto left = audio->streamForUrl(clip);
  EXPECT_TRUE(!left || !left->isPlaying());
  appNav()->popViewControllerAnimated(false);
  NSRunLoop::main().runUntilIdle();
  // Back at the top, where the listen button was tapped before.
  page->scrollView()->setContentOffset(CGPointMake(0, 0));
  ASSERT_TRUE(driver.tap(listen));
  EXPECT_EQ(backgroundName(listen), "btn_listen_pressed");
  // The new player loads the clip again, so the count rises to 2.
  EXPECT_EQ(loads(file), 2);

  // A clip played to its end is made anew by the next tap, which plays it.
  auto stream = audio->lastStream();
  // Simulates the stream becoming ready and then playing to its end. After that the player's `ob`
  // is back to 0.
  stream->fireReady(2);
  stream->fireEnded();
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(page->listen().playerFor(clip)->ob, 0);
  ASSERT_TRUE(driver.tap(listen));
  // The tap after the end builds a third player, which loads the file a third time and plays. The
  // first player is now expired.
  EXPECT_EQ(loads(file), 3);
  EXPECT_TRUE(audio->lastStream()->isPlaying());
  EXPECT_TRUE(listen->isSelected());
  EXPECT_TRUE(first.expired());

  // The example cell is found by its accessibility label. Tapping it pushes the video screen with
  // that id and an empty title, without animation.
  ASSERT_TRUE(driver.tap(labelled(box, "经典例题2")));
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[1].args, (Value{{"videoId", "KPV0003"}, {"videoTitle", ""}}));
  EXPECT_EQ(screens[1].screen->appearedAnimated, false);
}

TEST_F(LessonPagesTest, SpellingVariants) {
  // No examples: no heading, the picture box ends 20 under the picture.
  auto bare = push(KpSpellWordController::initWithSpell(spellWith(0, "http://127.0.0.1:9/a.wav")));
  // With no examples there is neither a grid nor a heading, so the box stays at 240 and the enter
  // button starts at its bottom.
  EXPECT_EQ(bare->pictureBox()->frame().size.height, 240);
  EXPECT_FALSE(driver.findText("———— 经典例题 ————"));
  EXPECT_DOUBLE_EQ(bare->enterButton()->frame().origin.y, maxY(bare->pictureBox()->frame()));
  EXPECT_FALSE(bare->listenButton()->isHidden());
  appNav()->popViewControllerAnimated(false);

  // Grid rows: six examples, the last cell without video, still end the box under row two.
  KpSpellWord six = spellWith(6, "");
  // With six examples and an empty video in the last one, the box still ends under row two (380).
  six.VideoQuestionList[5].Video = "";
  auto grid = push(KpSpellWordController::initWithSpell(six));
  EXPECT_EQ(grid->pictureBox()->frame().size.height, 380);
  // Empty audio hides the button. Calling soundClicks directly still shows the no-audio toast.
  EXPECT_TRUE(grid->listenButton()->isHidden());
  grid->soundClicks(grid->listenButton());
  EXPECT_TRUE(toastShows(KpListenPlayers::kNoAudioToast));
  appNav()->popViewControllerAnimated(false);

  // The server's switch hides the listen button even with audio.
  NSUserDefaults::standardUserDefaults().setObject("1", "IsShowReferrer");
  auto hidden = push(KpSpellWordController::initWithSpell(spellWith(1, "http://127.0.0.1:9/a.wav")));
  EXPECT_TRUE(hidden->listenButton()->isHidden());
  NSUserDefaults::standardUserDefaults().removeObjectForKey("IsShowReferrer");
}

TEST_F(LessonPagesTest, OtherPageWithAndWithoutVideo) {
  // Code 7 is reached after six swipes left.
  auto page = pageInPlayer<KpOtherController>(7);
  ASSERT_TRUE(page);
  shot("other-page");
  const CGSize screen = UIScreen::mainScreen().bounds().size;
  const double W = screen.width, H = screen.height;
  const CGRect cf = page->container()->frame();
  // The container sits at (10, 74), is W − 20 wide and a third of the screen high.
  EXPECT_TRUE(nearRect(cf, CGRectMake(10, 74, W - 20, H / 3)));
  const double linkY = maxY(cf) + 10;
  // The link row starts 10 below the container, and the picture box starts 40 below that. Its
  // height H − linkY − 100 makes it end at H − 60, where the enter button begins.
  EXPECT_TRUE(nearRect(page->pictureBox()->frame(), CGRectMake(10, linkY + 40, W - 20, H - linkY - 100)));
  EXPECT_TRUE(nearRect(page->enterButton()->frame(), CGRectMake(W - 160, H - 60, 130, 50)));
  ASSERT_TRUE(driver.tap(UILocator::label("播放视频")));
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0].args["videoId"], "KPV0002");
  appNav()->popViewControllerAnimated(false);
  NSRunLoop::main().runUntilIdle();
  ASSERT_TRUE(driver.tap(UILocator::label("进入训练")));
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[1].args["teachingTaskItemId"], "11117");
  EXPECT_EQ(screens[1].args["where"], "renwuliebiao");
  appNav()->popViewControllerAnimated(false);
  NSRunLoop::main().runUntilIdle();

  auto bare = KpOtherController::create();
  // A null video with no Audio key hides the picture box, the video button and the listen button.
  bare->other = KpOther::initWithDictionary(Value{{"Name", "其他"}, {"Analysis", "说明"}, {"Video", nullptr}});
  push(bare);
  EXPECT_TRUE(bare->pictureBox()->isHidden());
  EXPECT_TRUE(bare->videoButton()->isHidden());
  EXPECT_TRUE(bare->listenButton()->isHidden());
  // Counts the hidden "intwo" ring images among the view's direct subviews. Both are expected to
  // be hidden.
  int hiddenLinks = 0;
  for (const auto& v : bare->view()->subviews()) {
    auto image = std::dynamic_pointer_cast<UIImageView>(v);
    if (image && image->image() && image->image()->name() == "intwo" && image->isHidden()) ++hiddenLinks;
  }
  EXPECT_EQ(hiddenLinks, 2);
  // Without the picture box, the enter button moves up to 30 below the container.
  EXPECT_DOUBLE_EQ(bare->enterButton()->frame().origin.y, maxY(bare->container()->frame()) + 30);
}

// The rule text keeps the inner margin of its box from both sides, on both phone sizes.
TEST_F(LessonPagesTest, RuleTextKeepsTheBoxsMargin) {
  KpSpellWord spell = spellWith(1, "http://127.0.0.1:9/a.wav");
  spell.analysis = "跟读单词 red，注意每个字母的发音，再把单词拼写出来。第一步：听录音，看清单词的每一个字母。";
  for (const CGSize size : {CGSizeMake(320, 480), CGSizeMake(375, 667)}) {
    SCOPED_TRACE(size.width);
    UIScreen::mainScreen().setSize(size);
    auto spelling = push(KpSpellWordController::initWithSpell(spell));
    // The rule text's scroll view is the listen button's superview. Its last UILabel subview is
    // taken as the rule text.
    auto inner = std::dynamic_pointer_cast<UIScrollView>(spelling->listenButton()->superview());
    ASSERT_TRUE(inner);
    std::shared_ptr<UILabel> text;
    for (const auto& v : inner->subviews()) {
      if (auto l = std::dynamic_pointer_cast<UILabel>(v)) text = l;
    }
    ASSERT_TRUE(text);
    // The box: the smallest picture behind the scroll view that holds it.
    std::shared_ptr<UIView> box;
    for (const auto& v : inner->superview()->subviews()) {
      // Only image views whose frame holds the scroll view's frame are kept, and the narrowest of
      // these is taken as the box.
      if (!std::dynamic_pointer_cast<UIImageView>(v) || !CGRectContainsRect(v->frame(), inner->frame())) continue;
      if (!box || v->frame().size.width < box->frame().size.width) box = v;
    }
    ASSERT_TRUE(box);
    // Both frames are converted to window coordinates so the two margins can be compared directly.
    const CGRect t = text->convertRectToView(text->bounds(), nullptr), b = box->convertRectToView(box->bounds(), nullptr);
    EXPECT_GE(t.origin.x - b.origin.x, 20);
    EXPECT_GE(CGRectGetMaxX(b) - CGRectGetMaxX(t), 20);
    appNav()->popViewControllerAnimated(false);
    NSRunLoop::main().runUntilIdle();
  }
  UIScreen::mainScreen().setSize(UIScreen::kDefaultSize);
}

TEST_F(LessonPagesTest, RuleTextStaysClearOfTheRingsOnPhoneSizes) {
  // A rule far longer than its box: the box scrolls, shows whole lines only and its text ends
  // above the rings that join it to the picture box.
  std::string rule;
  // Twelve long lines, each ended by "\n", so the rule overflows its box on both sizes.
  for (int i = 1; i <= 12; ++i) rule += "第" + std::to_string(i) + "步：听录音，看清单词的每一个字母，用手指着字母跟读三遍。\n";
  KpSpellWord spell = spellWith(1, "http://127.0.0.1:9/a.wav");
  spell.analysis = rule;
  KpOther other = KpOther::initWithDictionary(
      Value{{"Name", "其他"}, {"Analysis", rule}, {"Audio", "http://127.0.0.1:9/a.wav"}, {"Video", "KPV0001"}});
  struct Size {
    double w, h;
  };
  for (const Size size : {Size{320, 480}, Size{375, 667}}) {
    SCOPED_TRACE(std::to_string(int(size.w)) + "x" + std::to_string(int(size.h)));
    UIScreen::mainScreen().setSize(CGSizeMake(size.w, size.h));
    auto spelling = push(KpSpellWordController::initWithSpell(spell));
    auto otherPage = KpOtherController::create();
    otherPage->other = other;
    struct Box {
      std::shared_ptr<UIButton> listen;
      std::shared_ptr<UIView> ringsHost;
    };
    // The spelling page keeps its rings in its scroll view, while the other page keeps them in its
    // view. The other page is pushed on top of the spelling page, which is why two pops follow.
    for (const Box& b : {Box{spelling->listenButton(), spelling->scrollView()}, Box{push(otherPage)->listenButton(), otherPage->view()}}) {
      auto inner = std::dynamic_pointer_cast<UIScrollView>(b.listen->superview());
      ASSERT_TRUE(inner);
      std::shared_ptr<UILabel> text;
      for (const auto& v : inner->subviews()) {
        if (auto l = std::dynamic_pointer_cast<UILabel>(v)) text = l;
      }
      ASSERT_TRUE(text);
      // The rule's scroll view frame, in the ring host's coordinates, so its bottom can be
      // compared with each ring's top.
      const CGRect innerInHost = inner->superview()->convertRectToView(inner->frame(), b.ringsHost);
      int rings = 0;
      for (const auto& v : b.ringsHost->subviews()) {
        auto image = std::dynamic_pointer_cast<UIImageView>(v);
        if (!image || !image->image() || image->image()->name() != "intwo") continue;
        ++rings;
        EXPECT_LT(maxY(innerInHost), image->frame().origin.y);
      }
      EXPECT_EQ(rings, 2);
      // The text area under the listen button holds a whole number of lines.
      const double shown = inner->frame().size.height - b.listen->frame().size.height;
      TextLayoutOptions fit;
      fit.width = text->frame().size.width;
      fit.height = shown;
      fit.font = text->font();
      // Laid out within exactly that height, the displayed text must measure the full height, so
      // the visible area ends on a line boundary.
      EXPECT_NEAR(TextLayout::measure(text->displayedText(), fit).height, shown, 1e-6);
      // At least two lines show. The label is taller than the area and the content is taller than
      // the frame, so the rule scrolls.
      EXPECT_GT(shown, 2 * text->font()->lineHeight());
      EXPECT_GT(text->frame().size.height, shown);
      EXPECT_GT(inner->contentSize().height, inner->frame().size.height);
    }
    appNav()->popViewControllerAnimated(false);
    appNav()->popViewControllerAnimated(false);
    NSRunLoop::main().runUntilIdle();
  }
  UIScreen::mainScreen().setSize(UIScreen::kDefaultSize);
}
