// The image picker's album: the pictures of the user's pictures folder (else the demo pictures),
// newest first, as thumbnails to tap, with the path field still there for any other file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "automation/UIDriver.h"
#include "capture/PhotoAlbum.h"
#include "capture/UIImagePickerController.h"
#include "foundation/DispatchQueue.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSRunLoop.h"
#include "support/TestEnv.h"
#include "uikit/UIApplication.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UIScreen.h"
#include "uikit/PHPhotoLibrary.h"
#include "uikit/UIWindow.h"

namespace fs = std::filesystem;

namespace {

// Keeps the info of each pick in order and counts cancellations, so tests can check both after
// driving the picker.
class Picks : public UIImagePickerControllerDelegate {
 public:
  void imagePickerController_didFinishPickingMediaWithInfo(UIImagePickerController&,
                                                            const UIImagePickerInfo& info) override {
    picked.push_back(info);
  }
  void imagePickerControllerDidCancel(UIImagePickerController&) override { ++cancels; }
  std::vector<UIImagePickerInfo> picked;
  int cancels = 0;
};

class AlbumTest : public KpTest {
 protected:
  // Saves the three variables, nullopt when unset, so TearDown can restore or unset them. It then
  // points XDG_PICTURES_DIR at an empty Pictures folder made fresh for the test.
  void SetUp() override {
    KpTest::SetUp();
    for (const char* name : {"XDG_PICTURES_DIR", "XDG_CONFIG_HOME", "HOME"}) {
      const char* v = std::getenv(name);
      saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    pictures = dataDir->file("Pictures");
    fs::create_directories(pictures);
    ::setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
  }
  void TearDown() override {
    // Thumbnails still on their way must not reach the next test.
    DispatchQueue::global()->waitIdle();
    NSRunLoop::main().runUntilIdle();
    // The keyboard is shared, so its state must be reset or it would carry into the next test.
    UIKeyboard::shared()->reset();
    window.reset();
    UIApplication::sharedApplication().reset();
    // Puts each saved variable back, and unsets the ones that were unset before, undoing any
    // changes a test made to the environment.
    for (const auto& [name, value] : saved) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
    KpTest::TearDown();
  }
  // A picture file of the colour and size, written `age` seconds ago.
  void picture(const std::string& name, std::shared_ptr<UIColor> colour, CGSize size, int age) {
    std::string path = pictures + "/" + name;
    auto image = UIImage::imageWithColor(std::move(colour), size);
    bool jpeg = fs::path(name).extension() == ".jpg";
    NSFileManager::defaultManager().createFileAtPath(path, jpeg ? image->jpegData(0.9) : image->pngData());
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(age));
  }
  // Keeps only the file names, so the expected lists do not depend on the test's folder path.
  std::vector<std::string> names(const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    for (const auto& p : paths) out.push_back(fs::path(p).filename().string());
    return out;
  }

  std::string pictures;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  std::shared_ptr<UIWindow> window;
};

}  // namespace

