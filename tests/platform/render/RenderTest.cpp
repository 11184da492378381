// The renderer draws what the view tree says: colours where the views are, text inside its
// label, images by content mode, clipping, hiding, opacity, transforms and layer order.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "Pixels.h"
#include "support/TestEnv.h"
#include "paint/CairoPaint.h"
#include "paint/ScaledCopies.h"
#include "paint/StylePainter.h"
#include "render/PngFile.h"
#include "render/ViewRenderer.h"
#include "uikit/UIApplication.h"
#include "quartz/CABasicAnimation.h"
#include "uikit/NSShadow.h"
#include "uikit/TextPainter.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIGraphics.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UITableViewDataSource.h"
#include "uikit/UIWindow.h"

namespace {

std::shared_ptr<UIColor> rgb(int r, int g, int b, double a = 1) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, a); }

const Rgb kBlue{40, 120, 200};
const Rgb kRed{220, 30, 30};
const Rgb kGreen{30, 180, 60};

std::shared_ptr<UIView> box(CGRect frame, const Rgb& c) {
  auto v = UIView::create(frame);
  v->setBackgroundColor(rgb(c.r, c.g, c.b));
  return v;
}

// A picture of width x height pixels, drawn by `draw`.
std::shared_ptr<UIImage> pictureDrawnBy(int width, int height, const std::function<void(cairo_t*)>& draw) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(s);
  draw(cr);
  cairo_destroy(cr);
  auto image = std::make_shared<UIImage>(s);
  cairo_surface_destroy(s);
  return image;
}

class RenderTest : public KpTest {
 protected:
  void SetUp() override {
    KpTest::SetUp();
    freshWindow();
  }
  void TearDown() override {
    window.reset();
    UIApplication::sharedApplication().reset();
    KpTest::TearDown();
  }
  Picture render(double scale = 1) { return Picture(ViewRenderer::renderToSurface(window, scale)); }
  void freshWindow() {
    window = UIWindow::create(CGRectMake(0, 0, 200, 150));
    window->setBackgroundColor(rgb(kBlue.r, kBlue.g, kBlue.b));
  }

  std::shared_ptr<UIWindow> window;
};

TEST_F(RenderTest, SmallScreenShowsLabelImageAndButtonOverTheBackground) {
  auto label = UILabel::create(CGRectMake(10, 10, 180, 30));
  label->setText("登录 Log in");
  label->setFont(UIFont::systemFontOfSize(17));
  label->setTextColor(UIColor::blackColor());
  window->addSubview(label);
  auto image = UIImageView::create(CGRectMake(10, 50, 40, 40));
  image->setImage(UIImage::imageWithColor(rgb(kGreen.r, kGreen.g, kGreen.b), CGSizeMake(8, 8)));
  window->addSubview(image);
  auto button = UIButton::buttonWithType(UIButtonType::Custom);
  button->setFrame(CGRectMake(60, 50, 120, 40));
  button->setBackgroundColor(rgb(kRed.r, kRed.g, kRed.b));
  button->setTitle("确定", UIControlStateNormal);
  button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  window->addSubview(button);

  Picture p = render();
  ASSERT_EQ(p.width(), 200);
  ASSERT_EQ(p.height(), 150);
  EXPECT_TRUE(p.at(5, 140).near(kBlue)) << p.at(5, 140);      // background where nothing is
  EXPECT_TRUE(p.at(30, 70).near(kGreen)) << p.at(30, 70);     // the image fills its view
  EXPECT_TRUE(p.at(62, 52).near(kRed)) << p.at(62, 52);       // the button's own colour
  EXPECT_GT(p.ink(10, 10, 180, 30, kBlue).count, 40);         // the label's text is drawn
  EXPECT_GT(p.ink(60, 50, 120, 40, kRed).count, 20);          // and the button's title
  EXPECT_GE(p.colours(0, 0, 200, 150), 5u);
  // The label draws nothing outside its frame.
  EXPECT_EQ(p.ink(0, 0, 200, 10, kBlue).count, 0);
}

TEST_F(RenderTest, ScaleMultipliesPixels) {
  window->addSubview(box(CGRectMake(50, 50, 10, 10), kRed));
  Picture p = render(2);
  ASSERT_EQ(p.width(), 400);
  EXPECT_TRUE(p.at(105, 105).near(kRed));
  EXPECT_TRUE(p.at(95, 95).near(kBlue));
}

// One scene per row: how it is built and the colour expected at a point.
struct SceneCase {
  const char* name;
  std::function<void(UIWindow&)> build;
  int x, y;
  Rgb expected;
};

class RenderSceneTest : public RenderTest, public ::testing::WithParamInterface<SceneCase> {};

TEST_P(RenderSceneTest, PixelShowsTheRightThing) {
  const auto& c = GetParam();
  c.build(*window);
  Picture p = render();
  EXPECT_TRUE(p.at(c.x, c.y).near(c.expected, 8)) << c.name << ": " << p.at(c.x, c.y) << " expected " << c.expected;
}

const Rgb kHalfRedOnBlue{(220 + 40) / 2, (30 + 120) / 2, (30 + 200) / 2};

