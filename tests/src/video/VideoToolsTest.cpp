// The video screen's helpers: the clock text, the picture-size arithmetic, the block-driven table,
// the menu background, the text helpers and the local-video helpers.
#include <gtest/gtest.h>

#include "Lib/VideoPlayer/DWCustomPlayerViewController.h"
#include "Lib/VideoPlayer/DWPlayerMenuView.h"
#include "Lib/VideoPlayer/DWTableView.h"
#include "Lib/VideoPlayer/DWTools.h"
#include "Lib/VideoPlayer/NSString_date.h"
#include "Pixels.h"
#include "render/ViewRenderer.h"
#include "support/TestEnv.h"
#include "uikit/NSIndexPath.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"

TEST(VideoToolsTest, ClockTexts) {
  // Negative seconds clamp to zero. 90061 s is one day plus 3661 s and shows 01:01:01, so hours
  // wrap at a day.
  const std::pair<long long, const char*> cases[] = {
      {-5, "00:00:00"}, {0, "00:00:00"}, {59, "00:00:59"}, {3600, "01:00:00"}, {90061, "01:01:01"}, {86399, "23:59:59"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(DWTools::formatSecondsToString(seconds), text) << seconds;
}

TEST(VideoToolsTest, ShrunkPictureFrames) {
  struct Case {
    CGRect in;
    float scale;
    CGRect out;
  };
  // Each expected frame is the scaled size centred in `in`. The size drops its fraction: 667 ×
  // 0.75 = 500.25 gives 500. The offset is rounded: (375 − 281.25) / 2 = 46.875 gives 47. At scale
  // 1 the origin 3,4 is kept, so the offset is added to the input origin.
  const Case cases[] = {
      {CGRectMake(0, 0, 568, 320), 0.75f, CGRectMake(71, 40, 426, 240)},
      {CGRectMake(0, 0, 568, 320), 0.5f, CGRectMake(142, 80, 284, 160)},
      {CGRectMake(0, 0, 667, 375), 0.75f, CGRectMake(83, 47, 500, 281)},
      {CGRectMake(0, 0, 667, 375), 0.5f, CGRectMake(167, 94, 333, 187)},
      {CGRectMake(0, 0, 736, 414), 0.75f, CGRectMake(92, 52, 552, 310)},
      {CGRectMake(0, 0, 736, 414), 0.5f, CGRectMake(184, 104, 368, 207)},
      {CGRectMake(3, 4, 568, 320), 1.0f, CGRectMake(3, 4, 568, 320)},
  };
  for (const auto& c : cases) {
    const CGRect r = DWCustomPlayerViewController::getScreentSizeWithRefrenceFrame(c.in, c.scale);
    EXPECT_EQ(r, c.out) << c.in.size.width << " at " << c.scale << ": " << r.origin.x << "," << r.origin.y << " "
                        << r.size.width << "x" << r.size.height;
  }
}

TEST(VideoToolsTest, TheBlockTableAnswersWithItsBlocksOrTheDefaults) {
  auto table = DWTableView::create(CGRectMake(0, 0, 60, 90));
  // With no blocks set, the table is its own data source. It answers one section, no rows and no
  // editing, and a selection does nothing.
  table->resetDelegate();
  EXPECT_EQ(table->dataSource().get(), static_cast<UITableViewDataSource*>(table.get()));
  EXPECT_EQ(table->numberOfSections(), 1);
  EXPECT_EQ(table->numberOfRowsInSection(0), 0);
  const NSIndexPath first = NSIndexPath::indexPathForRow(0, 0);
  EXPECT_FALSE(table->tableView_canEditRowAtIndexPath(table, first));
  table->tableView_didSelectRowAtIndexPath(table, first);  // nothing happens

  long selected = -1;
  table->numberOfSectionsInTableViewBlock = [](const DWTableView::Table&) { return 2L; };
  table->tableViewNumberOfRowsInSection = [](const DWTableView::Table&, long section) { return section + 2; };
  table->tableViewDidSelectRowAtIndexPath = [&](const DWTableView::Table&, const NSIndexPath& p) { selected = p.row(); };
  table->tableViewCanEditRowAtIndexPath = [](const DWTableView::Table&, const NSIndexPath& p) { return p.row() == 1; };
  // After reloadData the answers come from the blocks: section 1 has 1 + 2 = 3 rows, and only row
  // 1 is editable.
  table->reloadData();
  EXPECT_EQ(table->numberOfSections(), 2);
  EXPECT_EQ(table->numberOfRowsInSection(1), 3);
  table->tableView_didSelectRowAtIndexPath(table, NSIndexPath::indexPathForRow(1, 0));
  EXPECT_EQ(selected, 1);
  EXPECT_TRUE(table->tableView_canEditRowAtIndexPath(table, NSIndexPath::indexPathForRow(1, 0)));
}

TEST(VideoToolsTest, MenuBackgroundsPointUpOrDown) {
  for (bool upsideDown : {false, true}) {
    auto menu = DWPlayerMenuView::initWithFrame(CGRectMake(0, 0, 60, 68), 8, upsideDown, UIColor::redColor());
    menu->setBackgroundColor(UIColor::clearColor());
    Picture picture(ViewRenderer::renderToSurface(menu, 1));
    ASSERT_TRUE(picture.ok());
    // Near the pointer's tip only the middle is red; across the body the whole row is.
    const int tip = upsideDown ? 66 : 1;
    EXPECT_GT(picture.at(30, tip).r, 200) << upsideDown;
    EXPECT_LT(picture.at(5, tip).r, 50) << upsideDown;
    EXPECT_GT(picture.at(2, 30).r, 200) << upsideDown;
  }
}

TEST(VideoToolsTest, TextHelpers) {
  const CGSize one = NSString_date::getTextHeight("提示", 270);
  // Two 60-letter words in a 100-wide box must wrap to more than twice one line's height without
  // exceeding the width.
  const CGSize many = NSString_date::getTextHeight(std::string(60, 'w') + " " + std::string(60, 'w'), 100);
  EXPECT_GT(one.height, 10);
  EXPECT_GT(many.height, one.height * 2);
  EXPECT_LE(many.width, 100.5);
  // Index text maps to a letter counted from "A": 0 gives A, 15 gives P and 16 gives Q.
  EXPECT_EQ(NSString_date::letterForIndexText("0"), "A");
  EXPECT_EQ(NSString_date::letterForIndexText("15"), "P");
  EXPECT_EQ(NSString_date::letterForIndexText("16"), "Q");
  EXPECT_EQ(NSString_date::stringByStrippingHTML("<p>a<b>b</b></p>"), "ab");
  EXPECT_EQ(NSString_date::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
  // 1536 bytes is 1.5 × 1024, written as "1.5K".
  EXPECT_EQ(NSString_date::stringFromByteCount(1536), "1.5K");
  EXPECT_EQ(NSString_date::iconNameForMimeType("video/x-matroska"), "video_icon");
  // Only the length of the date text is checked.
  EXPECT_EQ(NSString_date::dateStringFromMilliseconds(0).size(), 10u);
}

TEST(VideoToolsTest, LocalVideoHelpers) {
  const std::string clip = std::string(KP_DEMO_VIDEO_DIR) + "/clip1-90.mkv";
  std::string error;
  EXPECT_GT(DWTools::getFileSizeWithPath(clip, &error), 1000);
  // A missing file gives -1 and fills `error`.
  EXPECT_EQ(DWTools::getFileSizeWithPath(clip + ".missing", &error), -1);
  EXPECT_FALSE(error.empty());
  // Takes a frame at 1.0 s. The clip's frame comes back as 160 × 90.
  auto image = DWTools::getImage(clip, 1.0, &error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->size(), CGSizeMake(160, 90));
  TempDir dir;
  // The thumbnail goes to a temporary directory and must be a file larger than 100 bytes.
  EXPECT_TRUE(DWTools::saveVideoThumbnailWithVideoPath(clip, dir.file("thumb.png"), &error)) << error;
  EXPECT_GT(DWTools::getFileSizeWithPath(dir.file("thumb.png"), &error), 100);
  EXPECT_FALSE(DWTools::getImage(clip + ".missing", 1.0, &error));
}
