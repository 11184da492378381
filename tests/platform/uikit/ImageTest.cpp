// Images: names with or without ".png", missing names, PNG/JPEG bytes, resizing and encoding,
// saving to the photo album.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "UikitTest.h"
#include "foundation/NSBundle.h"
#include "foundation/NSRunLoop.h"
#include "uikit/PHPhotoLibrary.h"
#include "uikit/UIGraphics.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIScreen.h"

namespace {

class ImageTest : public UikitTest {};

TEST_F(ImageTest, NamedImagesWithOrWithoutExtensionAndMissingOnes) {
  auto a = UIImage::imageNamed("14");
  auto b = UIImage::imageNamed("14.png");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);  // one cached image
  EXPECT_EQ(a->name(), "14");
  for (const char* missing : {"no-such-image", "", "../config/kp", "14.jpg"}) EXPECT_EQ(UIImage::imageNamed(missing), nullptr) << missing;
  EXPECT_EQ(UIImage::imageWithData("not an image"), nullptr);
  EXPECT_EQ(UIImage::imageWithContentsOfFile("/nonexistent.png"), nullptr);
}

// A picture folder of its own beside the package, gone with the test.
class ImageFolderTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    folder_ = std::filesystem::temp_directory_path() / ("kp-images-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    UIImage::addSearchPath(folder_.string());
  }
  void TearDown() override {
    UIImage::removeSearchPath(folder_.string());
    UIImage::clearCache();
    UIScreen::mainScreen().setScale(2);
    std::filesystem::remove_all(folder_);
    ImageTest::TearDown();
  }
  void write(const std::string& file, CGSize pixels) {
    std::ofstream(folder_ / file, std::ios::binary) << UIImage::imageWithColor(UIColor::redColor(), pixels)->pngData();
  }
  std::filesystem::path folder_;
};

TEST_F(ImageFolderTest, TwoXFileFirstOnATwoXScreen) {
  write("kp-both.png", {5, 5});
  write("kp-both@2x.png", {10, 10});
  write("kp-one.png", {6, 6});
  struct Case { double screen; const char* name; double scale, side; };
  for (auto c : {Case{2, "kp-both", 2, 5}, {2, "kp-both.png", 2, 5}, {2, "kp-one", 1, 6}, {1, "kp-both", 1, 5},
                 {1, "kp-both.png", 1, 5}}) {
    UIScreen::mainScreen().setScale(c.screen);
    auto image = UIImage::imageNamed(c.name);
    ASSERT_NE(image, nullptr) << c.name;
    EXPECT_EQ(image->scale(), c.scale) << c.name << " at " << c.screen;
    EXPECT_EQ(image->size(), CGSizeMake(c.side, c.side)) << c.name;
  }
}

TEST_F(ImageFolderTest, ANameResolvesOnceMissesIncluded) {
  EXPECT_EQ(UIImage::imageNamed("kp-later"), nullptr);
  auto found = UIImage::imageNamed("kp-found");
  EXPECT_EQ(found, nullptr);
  write("kp-later@2x.png", {8, 8});
  write("kp-found.png", {3, 3});
  // Both misses are remembered: the files that appeared afterwards are not looked for.
  EXPECT_EQ(UIImage::imageNamed("kp-later"), nullptr);
  EXPECT_EQ(UIImage::imageNamed("kp-found"), nullptr);
  UIImage::clearCache();
  auto later = UIImage::imageNamed("kp-later");
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(later->scale(), 2);
  // A resolved name keeps its file: a new @2x file beside it is not taken up.
  auto small = UIImage::imageNamed("kp-found");
  ASSERT_NE(small, nullptr);
  write("kp-found@2x.png", {6, 6});
  EXPECT_EQ(UIImage::imageNamed("kp-found"), small);
  small.reset();
  auto again = UIImage::imageNamed("kp-found");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->scale(), 1);
}

// A picture no view holds any more stays decoded for the next screen that asks for it, within the
// cache's limit: past it, the pictures asked for longest ago are read again, unless still held.
TEST_F(ImageFolderTest, NamedPicturesStayDecodedWithinTheCachesLimit) {
  const std::size_t limit = UIImage::cacheLimit();
  // 100 x 100 pixels: 40,000 bytes each.
  for (const char* name : {"kp-a.png", "kp-b.png", "kp-c.png", "kp-d.png"}) write(name, {100, 100});
  auto decodesOf = [](const std::function<void()>& ask) {
    const auto before = UIImage::namedDecodes();
    ask();
    return UIImage::namedDecodes() - before;
  };
  EXPECT_EQ(decodesOf([] { UIImage::imageNamed("kp-a"); }), 1u);
  // Nothing holds it now: asked again, it is not read again.
  EXPECT_EQ(decodesOf([] { EXPECT_NE(UIImage::imageNamed("kp-a"), nullptr); }), 0u);

  UIImage::setCacheLimit(100000);  // room for two
  std::shared_ptr<UIImage> held;
  EXPECT_EQ(decodesOf([&] {
              held = UIImage::imageNamed("kp-b");
              UIImage::imageNamed("kp-c");
              UIImage::imageNamed("kp-d");
            }),
            3u);
  const struct {
    const char* name;
    unsigned long long decodes;
  } rows[] = {{"kp-d", 0}, {"kp-c", 0}, {"kp-b", 0}, {"kp-a", 1}};  // b is still held; a was let go
  for (const auto& row : rows)
    EXPECT_EQ(decodesOf([&] { UIImage::imageNamed(row.name); }), row.decodes) << row.name;
  UIImage::setCacheLimit(limit);
}