TEST_F(AlbumTest, ShowsTheUsersPicturesNewestFirstElseTheDemoPictures) {
  // An empty folder: the demo pictures of the package.
  auto demo = PhotoAlbum::photoPaths();
  ASSERT_GE(demo.size(), 8u);
  for (const auto& p : demo) EXPECT_EQ(fs::path(p).parent_path(), fs::path(PhotoAlbum::demoDirectory())) << p;
  EXPECT_TRUE(UIImage::imageWithContentsOfFile(demo.front()));

  picture("old.png", UIColor::redColor(), {40, 30}, 300);
  picture("new.jpg", UIColor::blueColor(), {30, 40}, 10);
  picture("mid.PNG", UIColor::greenColor(), {20, 20}, 100);
  // A text file and a directory whose name ends in .png must both be left out, while mid.PNG, with
  // its extension in capitals, is kept.
  std::ofstream(pictures + "/notes.txt") << "not a picture";
  fs::create_directories(pictures + "/sub.png");
  // Newest first by write time: new is 10 s old, mid 100 s and old 300 s.
  EXPECT_EQ(names(PhotoAlbum::photoPaths()), (std::vector<std::string>{"new.jpg", "mid.PNG", "old.png"}));
  // A limit of 2 keeps the two newest.
  EXPECT_EQ(names(PhotoAlbum::photoPaths(2)), (std::vector<std::string>{"new.jpg", "mid.PNG"}));

  // The folder named by user-dirs.dirs when no variable names one; ~/Pictures without either.
  ::unsetenv("XDG_PICTURES_DIR");
  ::setenv("HOME", dataDir->path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", dataDir->file("config").c_str(), 1);
  // No config file exists yet, so the folder falls back to $HOME/Pictures.
  EXPECT_EQ(PhotoAlbum::picturesDirectory(), dataDir->path() + "/Pictures");
  fs::create_directories(dataDir->file("config"));
  std::ofstream(dataDir->file("config/user-dirs.dirs")) << "# written by xdg-user-dirs-update\n"
                                                           "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                           "XDG_PICTURES_DIR=\"$HOME/图片\"\n";
  // $HOME in the config line is replaced by the HOME value set above.
  EXPECT_EQ(PhotoAlbum::picturesDirectory(), dataDir->path() + "/图片");

  // A thumbnail is square and filled by the picture's middle.
  auto thumb = PhotoAlbum::thumbnail(pictures + "/old.png", 50);
  ASSERT_TRUE(thumb);
  EXPECT_EQ(thumb->size(), CGSizeMake(100, 100));
  // old.png is a 40 by 30 red picture. A red left edge and an opaque corner show that the square
  // is filled with no empty margin.
  EXPECT_EQ(thumb->pixelAt(0, 50).r, 255);
  EXPECT_EQ(thumb->pixelAt(99, 99).a, 255);
  // A file that holds no picture gives no thumbnail.
  EXPECT_FALSE(PhotoAlbum::thumbnail(pictures + "/notes.txt", 50));
}

TEST_F(AlbumTest, ATapOnAThumbnailPicksThatPictureAndThePathFieldStays) {
  picture("blue.png", UIColor::blueColor(), {64, 48}, 20);
  picture("red.png", UIColor::redColor(), {48, 64}, 10);
  window = UIWindow::create(CGRectMake(0, 0, 375, 667));
  auto picker = std::make_shared<UIImagePickerController>();
  auto picks = std::make_shared<Picks>();
  picker->delegate = picks;
  picker->allowsEditing = true;
  window->setRootViewController(picker);
  window->makeKeyAndVisible();
  UIDriver driver(window);

  // Thumbnails come in from the background; the newest is first, on the left.
  auto cell = [&](const std::string& name) {
    return std::dynamic_pointer_cast<UIButton>(driver.find(UILocator::label(name)));
  };
  ASSERT_TRUE(cell("red.png") && cell("blue.png"));
  // red.png is 10 s old and blue.png 20 s, so red comes first and sits further left.
  EXPECT_LT(cell("red.png")->frame().origin.x, cell("blue.png")->frame().origin.x);
  // Thumbnails load in the background. Waiting for the image on blue's cell comes before the image
  // locator can find it.
  ASSERT_TRUE(runUntil([&] { return cell("blue.png")->backgroundImageForState(UIControlStateNormal) != nullptr; }));
  EXPECT_TRUE(driver.find(UILocator::image("blue")));
  // Screenshots are taken only when this variable names a folder. The test waits for red's
  // thumbnail too, so both cells are drawn.
  if (const char* keep = std::getenv("KP_KEEP_SCREENSHOTS")) {
    ASSERT_TRUE(runUntil([&] { return cell("red.png")->backgroundImageForState(UIControlStateNormal) != nullptr; }));
    driver.screenshot(std::string(keep) + "/album.png");
  }

  ASSERT_TRUE(driver.tap(UILocator::label("blue.png")));
  ASSERT_EQ(picks->picked.size(), 1u);
  EXPECT_EQ(picks->picked[0].referencePath, pictures + "/blue.png");
  EXPECT_EQ(picks->picked[0].originalImage->size(), CGSizeMake(64, 48));
  // With allowsEditing set, the edited image is a square on the shorter side: 64 by 48 gives 48 by
  // 48.
  EXPECT_EQ(picks->picked[0].editedImage->size(), CGSizeMake(48, 48));

  // Any other file still comes by its path.
  std::string other = dataDir->file("elsewhere.png");
  NSFileManager::defaultManager().createFileAtPath(other, UIImage::imageWithColor(UIColor::greenColor(), {10, 10})->pngData());
  // The path field takes any file, even one outside the album's folder.
  ASSERT_TRUE(driver.fill(UILocator::placeholder("图片文件路径"), other));
  ASSERT_TRUE(driver.tap(UILocator::text("使用照片")));
  ASSERT_EQ(picks->picked.size(), 2u);
  EXPECT_EQ(picks->picked[1].referencePath, other);
  ASSERT_TRUE(driver.tap(UILocator::text("取消")));
  EXPECT_EQ(picks->cancels, 1);
}

// A file of the album that holds no picture is said so when tapped, as a typed path is, and
// nothing is picked; a picture after it is picked and the word goes.
TEST_F(AlbumTest, AFileTheAlbumCannotReadSaysSo) {
  picture("good.png", UIColor::blueColor(), {20, 20}, 20);
  NSFileManager::defaultManager().createFileAtPath(pictures + "/broken.png", "not a picture at all");
  NSFileManager::defaultManager().createFileAtPath(pictures + "/empty.jpg", "");
  window = UIWindow::create(CGRectMake(0, 0, 375, 667));
  auto picker = std::make_shared<UIImagePickerController>();
  auto picks = std::make_shared<Picks>();
  picker->delegate = picks;
  window->setRootViewController(picker);
  window->makeKeyAndVisible();
  UIDriver driver(window);
  // Each cell is there to tap, so tap succeeds, but nothing is picked and the error text appears.
  for (const char* name : {"broken.png", "empty.jpg"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(driver.tap(UILocator::label(name)));
    EXPECT_TRUE(picks->picked.empty());
    EXPECT_TRUE(driver.find(UILocator::text("无法读取这个文件中的图片"))) << "the tap said nothing";
  }
  // Picking a readable picture after a failure removes the error text.
  ASSERT_TRUE(driver.tap(UILocator::label("good.png")));
  EXPECT_EQ(picks->picked.size(), 1u);
  EXPECT_FALSE(driver.find(UILocator::text("无法读取这个文件中的图片")));
}

// A picture saved to the phone goes to the folder the album shows, wherever that is named, and
// the user's own pictures there stay as they were.
TEST_F(AlbumTest, APictureSavedToThePhoneIsInTheAlbum) {
  const std::string home = dataDir->file("home");
  // what labels the trace, place sets the environment for one way of naming the folder, and folder
  // is where saved pictures should go.
  struct Row {
    const char* what;
    std::function<void()> place;
    std::string folder;
  };
  // Row 3 points XDG_CONFIG_HOME at a folder with no config file, so the file written in row 2 is
  // not read and the ~/Pictures fallback applies.
  const Row rows[] = {
      {"XDG_PICTURES_DIR", [&] { ::setenv("XDG_PICTURES_DIR", pictures.c_str(), 1); }, pictures},
      {"user-dirs.dirs",
       [&] {
         ::unsetenv("XDG_PICTURES_DIR");
         ::setenv("HOME", home.c_str(), 1);
         ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
         fs::create_directories(home + "/.config");
         std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/图片\"\n";
       },
       home + "/图片"},
      {"~/Pictures",
       [&] {
         ::unsetenv("XDG_PICTURES_DIR");
         ::setenv("HOME", home.c_str(), 1);
         ::setenv("XDG_CONFIG_HOME", (home + "/none").c_str(), 1);
       },
       home + "/Pictures"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    row.place();
    fs::create_directories(row.folder);
    // The user's own picture, which must still be listed after the save.
    NSFileManager::defaultManager().createFileAtPath(row.folder + "/mine.png",
                                                     UIImage::imageWithColor(UIColor::redColor(), {8, 8})->pngData());
    // Starts non-empty, so a save that never calls back fails the check below.
    std::string error = "not reported";
    UIImageWriteToSavedPhotosAlbum(UIImage::imageWithColor(UIColor::greenColor(), {30, 30}),
                                   [&](const std::shared_ptr<UIImage>&, const std::string& e) { error = e; });
    // The completion reaches the main run loop, so it is drained before error is read.
    NSRunLoop::main().runUntilIdle();
    EXPECT_EQ(error, "");
    EXPECT_EQ(PHPhotoLibrary::albumDirectory(), row.folder);
    auto saved = PHPhotoLibrary::savedPhotoPaths();
    // Each row uses a different folder, so only this row's save counts.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(fs::path(saved[0]).parent_path(), fs::path(row.folder));
    auto shown = names(PhotoAlbum::photoPaths());
    EXPECT_NE(std::find(shown.begin(), shown.end(), fs::path(saved[0]).filename().string()), shown.end());
    // The user's own picture must still be there and be listed alongside the saved one.
    EXPECT_NE(std::find(shown.begin(), shown.end(), "mine.png"), shown.end());
  }
}