INSTANTIATE_TEST_SUITE_P(
    Scenes, RenderSceneTest,
    ::testing::Values(
        SceneCase{"clipping parent hides the overflow",
                  [](UIWindow& w) {
                    auto parent = UIView::create(CGRectMake(10, 10, 50, 50));
                    parent->setClipsToBounds(true);
                    parent->addSubview(box(CGRectMake(0, 0, 100, 100), kRed));
                    w.addSubview(parent);
                  },
                  80, 30, kBlue},
        SceneCase{"a pager scrolled to its second page shows that page",
                  [](UIWindow& w) {
                    // Both pages clip; the first lies wholly outside the pager's visible bounds.
                    auto pager = UIView::create(CGRectMake(10, 10, 100, 100));
                    pager->setClipsToBounds(true);
                    for (int i = 0; i < 2; ++i) {
                      auto page = box(CGRectMake(100.0 * i, 0, 100, 100), i == 0 ? kGreen : kRed);
                      page->setClipsToBounds(true);
                      page->addSubview(box(CGRectMake(10, 10, 20, 20), kGreen));
                      pager->addSubview(page);
                    }
                    pager->setBounds(CGRectMake(100, 0, 100, 100));
                    w.addSubview(pager);
                  },
                  60, 60, kRed},
        SceneCase{"no clipping lets it show",
                  [](UIWindow& w) {
                    auto parent = UIView::create(CGRectMake(10, 10, 50, 50));
                    parent->addSubview(box(CGRectMake(0, 0, 100, 100), kRed));
                    w.addSubview(parent);
                  },
                  80, 30, kRed},
        SceneCase{"hidden view and its subtree are skipped",
                  [](UIWindow& w) {
                    auto v = box(CGRectMake(10, 10, 50, 50), kRed);
                    v->addSubview(box(CGRectMake(0, 0, 20, 20), kGreen));
                    v->setHidden(true);
                    w.addSubview(v);
                  },
                  15, 15, kBlue},
        SceneCase{"half alpha blends with what is below",
                  [](UIWindow& w) {
                    auto v = box(CGRectMake(10, 10, 50, 50), kRed);
                    v->setAlpha(0.5);
                    w.addSubview(v);
                  },
                  30, 30, kHalfRedOnBlue},
        SceneCase{"alpha of a parent applies to the whole group",
                  [](UIWindow& w) {
                    auto parent = UIView::create(CGRectMake(10, 10, 50, 50));
                    parent->setAlpha(0.5);
                    parent->addSubview(box(CGRectMake(0, 0, 50, 50), kGreen));
                    parent->addSubview(box(CGRectMake(0, 0, 50, 50), kRed));  // covers the green fully
                    w.addSubview(parent);
                  },
                  30, 30, kHalfRedOnBlue},
        SceneCase{"rounded corner leaves the corner out",
                  [](UIWindow& w) {
                    auto v = box(CGRectMake(10, 10, 60, 60), kRed);
                    v->layer()->setCornerRadius(20);
                    w.addSubview(v);
                  },
                  11, 11, kBlue},
        SceneCase{"border is drawn inside the edge",
                  [](UIWindow& w) {
                    auto v = box(CGRectMake(10, 10, 60, 60), kRed);
                    v->layer()->setBorderWidth(4);
                    v->layer()->setBorderColor(rgb(kGreen.r, kGreen.g, kGreen.b));
                    w.addSubview(v);
                  },
                  11, 40, kGreen},
        SceneCase{"translation moves the view",
                  [](UIWindow& w) {
                    auto v = box(CGRectMake(10, 10, 20, 20), kRed);
                    v->setTransform(CGAffineTransformMakeTranslation(100, 0));
                    w.addSubview(v);
                  },
                  120, 20, kRed},
        SceneCase{"scale grows the view about its centre",
                  [](UIWindow& w) {
                    auto v = box(CGRectMake(50, 50, 20, 20), kRed);
                    v->setTransform(CGAffineTransformMakeScale(3, 3));
                    w.addSubview(v);
                  },
                  35, 60, kRed},
        SceneCase{"quarter turn swaps the extent",
                  [](UIWindow& w) {
                    auto v = box(CGRectMake(40, 70, 100, 10), kRed);  // a bar, centre (90, 75)
                    v->setTransform(CGAffineTransformMakeRotation(M_PI / 2));
                    w.addSubview(v);
                  },
                  90, 40, kRed},
        SceneCase{"later subview is on top",
                  [](UIWindow& w) {
                    w.addSubview(box(CGRectMake(10, 10, 50, 50), kRed));
                    w.addSubview(box(CGRectMake(30, 30, 50, 50), kGreen));
                  },
                  40, 40, kGreen},
        SceneCase{"plain sublayer shares the z-order with subviews",
                  [](UIWindow& w) {
                    w.addSubview(box(CGRectMake(10, 10, 50, 50), kRed));
                    auto layer = CALayer::layer();
                    layer->setFrame(CGRectMake(0, 0, 200, 150));
                    layer->setBackgroundColor(rgb(kGreen.r, kGreen.g, kGreen.b));
                    w.layer()->addSublayer(layer);  // above the red view
                  },
                  30, 30, kGreen},
        SceneCase{"aspect fit leaves bars beside a square image",
                  [](UIWindow& w) {
                    auto iv = UIImageView::create(CGRectMake(0, 0, 200, 100));
                    iv->setImage(UIImage::imageWithColor(rgb(kRed.r, kRed.g, kRed.b), CGSizeMake(10, 10)));
                    iv->setContentMode(UIViewContentMode::ScaleAspectFit);
                    w.addSubview(iv);
                  },
                  20, 50, kBlue},
        SceneCase{"aspect fill covers the view",
                  [](UIWindow& w) {
                    auto iv = UIImageView::create(CGRectMake(0, 0, 200, 100));
                    iv->setImage(UIImage::imageWithColor(rgb(kRed.r, kRed.g, kRed.b), CGSizeMake(10, 10)));
                    iv->setContentMode(UIViewContentMode::ScaleAspectFill);
                    w.addSubview(iv);
                  },
                  20, 50, kRed},
        SceneCase{"centre mode keeps the image size",
                  [](UIWindow& w) {
                    auto iv = UIImageView::create(CGRectMake(0, 0, 200, 100));
                    iv->setImage(UIImage::imageWithColor(rgb(kRed.r, kRed.g, kRed.b), CGSizeMake(10, 10)));
                    iv->setContentMode(UIViewContentMode::Center);
                    w.addSubview(iv);
                  },
                  90, 50, kBlue},
        SceneCase{"layer contents with aspect fill gravity",
                  [](UIWindow& w) {
                    auto layer = CALayer::layer();
                    layer->setFrame(CGRectMake(0, 0, 200, 150));
                    layer->setContents(UIImage::imageWithColor(rgb(kGreen.r, kGreen.g, kGreen.b), CGSizeMake(4, 2)));
                    layer->setContentsGravity(kCAGravityResizeAspectFill);
                    w.layer()->addSublayer(layer);
                  },
                  100, 140, kGreen}),
    [](const ::testing::TestParamInfo<SceneCase>& info) {
      std::string n = info.param.name;
      for (auto& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

class Painted : public UIView {
 public:
  using UIView::UIView;
  void drawRect(CGRect rect) override {
    cairo_t* cr = UIGraphicsGetCurrentContext();
    ASSERT_NE(cr, nullptr);
    ++calls;
    // Bounds space: (0, 0) is the view's top-left corner.
    cairo_set_source_rgb(cr, kRed.r / 255.0, kRed.g / 255.0, kRed.b / 255.0);
    cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width / 2, rect.size.height);
    cairo_fill(cr);
  }
  int calls = 0;
};

TEST_F(RenderTest, DrawRectPaintsInTheViewsOwnSpaceUnderItsSubviews) {
  auto painted = std::make_shared<Painted>(CGRectMake(100, 20, 80, 40));
  painted->addSubview(box(CGRectMake(0, 0, 10, 10), kGreen));
  window->addSubview(painted);
  Picture p = render();
  EXPECT_EQ(painted->calls, 1);
  EXPECT_TRUE(p.at(130, 40).near(kRed)) << p.at(130, 40);   // left half painted
  EXPECT_TRUE(p.at(170, 40).near(kBlue)) << p.at(170, 40);  // right half left alone
  EXPECT_TRUE(p.at(105, 25).near(kGreen)) << p.at(105, 25); // the subview draws over it
}

// A screen's own control built on a built-in one: the base class paints, the subclass adds.
class UnderlinedLabel : public UILabel {
 public:
  using UILabel::UILabel;
  void drawRect(CGRect rect) override {
    UILabel::drawRect(rect);
    CGRect b = bounds();
    CairoPaint::fillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, b.size.height - 3, b.size.width, 3),
                         rgb(kRed.r, kRed.g, kRed.b));
  }
};

TEST_F(RenderTest, ASubclassPaintsOverWhatItsBuiltInClassPaints) {
  auto label = std::make_shared<UnderlinedLabel>(CGRectMake(0, 50, 200, 40));
  label->setText("ABC");
  label->setFont(UIFont::systemFontOfSize(20));
  label->setTextColor(UIColor::whiteColor());
  window->addSubview(label);
  Picture p = render();
  EXPECT_GT(p.ink(0, 55, 200, 30, kBlue).count, 20);  // the label's own text
  EXPECT_TRUE(p.at(100, 88).near(kRed)) << p.at(100, 88);
}

// A view whose picture has no room yet (before layout gives it a size).
class EmptyImageSlot : public UIView {
 public:
  using UIView::UIView;
  void drawRect(CGRect) override {
    UIImageDrawInRect(UIImage::imageWithColor(rgb(kRed.r, kRed.g, kRed.b), {4, 4}), CGRectMake(0, 0, 0, 10));
  }
};

TEST_F(RenderTest, ImageDrawnIntoAnEmptyRectangleLeavesTheRestOfTheScreenDrawn) {
  window->addSubview(std::make_shared<EmptyImageSlot>(CGRectMake(0, 0, 50, 50)));
  window->addSubview(box(CGRectMake(100, 20, 40, 40), kGreen));
  Picture p = render();
  EXPECT_TRUE(p.at(120, 40).near(kGreen)) << p.at(120, 40);
  EXPECT_TRUE(p.at(20, 20).near(kBlue)) << p.at(20, 20);
}

TEST_F(RenderTest, LabelAlignmentPlacesTheText) {
  struct Row {
    NSTextAlignment alignment;
  };
  for (Row row : {Row{NSTextAlignment::Left}, Row{NSTextAlignment::Center}, Row{NSTextAlignment::Right}}) {
    SCOPED_TRACE(static_cast<int>(row.alignment));
    freshWindow();
    auto label = UILabel::create(CGRectMake(0, 50, 200, 40));
    label->setText("ABC");
    label->setFont(UIFont::systemFontOfSize(20));
    label->setTextColor(UIColor::whiteColor());
    label->setTextAlignment(row.alignment);
    window->addSubview(label);
    Picture p = render();
    auto ink = p.ink(0, 50, 200, 40, kBlue);
    ASSERT_GT(ink.count, 20);
    if (row.alignment == NSTextAlignment::Left) {
      EXPECT_LT(ink.minX, 5);
    } else if (row.alignment == NSTextAlignment::Center) {
      EXPECT_NEAR(ink.midX(), 100, 4);
    } else {
      EXPECT_GT(ink.maxX, 193);
    }
    // Vertically centred in the label.
    EXPECT_NEAR((ink.minY + ink.maxY) / 2.0, 70, 5);
  }
}

TEST_F(RenderTest, RunsOfTwoSizesOnALineShareItsBaseline) {
  // Small green "xx" after a caption, then big white "am": the feet of both stand on one line,
  // whatever script the caption is in.
  for (const char* caption : {"", "Answer: ", "正确答案:", "答"}) {
    SCOPED_TRACE(caption);
    freshWindow();
    auto text = std::make_shared<NSAttributedString>(std::string(caption) + "xxam");
    NSTextAttributes small;
    small.font = UIFont::systemFontOfSize(12);
    small.foregroundColor = rgb(kRed.r, kRed.g, kRed.b);
    text->addAttributes(small, NSMakeRange(0, text->length()));
    NSTextAttributes green;
    green.foregroundColor = rgb(kGreen.r, kGreen.g, kGreen.b);
    text->addAttributes(green, NSMakeRange(text->length() - 4, 2));
    NSTextAttributes big;
    big.font = UIFont::systemFontOfSize(24);
    big.foregroundColor = UIColor::whiteColor();
    text->addAttributes(big, NSMakeRange(text->length() - 2, 2));
    auto label = UILabel::create(CGRectMake(0, 20, 200, 60));
    label->setAttributedText(text);
    window->addSubview(label);
    Picture p = render(2);
    auto foot = [&](const Rgb& colour) {
      int bottom = -1;
      for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
          if (p.at(x, y).near(colour, 50)) bottom = y;
      return bottom;
    };
    int xx = foot(kGreen), am = foot({255, 255, 255});
    ASSERT_GT(xx, 0);
    EXPECT_NEAR(xx, am, 1);
  }
}