// The package's pictures are mapped as the build left them ready to draw, pixel for pixel their
// PNGs; ready pixels that do not read right (cut short, another size, not ours) leave the PNG to
// be decoded, and a picture whose PNG is gone is gone whatever lies beside it.
TEST_F(ImageFolderTest, ReadyPixelsBesideAPictureAreItsPixels) {
  const std::string package = NSBundle::mainBundle().resourcePath();
  for (const char* name : {"app_bg", "kuang1", "button2"}) {
    const std::string png = package + "/" + name + "@2x.png";
    ASSERT_TRUE(std::filesystem::exists(png + ".pixels")) << name;
    auto ready = UIImage::imageNamed(name);
    auto decoded = UIImage::imageWithContentsOfFile(png);
    ASSERT_NE(ready, nullptr) << name;
    ASSERT_NE(decoded, nullptr) << name;
    EXPECT_EQ(ready->scale(), 2) << name;
    EXPECT_EQ(ready->size(), CGSizeMake(decoded->size().width / 2, decoded->size().height / 2)) << name;
    EXPECT_EQ(ready->pngData(), decoded->pngData()) << name;
    // Opaque as its PNG is (an opaque picture is drawn as a plain copy).
    EXPECT_EQ(cairo_image_surface_get_format(ready->surface()), cairo_image_surface_get_format(decoded->surface()))
        << name;
  }

  // Ready pixels of a 2 x 1 picture, white then red, beside a blue PNG of the same name.
  auto readyFile = [](std::uint32_t width, std::uint32_t height, std::size_t cut, const char* magic,
                      std::uint32_t opaque = 0) {
    std::string bytes(64, '\0');
    std::memcpy(bytes.data(), magic, 8);
    const std::uint32_t fields[5] = {0x01020304u, width, height, width * 4, opaque};
    std::memcpy(bytes.data() + 8, fields, sizeof fields);
    for (std::uint32_t i = 0; i < width * height; ++i) {
      const std::uint32_t pixel = i % 2 ? 0xFFFF0000u : 0xFFFFFFFFu;
      bytes.append(reinterpret_cast<const char*>(&pixel), 4);
    }
    return bytes.substr(0, bytes.size() - cut);
  };
  struct Case {
    const char* what;
    std::string pixels;
    bool read;  // else the PNG is decoded
  };
  const Case cases[] = {
      {"sound", readyFile(2, 1, 0, "KPPIXEL1"), true},
      {"opaque", readyFile(2, 1, 0, "KPPIXEL1", 1), true},
      {"neither opaque nor not", readyFile(2, 1, 0, "KPPIXEL1", 2), false},
      {"cut short", readyFile(2, 1, 3, "KPPIXEL1"), false},
      {"header only", readyFile(2, 1, 8, "KPPIXEL1").substr(0, 64), false},
      {"not ours", readyFile(2, 1, 0, "KPPIXELX"), false},
      {"size past the rows", readyFile(2, 1, 0, "KPPIXEL1").replace(12, 4, std::string("\x09\0\0\0", 4)), false},
  };
  for (const auto& c : cases) {
    UIImage::clearCache();
    std::ofstream(folder_ / "kp-ready@2x.png", std::ios::binary)
        << UIImage::imageWithColor(UIColor::blueColor(), {2, 1})->pngData();
    std::ofstream(folder_ / "kp-ready@2x.png.pixels", std::ios::binary | std::ios::trunc) << c.pixels;
    auto image = UIImage::imageNamed("kp-ready");
    ASSERT_NE(image, nullptr) << c.what;
    const auto p = image->pixelAt(1, 0);
    if (c.read) {
      EXPECT_EQ(image->size(), CGSizeMake(1, 0.5)) << c.what;
      EXPECT_EQ(std::vector<int>({p.r, p.g, p.b, p.a}), std::vector<int>({255, 0, 0, 255})) << c.what;
    } else {
      EXPECT_EQ(std::vector<int>({p.r, p.g, p.b, p.a}), std::vector<int>({0, 0, 255, 255})) << c.what;
    }
  }
  UIImage::clearCache();
  std::filesystem::remove(folder_ / "kp-ready@2x.png");
  EXPECT_EQ(UIImage::imageNamed("kp-ready"), nullptr);
}

