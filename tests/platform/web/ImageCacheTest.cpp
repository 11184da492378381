// Remote pictures into views through the image cache, against a real loopback server and the
// real disk store.
#include <gtest/gtest.h>
#include <zlib.h>

#include "PageServer.h"
#include "support/TestEnv.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSRunLoop.h"
#include "net/ImageCache.h"
#include "net/WebImage.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"

namespace {

// A valid PNG of 8200 x 8200 one-bit pixels: a few kilobytes that would take a quarter of a
// gigabyte once decoded.
std::string hugePng() {
  const std::uint32_t side = 8200;
  auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  auto chunk = [&](const std::string& type, const std::string& data) {
    std::string body = type + data;
    // The CRC covers the chunk type and data but not the length field, as PNG chunks require.
    auto crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return be32(static_cast<std::uint32_t>(data.size())) + body + be32(static_cast<std::uint32_t>(crc));
  };
  std::string header = be32(side) + be32(side) + std::string{1, 0, 0, 0, 0};  // 1-bit grey
  std::string raw(static_cast<std::size_t>(side) * (side / 8 + 1 + 1), '\0');
  // compressBound gives room for the worst case; packed is then cut to the size compress reports.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
           static_cast<uLong>(raw.size()));
  packed.resize(packedSize);
  // The 8-byte PNG signature, then the header, data and end chunks; the all-zero rows compress to
  // a small IDAT.
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) + chunk("IEND", "");
}

// Each test starts with an empty memory cache, a 3 × 2 red PNG at /a.png and a 1 × 1 blue
// placeholder, so a view's image shows by identity or size which of the two it got.
class ImageCacheTest : public KpTest {
 protected:
  void SetUp() override {
    KpTest::SetUp();
    ImageCache::shared().clearMemory();
    server.serve("/a.png", UIImage::imageWithColor(UIColor::redColor(), {3, 2})->pngData(), "image/png");
    placeholder = UIImage::imageWithColor(UIColor::blueColor(), {1, 1});
  }

  PageServer server;
  std::shared_ptr<UIImage> placeholder;
};

}  // namespace

TEST_F(ImageCacheTest, PlaceholderAtOnceThenThePictureFromMemoryDiskAndNetwork) {
  auto& cache = ImageCache::shared();
  std::string url = server.url("/a.png");
  auto view = UIImageView::create();
  int calls = 0;
  // The callback gets the image, an error string and the URL that was asked for.
  WebImage::setImageWithURL(view, url, placeholder, [&](std::shared_ptr<UIImage> image, const std::string& error, const std::string& asked) {
    ++calls;
    EXPECT_TRUE(image);
    EXPECT_EQ(error, "");
    EXPECT_EQ(asked, url);
  });
  // The placeholder is set before setImageWithURL returns, while the callback waits for the load.
  EXPECT_EQ(view->image(), placeholder);
  EXPECT_EQ(calls, 0);
  runUntil([&] { return calls == 1; });
  ASSERT_TRUE(view->image());
  EXPECT_EQ(view->image()->size(), (CGSize{3, 2}));
  // A loaded image is named by its URL, which later checks use to tell which request filled a
  // view.
  EXPECT_EQ(view->image()->name(), url);

  // On disk under Caches/, named by digest only.
  std::string path = cache.cachePathForURL(url);
  // rfind from position 0 tests for a prefix.
  EXPECT_EQ(path.rfind(NSCachesDirectory() + "/", 0), 0u);
  std::string name = lastPathComponent(path);
  EXPECT_EQ(name.size(), 64u);
  EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_TRUE(NSFileManager::defaultManager().fileExistsAtPath(path));
  EXPECT_EQ(cache.diskFileCount(), 1u);

  // In memory: set at once, no request.
  auto second = UIImageView::create();
  // With the picture in memory, it is set before the call returns.
  WebImage::setImageWithURL(second, url, placeholder);
  ASSERT_TRUE(second->image());
  EXPECT_EQ(second->image()->name(), url);

  // From disk after memory is cleared: still no request.
  cache.clearMemory();
  auto third = UIImageView::create();
  WebImage::setImageWithURL(third, url, placeholder);
  // A disk hit is still asynchronous, so the placeholder shows first.
  EXPECT_EQ(third->image(), placeholder);
  runUntil([&] { return third->image() != placeholder; });
  // Still one hit: memory and then disk answered the later views.
  EXPECT_EQ(server.hits("/a.png"), 1u);

  // Cleared disk and memory: fetched again.
  cache.clearDisk();
  EXPECT_EQ(cache.diskFileCount(), 0u);
  cache.clearMemory();
  auto fourth = UIImageView::create();
  // With no placeholder, the view stays empty until the fetch ends.
  WebImage::setImageWithURL(fourth, url, nullptr);
  EXPECT_FALSE(fourth->image());
  runUntil([&] { return fourth->image() != nullptr; });
  EXPECT_EQ(server.hits("/a.png"), 2u);
}