TEST_F(RenderTest, WrappedLabelStaysInsideTheSizeItMeasured) {
  auto label = UILabel::create(CGRectMake(10, 10, 120, 0));
  label->setNumberOfLines(0);
  label->setFont(UIFont::systemFontOfSize(14));
  label->setTextColor(UIColor::whiteColor());
  label->setText("这是一段需要换行的中文文字 and some English words too");
  CGSize fit = label->sizeThatFits(CGSizeMake(120, 10000));
  label->setFrame(CGRectMake(10, 10, 120, fit.height));
  window->addSubview(label);
  Picture p = render();
  auto ink = p.ink(0, 0, 200, 150, kBlue);
  ASSERT_GT(ink.count, 50);
  EXPECT_GE(ink.minX, 10);
  EXPECT_LE(ink.maxX, 130);
  EXPECT_GE(ink.minY, 10);
  EXPECT_LE(ink.maxY, 10 + fit.height);
  EXPECT_GT(fit.height, 2 * UIFont::systemFontOfSize(14)->lineHeight() - 1);  // it did wrap
}

TEST_F(RenderTest, AttributedTextShowsItsColoursAndShadow) {
  // White text with a red shadow 6 points down and right: red shows beside the white glyphs.
  NSTextAttributes attrs;
  attrs.font = UIFont::boldSystemFontOfSize(30);
  attrs.foregroundColor = UIColor::whiteColor();
  auto shadow = NSShadow::create();
  shadow->shadowOffset = CGSizeMake(6, 6);
  shadow->shadowColor = rgb(kRed.r, kRed.g, kRed.b);
  attrs.shadow = shadow;
  auto text = std::make_shared<NSAttributedString>("IIII", attrs);
  // The last letter green: colours follow their UTF-16 ranges.
  NSTextAttributes green;
  green.foregroundColor = rgb(kGreen.r, kGreen.g, kGreen.b);
  text->addAttributes(green, NSMakeRange(3, 1));
  auto label = UILabel::create(CGRectMake(10, 10, 180, 60));
  label->setAttributedText(text);
  window->addSubview(label);
  Picture p = render();
  int white = 0, red = 0, green3 = 0;
  for (int y = 10; y < 80; ++y)
    for (int x = 10; x < 190; ++x) {
      Rgb c = p.at(x, y);
      white += c.near({255, 255, 255}, 10);
      red += c.near(kRed, 10);
      green3 += c.near(kGreen, 10);
    }
  EXPECT_GT(white, 30);
  EXPECT_GT(red, 30);
  EXPECT_GT(green3, 10);
}

class ThreeRows : public UITableViewDataSource {
 public:
  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) override { return 3; }
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                   const NSIndexPath&) override {
    auto cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "cell");
    cell->setBackgroundColor(UIColor::whiteColor());
    return cell;
  }
};

TEST_F(RenderTest, TableRowsShowSeparatorsUnlessTurnedOff) {
  auto rows = std::make_shared<ThreeRows>();
  auto table = UITableView::create(CGRectMake(0, 0, 200, 150));
  table->rowHeight = 40;
  table->setDataSource(rows);
  window->addSubview(table);
  table->reloadData();
  Picture lined = render();
  // Between rows 1 and 2, past the 15-point inset: a grey line; inside a row: white.
  Rgb line = lined.at(100, 39);
  EXPECT_LT(line.r, 240) << line;
  EXPECT_TRUE(lined.at(5, 39).near({255, 255, 255})) << lined.at(5, 39);
  EXPECT_TRUE(lined.at(100, 20).near({255, 255, 255})) << lined.at(100, 20);

  table->separatorStyle = UITableViewCellSeparatorStyle::None;
  Picture plain = render();
  EXPECT_TRUE(plain.at(100, 39).near({255, 255, 255})) << plain.at(100, 39);
}

// In editing mode a movable row shows its grip at the right: grey bars on the white row.
TEST_F(RenderTest, MovableRowsShowTheirGripWhileEditing) {
  class Movable : public ThreeRows {
   public:
    bool tableView_canMoveRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath&) override { return true; }
  };
  auto rows = std::make_shared<Movable>();
  auto table = UITableView::create(CGRectMake(0, 0, 200, 150));
  table->rowHeight = 40;
  table->setDataSource(rows);
  window->addSubview(table);
  table->reloadData();
  const int gripX = 200 - static_cast<int>(UITableViewCell::kReorderControlWidth);
  const Rgb white{255, 255, 255};
  EXPECT_EQ(render().ink(gripX, 0, 38, 39, white).count, 0);
  table->setEditing(true, false);
  Picture p = render();
  for (int row = 0; row < 3; ++row) {
    auto grip = p.ink(gripX, row * 40, 38, 39, white, 30);
    EXPECT_GT(grip.count, 60) << "row " << row;
    // Centred in the row's grip area, in three bars.
    EXPECT_NEAR(grip.midX(), gripX + 19, 2) << "row " << row;
    int bars = 0;
    bool inBar = false;
    for (int y = row * 40; y < row * 40 + 39; ++y) {
      const bool ink = !p.at(gripX + 19, y).near(white, 30);
      bars += ink && !inBar;
      inBar = ink;
    }
    EXPECT_EQ(bars, 3) << "row " << row;
  }
}

// Layer animations show their values in between; the model values stay, and return when the
// animation is over.
TEST_F(RenderTest, RunningLayerAnimationsShowTheirPresentValues) {
  struct Row {
    const char* keyPath;
    Value from, to;
    int x, y;          // probed at half time
    Rgb halfway;
    Rgb afterwards;    // once the animation has ended and gone
  };
  const Row rows[] = {
      // A bar across the middle turns about its centre: at half time it lies on the diagonal.
      {"transform.rotation.z", 0.0, M_PI / 2, 140, 75, kBlue, kRed},
      {"opacity", 0.0, 1.0, 100, 75, kHalfRedOnBlue, kRed},
      {"position", Value::array({20.0, 75.0}), Value::array({180.0, 75.0}), 100, 75, kRed, kRed},
      {"position", Value::array({20.0, 75.0}), Value::array({180.0, 75.0}), 20, 75, kBlue, kBlue},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.keyPath) + " at " + std::to_string(row.x));
    freshWindow();
    auto bar = box(CGRectMake(50, 70, 100, 10), kRed);  // centre (100, 75)
    window->addSubview(bar);
    auto animation = CABasicAnimation::animationWithKeyPath(row.keyPath);
    animation->fromValue = row.from;
    animation->toValue = row.to;
    animation->duration = 2;
    animation->timingFunction = kCAMediaTimingFunctionLinear;
    bar->layer()->addAnimation(animation, "test");
    advance(1);
    EXPECT_TRUE(render().at(row.x, row.y).near(row.halfway, 8)) << render().at(row.x, row.y);
    if (std::string(row.keyPath) == "transform.rotation.z") {
      EXPECT_TRUE(render().at(121, 96).near(kRed, 8)) << render().at(121, 96);  // on the 45-degree line
    }
    advance(1.5);
    EXPECT_TRUE(render().at(row.x, row.y).near(row.afterwards, 8)) << render().at(row.x, row.y);
  }
}

TEST_F(RenderTest, StretchableImageKeepsItsCaps) {
  // A 9 x 9 image: a 4-pixel red frame around a green middle pixel, stretched to 100 x 60.
  auto image = pictureDrawnBy(9, 9, [](cairo_t* cr) {
                 cairo_set_source_rgb(cr, kRed.r / 255.0, kRed.g / 255.0, kRed.b / 255.0);
                 cairo_paint(cr);
                 cairo_set_source_rgb(cr, kGreen.r / 255.0, kGreen.g / 255.0, kGreen.b / 255.0);
                 cairo_rectangle(cr, 4, 4, 1, 1);
                 cairo_fill(cr);
               })->stretchableImageWithLeftCapWidth(4, 4);
  auto iv = UIImageView::create(CGRectMake(0, 0, 100, 60));
  iv->setImage(image);
  window->addSubview(iv);
  Picture p = render();
  EXPECT_TRUE(p.at(2, 30).near(kRed)) << p.at(2, 30);     // the left cap keeps its width
  EXPECT_TRUE(p.at(50, 30).near(kGreen)) << p.at(50, 30); // the middle stretches
  EXPECT_TRUE(p.at(97, 30).near(kRed)) << p.at(97, 30);
}