TEST_F(ImageTest, ResizeStretchesAndEncodingsRoundTrip) {
  auto red = UIImage::imageWithColor(UIColor::colorWithRed(1, 0, 0, 1), {4, 2});
  UIGraphicsBeginImageContextWithOptions({200, 200}, false, 1);
  UIImageDrawInRect(red, CGRectMake(0, 0, 200, 200));
  auto resized = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  ASSERT_NE(resized, nullptr);
  EXPECT_EQ(resized->size(), CGSizeMake(200, 200));
  for (auto [x, y] : {std::pair{0, 0}, {199, 199}, {100, 3}}) {
    auto px = resized->pixelAt(x, y);
    EXPECT_EQ(px.r, 255);
    EXPECT_EQ(px.g, 0);
    EXPECT_EQ(px.a, 255);
  }
  auto fromPng = UIImage::imageWithData(resized->pngData());
  ASSERT_NE(fromPng, nullptr);
  EXPECT_EQ(fromPng->size(), CGSizeMake(200, 200));
  auto fromJpeg = UIImage::imageWithData(UIImageJPEGRepresentation(resized, 1.0));
  ASSERT_NE(fromJpeg, nullptr);
  EXPECT_EQ(fromJpeg->size(), CGSizeMake(200, 200));
  EXPECT_GT(fromJpeg->pixelAt(100, 100).r, 240);
  EXPECT_LT(fromJpeg->pixelAt(100, 100).g, 15);

  auto dot = UIImage::imageWithColor(UIColor::colorWithRed(0, 0, 1, 0.5), {1, 1});
  EXPECT_EQ(dot->size(), CGSizeMake(1, 1));
  EXPECT_EQ(dot->pixelAt(0, 0).a, 128);
}

TEST_F(ImageTest, JpegWhoseHeaderClaimsASizeTooLargeToHoldIsNoImage) {
  std::string jpeg = UIImageJPEGRepresentation(UIImage::imageWithColor(UIColor::redColor(), {8, 8}), 0.8);
  auto sof = jpeg.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  // Frame header: marker, length, precision, height, width; claim 40000 pixels across.
  jpeg[sof + 7] = static_cast<char>(0x9C);
  jpeg[sof + 8] = static_cast<char>(0x40);
  EXPECT_EQ(UIImage::imageWithData(jpeg), nullptr);
}

TEST_F(ImageTest, StretchableCaps) {
  auto base = UIImage::emptyImage({32, 20});
  auto stretch = base->stretchableImageWithLeftCapWidth(16, 10);
  ASSERT_TRUE(stretch->capInsets().has_value());
  EXPECT_EQ(*stretch->capInsets(), UIEdgeInsetsMake(10, 16, 9, 15));
  EXPECT_EQ(stretch->size(), base->size());
}

TEST_F(ImageTest, SavingToThePhotoAlbumReportsOnTheMainQueue) {
  auto& loop = NSRunLoop::main();
  std::vector<std::string> results;
  auto record = [&](const std::shared_ptr<UIImage>&, const std::string& error) { results.push_back(error); };
  auto picture = UIImage::imageWithColor(UIColor::redColor(), {30, 20});

  UIImageWriteToSavedPhotosAlbum(picture, record);
  UIImageWriteToSavedPhotosAlbum(picture, record);
  EXPECT_TRUE(results.empty());  // reported afterwards, never from inside the call
  loop.runUntilIdle();
  ASSERT_EQ(results, (std::vector<std::string>{"", ""}));
  auto saved = PHPhotoLibrary::savedPhotoPaths();
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_NE(saved[0], saved[1]);
  auto back = UIImage::imageWithContentsOfFile(saved[1]);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->size(), CGSizeMake(30, 20));

  // Refused access or nothing to save: an error and no file.
  results.clear();
  PHPhotoLibrary::setAuthorizationStatus(PHAuthorizationStatus::Denied);
  UIImageWriteToSavedPhotosAlbum(picture, record);
  PHPhotoLibrary::setAuthorizationStatus(PHAuthorizationStatus::Authorized);
  UIImageWriteToSavedPhotosAlbum(nullptr, record);
  loop.runUntilIdle();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_FALSE(results[0].empty());
  EXPECT_FALSE(results[1].empty());
  EXPECT_EQ(PHPhotoLibrary::savedPhotoPaths().size(), 2u);
}

}  // namespace