TEST_F(ImageCacheTest, FailedOrRefusedLoadsKeepThePlaceholder) {
  server.serve("/text", "hello", "text/plain");
  server.serve("/broken.png", "\x89PNG not really", "image/png");
  server.serve("/huge.png", hugePng(), "image/png");
  struct Case {
    std::string url;
    bool reachesServer;
  } cases[] = {
      {server.url("/missing.png"), true},
      {server.url("/text"), true},
      {server.url("/broken.png"), true},
      {server.url("/huge.png"), true},
      {"file:///etc/passwd", false},
      {"ftp://127.0.0.1/a.png", false},
      {"javascript:alert(1)", false},
      {"", false},
      {"http:///a.png", false},
  };
  // A missing file, a non-image type, undecodable bytes and the oversized hugePng all reach the
  // server and fail. A non-http scheme, an empty URL and one without a host fail with no request.
  // Either way both callbacks report an error with no image, and both placeholders stay.
  for (const auto& c : cases) {
    // The request count before the case shows whether this case reached the server.
    std::size_t before = server.paths().size();
    auto view = UIImageView::create();
    auto button = UIButton::create();
    int done = 0;
    auto check = [&](std::shared_ptr<UIImage> image, const std::string& error, const std::string&) {
      ++done;
      EXPECT_FALSE(image) << c.url;
      EXPECT_FALSE(error.empty()) << c.url;
    };
    WebImage::setImageWithURL(view, c.url, placeholder, check);
    WebImage::setBackgroundImageWithURL(button, c.url, UIControlStateNormal, placeholder, check);
    runUntil([&] { return done == 2; });
    EXPECT_EQ(view->image(), placeholder) << c.url;
    EXPECT_EQ(button->backgroundImageForState(UIControlStateNormal), placeholder) << c.url;
    EXPECT_EQ(server.paths().size() > before, c.reachesServer) << c.url;
  }
  // No failed load may leave a file on disk.
  EXPECT_EQ(ImageCache::shared().diskFileCount(), 0u);
}

TEST_F(ImageCacheTest, TheLatestRequestOfAViewWins) {
  // serveHeld keeps the /slow.png response back until release, so the view's second request
  // finishes first.
  server.serveHeld("/slow.png", UIImage::imageWithColor(UIColor::greenColor(), {7, 7})->pngData(), "image/png");
  auto view = UIImageView::create();
  WebImage::setImageWithURL(view, server.url("/slow.png"), placeholder);
  WebImage::setImageWithURL(view, server.url("/a.png"), placeholder);
  runUntil([&] { return view->image() != placeholder; });
  EXPECT_EQ(view->image()->name(), server.url("/a.png"));

  // Let the slow picture arrive; it must not replace the newer one.
  bool slowArrived = false;
  // A separate load of /slow.png, to learn when the held response has arrived.
  ImageCache::shared().loadImage(server.url("/slow.png"), [&](std::shared_ptr<UIImage> image, const std::string&) {
    slowArrived = image != nullptr;
  });
  server.release();
  runUntil([&] { return slowArrived; });
  // Drains queued main-loop work, so a late delivery of the slow picture to the view would land
  // before the check.
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(view->image()->name(), server.url("/a.png"));
  // The view's request and this load of /slow.png are expected to cost a single hit.
  EXPECT_EQ(server.hits("/slow.png"), 1u);
}

TEST_F(ImageCacheTest, ButtonPicturesPerState) {
  auto button = UIButton::create();
  bool done = false;
  WebImage::setBackgroundImageWithURL(button, server.url("/a.png"), UIControlStateSelected, placeholder,
                                      [&](std::shared_ptr<UIImage>, const std::string&, const std::string&) { done = true; });
  WebImage::setImageWithURL(button, server.url("/a.png"), UIControlStateNormal);
  // The Selected background and the Normal image are separate slots, and both ask for /a.png.
  EXPECT_EQ(button->backgroundImageForState(UIControlStateSelected), placeholder);
  runUntil([&] { return done && button->imageForState(UIControlStateNormal); });
  EXPECT_EQ(button->backgroundImageForState(UIControlStateSelected)->size(), (CGSize{3, 2}));
  // The Normal background stays empty, and the two asks for /a.png cost one hit.
  EXPECT_FALSE(button->backgroundImageForState(UIControlStateNormal));
  EXPECT_EQ(server.hits("/a.png"), 1u);
}