// The painter's values hold what they draw: an image or pattern whose only owner is the value
// still draws, and an image given without pixels still counts (an empty bar shadow hides the line).
TEST_F(RenderTest, PaintValuesKeepTheirImagesAndAnEmptyShadowHidesTheHairline) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 30);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, kBlue.r / 255.0, kBlue.g / 255.0, kBlue.b / 255.0);
  cairo_paint(cr);
  StylePainter::Bar look;
  look.tint = rgb(kRed.r, kRed.g, kRed.b);
  look.shadow = UIImage::emptyImage();
  StylePainter::drawBar(cr, CGRectMake(0, 0, 40, 9), look);
  Paint tiles = UIColor::colorWithPatternImage(UIImage::imageWithColor(rgb(kGreen.r, kGreen.g, kGreen.b), {2, 2}));
  CairoPaint::fillRect(cr, CGRectMake(0, 10, 40, 10), tiles);
  PaintImage red = UIImage::imageWithColor(rgb(kRed.r, kRed.g, kRed.b), {4, 4});
  CairoPaint::drawImage(cr, red, CGRectMake(0, 20, 40, 10), ImagePlacement::ScaleToFill);
  cairo_destroy(cr);
  Picture p(s);
  EXPECT_TRUE(p.at(20, 4).near(kRed)) << p.at(20, 4);
  EXPECT_TRUE(p.at(20, 9).near(kBlue)) << p.at(20, 9);  // where the hairline would be
  EXPECT_TRUE(p.at(20, 15).near(kGreen)) << p.at(20, 15);
  EXPECT_TRUE(p.at(20, 25).near(kRed)) << p.at(20, 25);
}

// A drawn surface's bytes (the surface released), and the largest difference of one colour
// component between two drawings of the same size (256 when their sizes differ).
std::string surfaceBytes(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  std::string out(reinterpret_cast<const char*>(cairo_image_surface_get_data(surface)),
                  static_cast<std::size_t>(cairo_image_surface_get_stride(surface) * cairo_image_surface_get_height(surface)));
  cairo_surface_destroy(surface);
  return out;
}
int largestComponentDifference(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return 256;
  int most = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    most = std::max(most, std::abs(int(static_cast<unsigned char>(a[i])) - int(static_cast<unsigned char>(b[i]))));
  return most;
}

// A picture scaled to where it is drawn is scaled once: later frames draw the kept copy, pixel for
// pixel what scaling gives, and the copy goes with the picture.
TEST_F(RenderTest, APictureDrawnAtTheSameSizeAgainDrawsItsScaledCopy) {
  // 40 x 24 pixels of stripes, drawn into 33 x 17 points at scale 1 and 2.
  auto image = pictureDrawnBy(40, 24, [](cairo_t* cr) {
    for (int x = 0; x < 40; x += 3) {
      cairo_set_source_rgba(cr, x / 40.0, 1 - x / 40.0, 0.5, x % 2 ? 1 : 0.6);
      cairo_rectangle(cr, x, 0, 3, 24);
      cairo_fill(cr);
    }
  });
  auto iv = UIImageView::create(CGRectMake(7, 5, 33, 17));
  iv->setImage(image);
  window->addSubview(iv);
  auto bytes = surfaceBytes;
  for (double scale : {1.0, 2.0}) {
    const std::string scaled = bytes(ViewRenderer::renderToSurface(window, scale));
    EXPECT_EQ(bytes(ViewRenderer::renderToSurface(window, scale)), scaled) << scale;
    EXPECT_EQ(bytes(ViewRenderer::renderToSurface(window, scale)), scaled) << scale;
  }
  EXPECT_EQ(image->scaledCopies().kept(), 2u);

  // Turned by a quarter, as the full-screen player stands, a picture draws from its copy too, with
  // the pixels of the turned blit (a picture of its own, so the first frame is blitted).
  auto turnedImage = std::make_shared<UIImage>(image->surface());
  iv->setImage(turnedImage);
  iv->setTransform(CGAffineTransformMakeRotation(M_PI / 2));
  for (double scale : {1.0, 2.0}) {
    const std::string turned = bytes(ViewRenderer::renderToSurface(window, scale));
    EXPECT_EQ(bytes(ViewRenderer::renderToSurface(window, scale)), turned) << scale;
    EXPECT_EQ(bytes(ViewRenderer::renderToSurface(window, scale)), turned) << scale;
  }
  EXPECT_EQ(turnedImage->scaledCopies().kept(), 2u);
  iv->setImage(image);

  // Drawn at another turn, it is scaled as before (off whole pixels, see below).
  iv->setTransform(CGAffineTransformMakeRotation(0.3));
  for (int i = 0; i < 3; ++i) bytes(ViewRenderer::renderToSurface(window, 1));
  iv->setTransform(CGAffineTransformIdentity);
  EXPECT_EQ(image->scaledCopies().kept(), 2u);

  // Kept for a few sizes only, and released with the picture.
  for (double w = 10; w < 20; ++w) {
    iv->setFrame(CGRectMake(7, 5, w, 17));
    for (int i = 0; i < 2; ++i) bytes(ViewRenderer::renderToSurface(window, 1));
  }
  EXPECT_EQ(image->scaledCopies().kept(), ScaledCopies::kSizes);
  cairo_surface_t* copy = image->scaledCopies().copy(image->surface(), 19, 17);
  ASSERT_NE(copy, nullptr);
  cairo_surface_reference(copy);
  iv->setImage(nullptr);
  image.reset();
  EXPECT_EQ(cairo_surface_get_reference_count(copy), 1u);
  cairo_surface_destroy(copy);
}

// The copies of all pictures together stay within their budget: past it the copies drawn longest
// ago go first, whichever picture holds them (drawn again, they are made again, pixel for pixel),
// and a picture that goes gives its copies' bytes back at once.
TEST_F(RenderTest, KeptCopiesOfAllPicturesStayWithinTheirBudget) {
  const std::size_t budget = ScaledCopies::budget();
  // Each picture, 40 x 40 pixels, is drawn into 100 x 100 points at scale 1: a copy of 40,000 bytes.
  constexpr std::size_t kCopy = 100 * 100 * 4;
  ScaledCopies::setBudget(0);  // what other pictures kept goes
  EXPECT_EQ(ScaledCopies::keptBytes(), 0u);
  ScaledCopies::setBudget(3 * kCopy);
  std::vector<std::shared_ptr<UIImage>> pictures;
  auto view = UIImageView::create(CGRectMake(10, 10, 100, 100));
  window->addSubview(view);
  std::vector<std::string> shown;
  for (int i = 0; i < 8; ++i) {
    pictures.push_back(pictureDrawnBy(40, 40, [i](cairo_t* cr) {
      cairo_set_source_rgb(cr, i / 8.0, 1 - i / 8.0, 0.5);
      cairo_paint(cr);
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_rectangle(cr, 4 * i, 0, 3, 40);
      cairo_fill(cr);
    }));
    view->setImage(pictures.back());
    // Drawn once, scaled straight onto the screen; drawn again, from its copy.
    shown.push_back(surfaceBytes(ViewRenderer::renderToSurface(window, 1)));
    EXPECT_EQ(pictures.back()->scaledCopies().kept(), 0u) << i;
    EXPECT_EQ(surfaceBytes(ViewRenderer::renderToSurface(window, 1)), shown.back()) << i;
    EXPECT_EQ(pictures.back()->scaledCopies().kept(), 1u) << i;
    EXPECT_LE(ScaledCopies::keptBytes(), 3 * kCopy) << i;
  }
  // The last three drawn keep their copies; the five before them gave theirs up.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(pictures[std::size_t(i)]->scaledCopies().kept(), i >= 5 ? 1u : 0u) << i;
  // Drawn again, a picture whose copy went makes it again, and draws as it did.
  view->setImage(pictures[0]);
  EXPECT_EQ(surfaceBytes(ViewRenderer::renderToSurface(window, 1)), shown[0]);
  EXPECT_EQ(surfaceBytes(ViewRenderer::renderToSurface(window, 1)), shown[0]);
  EXPECT_EQ(pictures[0]->scaledCopies().made(), 2u);
  EXPECT_EQ(pictures[5]->scaledCopies().kept(), 0u);  // now the one drawn longest ago

  // A picture that goes takes its copies with it.
  const std::size_t held = ScaledCopies::keptBytes();
  pictures[7].reset();
  EXPECT_EQ(ScaledCopies::keptBytes(), held - kCopy);
  // A smaller budget lets go at once.
  ScaledCopies::setBudget(kCopy);
  EXPECT_LE(ScaledCopies::keptBytes(), kCopy);
  EXPECT_EQ(pictures[0]->scaledCopies().kept(), 1u);  // the one drawn last
  EXPECT_EQ(pictures[6]->scaledCopies().kept(), 0u);
  ScaledCopies::setBudget(budget);
}

// Waits (30 s at most) until `done` holds, as the region's own thread works; whether it came.
template <typename Done>
bool waitFor(Done done) {
  const auto start = std::chrono::steady_clock::now();
  while (!done()) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Until the memory written ahead has room, or has none.
bool waitForReadyRoom(bool room) {
  return waitFor([room] { return (ScaledCopies::readyRoom() > 0) == room; });
}

// Large drawings take their pixels from memory written ahead, joined up again as they go: after
// two neighbouring drawings go, one as large as both together fits where they were.
TEST_F(RenderTest, LargeDrawingsTakeMemoryWrittenAheadAndGiveItBack) {
  ScaledCopies::setReadyHold(std::chrono::hours(1));  // held for the length of the test
  ScaledCopies::prepareAhead();  // as the first frame does
  ASSERT_TRUE(waitForReadyRoom(true));
  const std::size_t budget = ScaledCopies::budget();
  ScaledCopies::setBudget(0);  // what other pictures kept goes
  ScaledCopies::setBudget(64u << 20);
  const std::size_t full = ScaledCopies::readyRoom();
  ASSERT_GT(full, 0u);
  // Three copies of 1242 x 1104 pixels (5.5 MB each) take nearly all of it.
  constexpr int kW = 1242, kH = 1104;
  constexpr std::size_t kBytes = std::size_t(kW) * kH * 4;
  ASSERT_GE(full, 3 * kBytes);
  ASSERT_LT(full, 4 * kBytes);
  std::vector<std::shared_ptr<UIImage>> pictures;
  for (int i = 0; i < 3; ++i) {
    pictures.push_back(pictureDrawnBy(40, 40, [i](cairo_t* cr) {
      cairo_set_source_rgb(cr, i / 3.0, 0.5, 1 - i / 3.0);
      cairo_paint(cr);
    }));
    // The first ask of a size makes no copy (the caller draws the picture itself); the second does.
    ASSERT_EQ(pictures.back()->scaledCopies().copy(pictures.back()->surface(), kW, kH), nullptr);
    cairo_surface_t* copy = pictures.back()->scaledCopies().copy(pictures.back()->surface(), kW, kH);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ScaledCopies::readyRoom(), full - std::size_t(i + 1) * kBytes) << i;
    // Scaled from the picture, not left as the memory was.
    const unsigned char* px = cairo_image_surface_get_data(copy) + (kH / 2) * cairo_image_surface_get_stride(copy) + 4 * (kW / 2);
    EXPECT_EQ(px[3], 255) << i;
  }
  // The first and the second go (the second first): their room is one again.
  pictures[1].reset();
  pictures[0].reset();
  EXPECT_EQ(ScaledCopies::readyRoom(), full - kBytes);
  auto large = pictureDrawnBy(40, 40, [](cairo_t* cr) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
  });
  large->scaledCopies().copy(large->surface(), kW, 2 * kH);
  ASSERT_NE(large->scaledCopies().copy(large->surface(), kW, 2 * kH), nullptr);
  EXPECT_EQ(ScaledCopies::readyRoom(), full - 3 * kBytes);
  large.reset();
  pictures[2].reset();
  EXPECT_EQ(ScaledCopies::readyRoom(), full);
  ScaledCopies::setBudget(budget);
  ScaledCopies::setReadyHold(std::chrono::seconds(3));
}

// The memory written ahead is held while drawings take from it: once none has for the hold time,
// its free part goes back to the system (the process holds that much less) and nothing is taken
// from it; the next large drawing, made in memory of its own, has it written again.
TEST_F(RenderTest, MemoryWrittenAheadGoesBackOnceNoDrawingTakesFromIt) {
  ScaledCopies::setReadyHold(std::chrono::hours(1));
  ScaledCopies::prepareAhead();
  ASSERT_TRUE(waitForReadyRoom(true));
  const std::size_t budget = ScaledCopies::budget();
  ScaledCopies::setBudget(0);  // what other pictures kept goes: the whole region is free
  ScaledCopies::setBudget(budget);
  const std::size_t full = ScaledCopies::readyRoom();
  ASSERT_GE(full, 15u << 20);
  EXPECT_GE(ScaledCopies::readyHeld(), full);

  ScaledCopies::setReadyHold(std::chrono::milliseconds(100));
  // It stops taking first, then lets its pages go.
  ASSERT_TRUE(waitForReadyRoom(false));
  EXPECT_TRUE(waitFor([] { return ScaledCopies::readyHeld() == 0; })) << ScaledCopies::readyHeld();

  // A screen's large drawing: memory of its own, then the region is written again.
  ScaledCopies::setReadyHold(std::chrono::hours(1));
  auto picture = pictureDrawnBy(40, 40, [](cairo_t* cr) {
    cairo_set_source_rgb(cr, 0.2, 0.4, 0.6);
    cairo_paint(cr);
  });
  EXPECT_EQ(picture->scaledCopies().copy(picture->surface(), 750, 600), nullptr);  // drawn by the caller
  ASSERT_NE(picture->scaledCopies().copy(picture->surface(), 750, 600), nullptr);
  ASSERT_TRUE(waitForReadyRoom(true));
  EXPECT_EQ(ScaledCopies::readyRoom(), full);  // the drawing holds memory of its own
  EXPECT_GE(ScaledCopies::readyHeld(), full);
  picture.reset();
  ScaledCopies::setReadyHold(std::chrono::seconds(3));
}

// Pictures drawn the same way frame after frame are drawn from kept drawings: in nine pieces,
// turned by a quarter, tiled as a pattern colour. A later frame is pixel for pixel what drawing the
// picture afresh gives (a picture of its own, drawn once, keeps nothing), and after a change (size,
// place, turn, scale, another picture) it is drawn anew, never from a drawing kept for before.
TEST_F(RenderTest, KeptDrawingsOfPicturesMatchAFreshDrawingAndFollowChanges) {
  auto bytes = surfaceBytes;
  // The largest difference of one colour component between two drawings of the same size. A kept
  // drawing composited over the screen rounds translucent and edge pixels by a unit or two where
  // drawing straight onto it does; a drawing kept for something else is off by far more.
  auto largestDifference = largestComponentDifference;
  constexpr int kRounding = 3;
  // Stripes of varying colour (translucent ones unless opaque), shifted by `seed`.
  auto stripes = [](int w, int h, bool opaque, int seed) {
    return pictureDrawnBy(w, h, [&](cairo_t* cr) {
      for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; y += 2) {
          const int k = (x * 7 + y * 3 + seed * 5) % 11;
          cairo_set_source_rgba(cr, k / 11.0, 1 - k / 11.0, (x + seed) % 2 ? 0.9 : 0.2, opaque || k % 3 ? 1 : 0.5);
          cairo_rectangle(cr, x, y, 1, 2);
          cairo_fill(cr);
        }
    });
  };
  // The same picture with copies of its own (none kept yet).
  auto fresh = [](const std::shared_ptr<UIImage>& image) {
    auto twin = std::make_shared<UIImage>(image->surface());
    return image->capInsets() ? twin->resizableImageWithCapInsets(*image->capInsets()) : twin;
  };
  auto view = UIView::create(CGRectZero);
  window->addSubview(view);
  double scale = 2;
  struct Case {
    const char* name;
    std::function<std::shared_ptr<UIImage>(int seed)> picture;
    std::function<void(const std::shared_ptr<UIImage>&)> show;
  };
  const Case cases[] = {
      {"nine pieces", [&](int seed) { return stripes(16, 12, false, seed)->resizableImageWithCapInsets({3, 5, 4, 6}); },
       [&](const std::shared_ptr<UIImage>& p) { view->layer()->setContents(p); }},
      {"turned picture", [&](int seed) { return stripes(40, 24, true, seed); },
       [&](const std::shared_ptr<UIImage>& p) {
         view->layer()->setContents(p);
         view->layer()->setContentsGravity("resizeAspect");
       }},
      {"pattern colour", [&](int seed) { return stripes(5, 3 + seed, false, seed); },
       [&](const std::shared_ptr<UIImage>& p) { view->setBackgroundColor(UIColor::colorWithPatternImage(p)); }},
  };
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"resized", [&] { view->setBounds(CGRectMake(0, 0, 35, 21)); }},
      {"moved a point and a half", [&] { view->setCenter(CGPointMake(31.5, 41.5)); }},
      {"turned back upright", [&] { view->setTransform(CGAffineTransformIdentity); }},
      {"at its own pixel size", [&] { view->setBounds(CGRectMake(0, 0, 20, 12)); }},
      {"at scale 1", [&] { scale = 1; }},
      {"turned by a quarter the other way", [&] { view->setTransform(CGAffineTransformMakeRotation(-M_PI / 2)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view->layer()->setContents(nullptr);
    view->layer()->setContentsGravity("resize");
    view->setBackgroundColor(nullptr);
    // Turned by a quarter (as the full-screen player stands), its corners on whole pixels.
    view->setTransform(CGAffineTransformMakeRotation(M_PI / 2));
    view->setBounds(CGRectMake(0, 0, 30, 18));
    view->setCenter(CGPointMake(30, 40));
    scale = 2;
    auto picture = c.picture(0);
    c.show(picture);
    const std::string first = bytes(ViewRenderer::renderToSurface(window, scale));
    for (int frame = 2; frame <= 3; ++frame) {
      const std::string later = bytes(ViewRenderer::renderToSurface(window, scale));
      EXPECT_LE(largestDifference(later, first), kRounding) << "frame " << frame;
    }
    EXPECT_EQ(picture->scaledCopies().kept(), 1u);
    // Each change, then another picture in the same place.
    std::vector<std::pair<std::string, std::function<void()>>> steps(std::begin(changes), std::end(changes));
    steps.emplace_back("another picture, at scale 2", [&] {
      scale = 2;
      picture = c.picture(1);
      c.show(picture);
    });
    for (const auto& [what, change] : steps) {
      SCOPED_TRACE(what);
      change();
      const std::string drawn = bytes(ViewRenderer::renderToSurface(window, scale));
      const std::string again = bytes(ViewRenderer::renderToSurface(window, scale));
      c.show(fresh(picture));
      const std::string afresh = bytes(ViewRenderer::renderToSurface(window, scale));
      c.show(picture);
      EXPECT_LE(largestDifference(drawn, afresh), kRounding);
      EXPECT_LE(largestDifference(again, afresh), kRounding);
    }
    EXPECT_GE(picture->scaledCopies().kept(), 1u);
  }
}

// A picture whose edges fall between pixels (a fitted height, a view scaled down as a card) is
// drawn from a kept drawing too: later frames match the first, and after each change (moved within
// the same pixels, resized by a fraction, scaled, fitted, half out of its clip, another scale or
// picture) a frame matches a fresh drawing, never the one kept for before. Wholly out of sight it
// is neither drawn nor kept.
TEST_F(RenderTest, PicturesBetweenPixelsDrawFromKeptDrawingsThatFollowChanges) {
  auto bytes = surfaceBytes;
  // A kept drawing composited over the screen rounds translucent and edge pixels by a unit or two.
  auto largestDifference = largestComponentDifference;
  constexpr int kRounding = 3;
  // One-pixel stripes, some translucent: half a pixel off shows.
  auto stripes = [](int seed) {
    return pictureDrawnBy(60, 40, [&](cairo_t* cr) {
      for (int x = 0; x < 60; ++x) {
        const int k = (x * 7 + seed * 5) % 11;
        cairo_set_source_rgba(cr, k / 11.0, 1 - k / 11.0, x % 2 ? 0.9 : 0.1, k % 3 ? 1 : 0.5);
        cairo_rectangle(cr, x, 0, 1, 40);
        cairo_fill(cr);
      }
    });
  };
  auto clip = UIView::create(CGRectMake(10, 10, 150, 100));
  clip->setClipsToBounds(true);
  clip->setBackgroundColor(UIColor::whiteColor());
  window->addSubview(clip);
  auto picture = stripes(0);
  auto iv = UIImageView::create(CGRectMake(5.25, 7.5, 71.3, 40.6));
  iv->setImage(picture);
  clip->addSubview(iv);
  double scale = 2;
  auto afresh = [&] {
    iv->setImage(std::make_shared<UIImage>(picture->surface()));
    const std::string out = bytes(ViewRenderer::renderToSurface(window, scale));
    iv->setImage(picture);
    return out;
  };

  const std::string first = bytes(ViewRenderer::renderToSurface(window, scale));
  for (int frame = 2; frame <= 3; ++frame)
    EXPECT_LE(largestDifference(bytes(ViewRenderer::renderToSurface(window, scale)), first), kRounding) << frame;
  EXPECT_EQ(picture->scaledCopies().kept(), 1u);
  EXPECT_LE(largestDifference(first, afresh()), kRounding);

  const std::pair<const char*, std::function<void()>> changes[] = {
      {"moved a tenth of a point", [&] { iv->setFrame(CGRectMake(5.35, 7.6, 71.3, 40.6)); }},
      {"resized by a fraction", [&] { iv->setFrame(CGRectMake(5.5, 7.75, 71.45, 40.6)); }},
      {"scaled down", [&] { iv->setTransform(CGAffineTransformMakeScale(0.8, 0.8)); }},
      {"fitted", [&] {
         iv->setTransform(CGAffineTransformIdentity);
         iv->setFrame(CGRectMake(5.5, 7.75, 71.3, 60.3));
         iv->setContentMode(UIViewContentMode::ScaleAspectFit);
       }},
      {"half out of its clip", [&] { iv->setFrame(CGRectMake(110.3, 70.6, 71.3, 60.3)); }},
      {"at scale 1", [&] { scale = 1; }},
      {"another picture", [&] { picture = stripes(1), iv->setImage(picture); }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    change();
    const std::string drawn = bytes(ViewRenderer::renderToSurface(window, scale));
    const std::string again = bytes(ViewRenderer::renderToSurface(window, scale));
    const std::string later = bytes(ViewRenderer::renderToSurface(window, scale));
    const std::string fresh = afresh();
    EXPECT_LE(largestDifference(drawn, fresh), kRounding);
    EXPECT_LE(largestDifference(again, fresh), kRounding);
    EXPECT_LE(largestDifference(later, fresh), kRounding);
    EXPECT_GE(picture->scaledCopies().kept(), 1u);
  }

  // Out of sight below its clip: the frame is the clip's alone, and nothing is kept.
  picture = stripes(2);
  iv->setImage(picture);
  iv->setFrame(CGRectMake(5.25, 120.5, 71.3, 40.6));
  const std::string hidden = bytes(ViewRenderer::renderToSurface(window, scale));
  for (int frame = 2; frame <= 3; ++frame)
    EXPECT_EQ(bytes(ViewRenderer::renderToSurface(window, scale)), hidden) << frame;
  EXPECT_EQ(picture->scaledCopies().kept(), 0u);
  iv->removeFromSuperview();
  EXPECT_EQ(bytes(ViewRenderer::renderToSurface(window, scale)), hidden);
}

// A picture drawn upright at a new size is drawn scaled straight onto the screen, and its copy is
// made only when the same size comes back (the second frame); drawn any other way, the first frame
// makes the drawing the later frames draw. Either way the picture is scaled at most once after the
// first frame, and every frame is the first's pixels.
TEST_F(RenderTest, APictureIsScaledOnceForItsFirstTwoFrames) {
  auto bytes = surfaceBytes;
  auto stripes = [] {
    return pictureDrawnBy(40, 24, [](cairo_t* cr) {
      for (int x = 0; x < 40; ++x) {
        cairo_set_source_rgba(cr, x / 40.0, 1 - x / 40.0, x % 2 ? 0.9 : 0.1, x % 3 ? 1 : 0.5);
        cairo_rectangle(cr, x, 0, 1, 24);
        cairo_fill(cr);
      }
    });
  };
  const struct {
    const char* how;
    CGRect frame;
    CGAffineTransform transform;
    bool pieces;
    std::size_t madeByTheFirstFrame;
  } rows[] = {
      {"upright, scaled", CGRectMake(7, 5, 33, 17), CGAffineTransformIdentity, false, 0},
      {"upright, half out of the screen", CGRectMake(-20, 5, 66, 34), CGAffineTransformIdentity, false, 0},
      {"turned by a quarter", CGRectMake(30, 20, 30, 18), CGAffineTransformMakeRotation(M_PI / 2), false, 1},
      {"between pixels", CGRectMake(5.25, 7.5, 71.3, 40.6), CGAffineTransformIdentity, false, 1},
      {"in nine pieces", CGRectMake(10, 10, 90, 50), CGAffineTransformIdentity, true, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.how);
    freshWindow();
    auto picture = stripes();
    auto view = UIImageView::create(row.frame);
    view->setImage(row.pieces ? picture->resizableImageWithCapInsets({3, 5, 4, 6}) : picture);
    view->setTransform(row.transform);
    window->addSubview(view);
    const ScaledCopies& copies = view->image()->scaledCopies();
    const std::string first = bytes(ViewRenderer::renderToSurface(window, 2));
    EXPECT_EQ(copies.kept(), row.madeByTheFirstFrame);
    EXPECT_EQ(copies.made(), row.madeByTheFirstFrame);
    EXPECT_EQ(bytes(ViewRenderer::renderToSurface(window, 2)), first);
    EXPECT_EQ(copies.kept(), 1u);
    EXPECT_EQ(bytes(ViewRenderer::renderToSurface(window, 2)), first);
    EXPECT_EQ(copies.made(), 1u);
  }
}

// A label lays its text out when it changes (text, look, bounds, state) and draws the same layout
// frame after frame otherwise, pixel for pixel as laid out afresh.
TEST_F(RenderTest, ALabelLaysItsTextOutOncePerChange) {
  auto label = UILabel::create(CGRectMake(10, 10, 180, 60));
  label->setText("登录 Log in, then read on");
  label->setNumberOfLines(0);
  window->addSubview(label);
  auto bytes = surfaceBytes;
  auto layouts = [&](int frames, double scale = 2) {
    const auto before = TextPainter::layoutsMade();
    std::string last;
    for (int i = 0; i < frames; ++i) last = bytes(ViewRenderer::renderToSurface(window, scale));
    return std::pair{TextPainter::layoutsMade() - before, last};
  };
  const std::string first = layouts(1).second;
  const auto [again, later] = layouts(3);
  EXPECT_EQ(again, 0u);
  EXPECT_EQ(later, first);

  const std::pair<const char*, std::function<void()>> changes[] = {
      {"text", [&] { label->setText("Another text"); }},
      {"font", [&] { label->setFont(UIFont::boldSystemFontOfSize(20)); }},
      {"colour", [&] { label->setTextColor(UIColor::redColor()); }},
      {"width", [&] { label->setFrame(CGRectMake(10, 10, 60, 60)); }},
      {"disabled", [&] { label->isEnabled = false; }},
      {"highlighted", [&] {
         label->isEnabled = true;
         label->highlightedTextColor = UIColor::greenColor();
         label->highlighted = true;
       }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    change();
    const auto [made, shown] = layouts(3);
    EXPECT_EQ(made, 1u);
    // What a label of the same state laid out for the first time shows.
    auto twin = UILabel::create(label->frame());
    twin->setText(label->text());
    twin->setFont(label->font());
    twin->setTextColor(label->textColor());
    twin->setNumberOfLines(0);
    twin->isEnabled = label->isEnabled;
    twin->highlighted = label->highlighted;
    twin->highlightedTextColor = label->highlightedTextColor;
    label->removeFromSuperview();
    window->addSubview(twin);
    EXPECT_EQ(bytes(ViewRenderer::renderToSurface(window, 2)), shown);
    twin->removeFromSuperview();
    window->addSubview(label);
  }
  // Another scale lays the text out for it.
  EXPECT_EQ(layouts(2, 1).first, 1u);
}

// A label that grows over an animation, drawn at a new scale every frame, has its text laid out
// (and its fonts made) once per 1/32 of a pixel a point it passes, not once per frame: 200 frames
// from 1.6 to 2 pixels a point lay it out about 13 times. At a scale on that grid (the whole and
// quarter ones) the text is drawn as it is, and off it, within a 64th of that scale's size.
TEST_F(RenderTest, TextDrawnAtEverChangingScalesIsLaidOutOncePerStepOfTheScaleGrid) {
  auto label = UILabel::create(CGRectMake(10, 10, 180, 60));
  label->setText("第3周 Unit 1 Colours");
  window->addSubview(label);
  cairo_surface_destroy(ViewRenderer::renderToSurface(window, 2));
  const auto before = TextPainter::layoutsMade();
  for (int i = 0; i <= 200; ++i) cairo_surface_destroy(ViewRenderer::renderToSurface(window, 1.6 + 0.4 * i / 200.0 + 1e-4));
  const auto made = TextPainter::layoutsMade() - before;
  EXPECT_GE(made, 12u);
  EXPECT_LE(made, 15u);

  // Between grid steps: the text's ink spans what it spans at the nearest step within a 64th.
  auto inkWidth = [&](double scale) {
    cairo_surface_t* s = ViewRenderer::renderToSurface(window, scale);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    int left = w, right = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const unsigned char* px = data + y * stride + 4 * x;
        if (px[0] < 128 && px[1] < 128 && px[2] < 128) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    cairo_surface_destroy(s);
    return right - left;
  };
  window->setBackgroundColor(UIColor::whiteColor());
  const int atStep = inkWidth(2);
  ASSERT_GT(atStep, 100);
  EXPECT_NEAR(inkWidth(2.01), atStep, atStep / 64.0 + 1);
}

// A pager's pages that do not clip: only the pages in sight are drawn, and a page out of sight
// still is wherever something of it reaches into sight (a child, its shadow, a running animation,
// a move made after a frame).
class CountedPage : public UIView {
 public:
  using UIView::UIView;
  void drawRect(CGRect) override { ++calls; }
  int calls = 0;
};

TEST_F(RenderTest, OffScreenPagesAreNotDrawnUnlessSomethingOfThemShows) {
  constexpr int kPages = 40;
  struct Pager {
    std::shared_ptr<UIView> view;
    std::vector<std::shared_ptr<CountedPage>> pages;
  };
  // 100-point pages side by side, scrolled to the fourth; the window shows x from 300 to 410.
  auto build = [&] {
    freshWindow();
    Pager p;
    p.view = UIView::create(CGRectMake(10, 10, 110, 100));
    p.view->setClipsToBounds(true);
    for (int i = 0; i < kPages; ++i) {
      auto page = std::make_shared<CountedPage>(CGRectMake(100.0 * i, 0, 100, 100));
      page->addSubview(box(CGRectMake(10, 10, 20, 20), kGreen));
      p.view->addSubview(page);
      p.pages.push_back(page);
    }
    p.view->setBounds(CGRectMake(300, 0, 110, 100));
    window->addSubview(p.view);
    return p;
  };
  auto drawnPages = [](const Pager& p) {
    std::vector<int> drawn;
    for (int i = 0; i < kPages; ++i)
      if (p.pages[static_cast<std::size_t>(i)]->calls > 0) drawn.push_back(i);
    return drawn;
  };
  {
    Pager p = build();
    Picture shown = render();
    EXPECT_EQ(drawnPages(p), (std::vector<int>{3, 4}));
    EXPECT_TRUE(shown.at(25, 25).near(kGreen)) << shown.at(25, 25);
  }
  const struct {
    const char* what;
    std::function<void(Pager&)> change;
    int page;
    bool firstFrameToo;  // the change is made before the first frame
    int x, y;            // a window point the page shows
    Rgb shows;
  } rows[] = {
      {"a child reaching into sight", [](Pager& p) { p.pages[1]->addSubview(box(CGRectMake(215, 50, 30, 30), kRed)); },
       1, true, 35, 70, kRed},
      {"a shadow falling into sight", [](Pager& p) {
         auto page = p.pages[2];
         page->setBackgroundColor(rgb(kRed.r, kRed.g, kRed.b));
         page->layer()->setShadowColor(rgb(kRed.r, kRed.g, kRed.b));
         page->layer()->setShadowOpacity(1);
         page->layer()->setShadowRadius(0);
         page->layer()->setShadowOffset(CGSizeMake(12, 0));
       }, 2, true, 15, 60, kRed},
      {"moved into sight after a frame", [](Pager& p) { p.pages[30]->setFrame(CGRectMake(330, 40, 100, 100)); },
       30, false, 55, 65, kGreen},
      {"a child moved into sight after a frame", [](Pager& p) {
         p.pages[20]->subviews().front()->setFrame(CGRectMake(-1700, 40, 20, 20));
       }, 20, false, 15, 55, kGreen},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Pager p = build();
    if (row.firstFrameToo) row.change(p);
    render();
    if (!row.firstFrameToo) {
      EXPECT_EQ(drawnPages(p), (std::vector<int>{3, 4}));
      row.change(p);
    }
    Picture shown = render();
    EXPECT_GT(p.pages[static_cast<std::size_t>(row.page)]->calls, 0);
    std::vector<int> drawn = drawnPages(p);
    EXPECT_EQ(drawn.size(), 3u);
    EXPECT_TRUE(shown.at(row.x, row.y).near(row.shows)) << shown.at(row.x, row.y);
  }
  // A page that moves while an animation runs is drawn for as long as it runs.
  Pager p = build();
  auto animation = CABasicAnimation::animationWithKeyPath("position.x");
  animation->fromValue = 350.0;
  animation->toValue = 350.0;
  animation->duration = 2;
  p.pages[9]->layer()->addAnimation(animation, "slide");
  Picture shown = render();
  EXPECT_GT(p.pages[9]->calls, 0);
  EXPECT_TRUE(shown.at(25, 25).near(kGreen)) << shown.at(25, 25);
  advance(3);
  p.pages[9]->calls = 0;
  render();
  EXPECT_EQ(p.pages[9]->calls, 0);
}

// A translucent view is blended through a group as large as what it and its subviews draw, not
// the whole window: a small translucent control over a full screen costs its own pixels. What
// reaches past its bounds (a subview, a shadow) is blended too, and one that moves in an
// animation is blended wherever it shows.
TEST_F(RenderTest, ATranslucentViewIsBlendedWithinWhatItDraws) {
  const Rgb kHalfGreenOnBlue{35, 150, 130};
  struct Row {
    const char* what;
    std::function<void(UIView&)> extra;
    long long mostPoints;  // of the group, at one pixel a point
    int x, y;              // a window point it shows half blended
    Rgb shows;
  };
  const Row rows[] = {
      {"on its own", [](UIView&) {}, 30 * 20, 20, 20, kHalfRedOnBlue},
      {"with a subview reaching out", [](UIView& v) { v.addSubview(box(CGRectMake(25, 5, 20, 10), kGreen)); },
       45 * 20, 50, 20, kHalfGreenOnBlue},
      {"with a shadow", [](UIView& v) {
         v.layer()->setShadowColor(rgb(kGreen.r, kGreen.g, kGreen.b));
         v.layer()->setShadowOpacity(1);
         v.layer()->setShadowRadius(0);
         v.layer()->setShadowOffset(CGSizeMake(0, 12));
       }, 30 * 32, 20, 38, kHalfGreenOnBlue},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    freshWindow();
    auto v = box(CGRectMake(10, 10, 30, 20), kRed);
    v->setAlpha(0.5);
    row.extra(*v);
    window->addSubview(v);
    for (double scale : {1.0, 2.0}) {
      const long long before = ViewRenderer::groupPixels();
      Picture shown = render(scale);
      const long long group = ViewRenderer::groupPixels() - before;
      EXPECT_GT(group, 0) << scale;
      EXPECT_LE(group, static_cast<long long>(row.mostPoints * scale * scale)) << scale;
      const int x = static_cast<int>(row.x * scale), y = static_cast<int>(row.y * scale);
      EXPECT_TRUE(shown.at(x, y).near(row.shows)) << scale << " " << shown.at(x, y);
      EXPECT_TRUE(shown.at(static_cast<int>(150 * scale), static_cast<int>(100 * scale)).near(kBlue)) << scale;
    }
  }
  // Moving in an animation, it shows where the animation has it.
  freshWindow();
  auto v = box(CGRectMake(10, 10, 30, 20), kRed);
  v->setAlpha(0.5);
  window->addSubview(v);
  auto animation = CABasicAnimation::animationWithKeyPath("position.x");
  animation->fromValue = 150.0;
  animation->toValue = 150.0;
  animation->duration = 2;
  v->layer()->addAnimation(animation, "slide");
  Picture shown = render(2);
  EXPECT_TRUE(shown.at(300, 40).near(kHalfRedOnBlue)) << shown.at(300, 40);
  EXPECT_TRUE(shown.at(40, 40).near(kBlue)) << shown.at(40, 40);
}

// A whole picture drawn turned by a quarter, or mirrored across a diagonal, shows the pixels the
// upright drawing shows, turned or mirrored the same way: at its own pixel size and scaled.
TEST_F(RenderTest, APictureTurnedOrMirroredAcrossADiagonalShowsTheUprightPixelsMovedAlike) {
  // 40 x 24 pixels, every one different, some translucent: a pixel out of place shows.
  const auto picture = pictureDrawnBy(40, 24, [](cairo_t* cr) {
    for (int x = 0; x < 40; ++x)
      for (int y = 0; y < 24; ++y) {
        cairo_set_source_rgba(cr, x / 40.0, y / 24.0, (x * 7 + y * 3) % 10 / 10.0, (x + y) % 5 ? 1 : 0.6);
        cairo_rectangle(cr, x, y, 1, 1);
        cairo_fill(cr);
      }
  });
  const struct {
    const char* what;
    CGAffineTransform turn;
  } turns[] = {
      {"a quarter turn", CGAffineTransformMakeRotation(M_PI / 2)},
      {"a quarter turn back", CGAffineTransformMakeRotation(-M_PI / 2)},
      {"mirrored across the main diagonal", CGAffineTransformMake(0, 1, 1, 0, 0, 0)},
      {"mirrored across the other diagonal", CGAffineTransformMake(0, -1, -1, 0, 0, 0)},
  };
  // A picture at its own pixel size (one pixel a point, at scale 1), and scaled (at scale 2).
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    const CGPoint center = CGPointMake(70, 60);
    auto view = UIView::create(CGRectZero);
    view->setBounds(CGRectMake(0, 0, 40, 24));
    view->setCenter(center);
    window->addSubview(view);
    auto show = [&](const CGAffineTransform& t) {
      // A picture of its own each time: nothing kept from another drawing.
      view->layer()->setContents(std::make_shared<UIImage>(picture->surface()));
      view->setTransform(t);
      return render(scale);
    };
    Picture upright = show(CGAffineTransformIdentity);
    const double cx = center.x * scale, cy = center.y * scale;
    for (const auto& t : turns) {
      SCOPED_TRACE(t.what);
      Picture turned = show(t.turn);
      int most = 0;
      for (int y = static_cast<int>(cy - 12 * scale); y < cy + 12 * scale; ++y)
        for (int x = static_cast<int>(cx - 20 * scale); x < cx + 20 * scale; ++x) {
          // The pixel's centre, moved about the view's centre.
          const double u = x + 0.5 - cx, v = y + 0.5 - cy;
          const int tx = static_cast<int>(std::floor(cx + t.turn.a * u + t.turn.c * v));
          const int ty = static_cast<int>(std::floor(cy + t.turn.b * u + t.turn.d * v));
          const Rgb a = upright.at(x, y), b = turned.at(tx, ty);
          most = std::max({most, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        }
      EXPECT_LE(most, 4);
    }
    view->removeFromSuperview();
  }
}

TEST_F(RenderTest, ScreenshotWritesAPNGOfTheWindow) {
  window->addSubview(box(CGRectMake(0, 0, 100, 150), kRed));
  std::string path = dataDir->file("shot.png");
  ASSERT_TRUE(screenshot(window, path));
  Picture p = Picture::fromPNG(path);
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.width(), 200);
  EXPECT_TRUE(p.at(50, 75).near(kRed));
  EXPECT_TRUE(p.at(150, 75).near(kBlue));
  EXPECT_FALSE(screenshot(window, dataDir->file("no/such/folder/shot.png")));
  EXPECT_FALSE(std::filesystem::exists(dataDir->file("shot.png.part")));
}

// The screenshot writer keeps every pixel, see-through ones too (Cairo keeps them premultiplied,
// a PNG straight), and leaves no file behind when it cannot write one.
TEST_F(RenderTest, PngFileKeepsEveryPixel) {
  const struct {
    double r, g, b, a;
  } pixels[] = {{1, 0, 0, 1}, {0.2, 0.4, 0.6, 1}, {0, 0.5, 1, 0.5}, {1, 1, 1, 0.2}, {0.3, 0.3, 0.3, 0}};
  const int n = static_cast<int>(std::size(pixels));
  cairo_surface_t* in = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, n, 3);
  cairo_t* cr = cairo_create(in);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  for (int i = 0; i < n; ++i) {
    cairo_set_source_rgba(cr, pixels[i].r, pixels[i].g, pixels[i].b, pixels[i].a);
    cairo_rectangle(cr, i, 0, 1, 3);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  const std::string path = dataDir->file("pixels.png");
  ASSERT_TRUE(PngFile::write(in, path));
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
  cairo_surface_t* out = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(out), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_image_surface_get_width(out), n);
  cairo_surface_flush(in);
  for (int i = 0; i < n; ++i) {
    const auto word = [&](cairo_surface_t* s) {
      return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) + cairo_image_surface_get_stride(s))[i];
    };
    const std::uint32_t a = word(in), b = word(out);
    for (int shift : {0, 8, 16, 24})
      EXPECT_LE(std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)), 1) << "pixel " << i << ", byte " << shift / 8;
  }
  cairo_surface_destroy(out);
  EXPECT_FALSE(PngFile::write(in, dataDir->file("no/such/folder/pixels.png")));
  // Written whole, then not renamed: over a folder of that name.
  std::filesystem::create_directory(dataDir->file("folder"));
  EXPECT_FALSE(PngFile::write(in, dataDir->file("folder")));
  EXPECT_FALSE(std::filesystem::exists(dataDir->file("folder.part")));
  cairo_surface_destroy(in);
}

// Every image of the manifest is in the app package, at its listed size.
TEST_F(RenderTest, PlaceholderArtCoversTheManifest) {
  std::ifstream in(std::string(KP_ROOT_DIR) + "/resources/images/images.manifest");
  ASSERT_TRUE(in);
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name, size;
    if (!(words >> name >> size) || name[0] == '#') continue;
    auto image = UIImage::imageNamed(name);
    ASSERT_TRUE(image) << name;
    auto x = size.find('x');
    EXPECT_EQ(image->size(), CGSizeMake(std::stod(size.substr(0, x)), std::stod(size.substr(x + 1)))) << name;
    ++checked;
  }
  EXPECT_GT(checked, 100);
  // Names used with and without the extension find the same picture.
  EXPECT_TRUE(UIImage::imageNamed("14.png"));
  EXPECT_TRUE(UIImage::imageNamed("14"));
  EXPECT_FALSE(UIImage::imageNamed("no-such-image"));
}

}  // namespace
