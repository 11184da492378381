/*
 * Hands out remote pictures from three tiers. The first is an in-memory map evicted in insertion
 * order. The second is files named by the hashed URL text. The third is an HTTP fetch on the
 * global dispatch queue. loadImage parks each completion under its URL, so only the first caller
 * starts background work. finish, run on the main queue, then stores the picture and calls every
 * parked completion. One mutex guards the memory map, its order list, the waiting lists and the
 * disk generation. A picture's header size is checked before it is decoded.
 */
#include "net/ImageCache.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "crypto/Digest.h"
#include "crypto/Hex.h"
#include "foundation/DispatchQueue.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSRunLoop.h"
#include "net/HTTPClient.h"
#include "net/NSURL.h"
#include "uikit/UIImage.h"

namespace {

// Width and height from a PNG or JPEG header, without decoding; nullopt when not found.
std::optional<std::pair<std::uint32_t, std::uint32_t>> pictureSize(const std::string& b) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[i])); };
  // A PNG needs its signature and an IHDR chunk. Width and height are big-endian at offsets 16 and
  // 20.
  if (b.size() >= 24 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 && b.compare(12, 4, "IHDR") == 0) {
    auto be32 = [&](std::size_t i) { return byte(i) << 24 | byte(i + 1) << 16 | byte(i + 2) << 8 | byte(i + 3); };
    return std::make_pair(be32(16), be32(20));
  }
  if (b.size() >= 4 && byte(0) == 0xFF && byte(1) == 0xD8) {
    std::size_t i = 2;
    // The loop walks JPEG segments: 0xFF, a marker byte, then a big-endian length that counts
    // itself, so the next segment starts 2 + length bytes on. The test i + 9 < size keeps every
    // byte read below in range.
    while (i + 9 < b.size()) {
      if (byte(i) != 0xFF) return std::nullopt;
      std::uint32_t marker = byte(i + 1);
      std::uint32_t length = byte(i + 2) << 8 | byte(i + 3);
      bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      // A start-of-frame segment holds height at i+5 and width at i+7, so the pair is swapped into
      // (width, height).
      if (frame) return std::make_pair(byte(i + 7) << 8 | byte(i + 8), byte(i + 5) << 8 | byte(i + 6));
      // A length under 2 cannot count itself, so the header is treated as unreadable.
      if (length < 2) return std::nullopt;
      i += 2 + length;
    }
  }
  return std::nullopt;
}

// The picture under the URL as its name, so dumps and tests can tell where it came from. Pictures
// whose header claims a huge size are refused before any pixel memory is taken.
std::shared_ptr<UIImage> decode(const std::string& bytes, const std::string& url) {
  auto size = pictureSize(bytes);
  if (!size) return nullptr;
  constexpr std::uint64_t kMaxSide = 8192, kMaxPixels = 40'000'000;
  // Each side must be 1 to 8192 and the area at most 40 million. For example, 8000 x 6000 is
  // 48,000,000 and is refused although each side fits.
  if (size->first == 0 || size->second == 0 || size->first > kMaxSide || size->second > kMaxSide ||
      std::uint64_t{size->first} * size->second > kMaxPixels)
    return nullptr;
  auto image = UIImage::imageWithData(bytes);
  if (!image || !image->surface()) return nullptr;
  return std::make_shared<UIImage>(image->surface(), url);
}

}  // namespace

ImageCache& ImageCache::shared() {
  static ImageCache* cache = new ImageCache();
  return *cache;
}

bool ImageCache::isLoadableURL(const std::string& url) {
  auto parsed = NSURL::URLWithString(url);
  if (!parsed) return false;
  return (parsed->scheme() == "http" || parsed->scheme() == "https") && !parsed->host().empty();
}

std::string ImageCache::diskPath() const { return stringByAppendingPathComponent(NSCachesDirectory(), "ImageCache"); }

std::string ImageCache::cachePathForURL(const std::string& url) const {
  return stringByAppendingPathComponent(diskPath(), Hex::lower(Digest::sha256(url)));
}

std::shared_ptr<UIImage> ImageCache::imageFromMemory(const std::string& url) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = memory_.find(url);
  return it == memory_.end() ? nullptr : it->second;
}

void ImageCache::remember(const std::string& url, const std::shared_ptr<UIImage>& image) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!memory_.count(url)) memoryOrder_.push_back(url);
  memory_[url] = image;
  // Eviction goes by first insertion, not by use. Storing a URL again keeps its place, and a limit
  // of 0 still keeps one picture.
  while (memoryOrder_.size() > std::max<std::size_t>(memoryLimit, 1)) {
    memory_.erase(memoryOrder_.front());
    memoryOrder_.erase(memoryOrder_.begin());
  }
}

void ImageCache::loadImage(const std::string& url, Completion completion) {
  if (!isLoadableURL(url)) {
    dispatch_async_main([completion, url] {
      if (completion) completion(nullptr, "not an http or https URL: \"" + url + "\"");
    });
    return;
  }
  if (auto image = imageFromMemory(url)) {
    dispatch_async_main([completion, image] {
      if (completion) completion(image, "");
    });
    return;
  }
  std::string path = cachePathForURL(url);
  std::string folder = diskPath();
  std::uint64_t generation;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& list = waiting_[url];
    list.push_back(std::move(completion));
    if (list.size() > 1) return;  // a fetch for this URL is under way
    // The disk generation is captured with the first waiter, so a clearDisk during the fetch stops
    // the later write.
    generation = diskGeneration_;
  }
  // The limits are copied now, so later changes to timeout or maxBytes do not affect a fetch
  // already queued.
  double limitSeconds = timeout;
  std::size_t limitBytes = maxBytes;
  DispatchQueue::global()->async([this, url, path, folder, generation, limitSeconds, limitBytes] {
    auto& files = NSFileManager::defaultManager();
    std::shared_ptr<UIImage> image;
    if (auto bytes = files.contentsAtPath(path)) image = decode(*bytes, url);
    std::string error;
    if (!image) {
      auto body = HTTPClient::dataWithContentsOfURL(url, limitSeconds);
      if (!body) {
        error = "could not fetch " + url;
      } else if (body->size() > limitBytes) {
        error = "picture too large: " + url;
      } else if (!(image = decode(*body, url))) {
        error = "not a picture: " + url;
      } else {
        // The check and the write hold the same mutex clearDisk holds while deleting, so a write
        // cannot land between a clear and its return.
        std::lock_guard<std::mutex> lock(mutex_);
        if (generation == diskGeneration_) {
          files.createDirectoryAtPath(folder);
          files.createFileAtPath(path, *body, 0600);
        }
      }
    }
    dispatch_async_main([this, url, image, error] { finish(url, image, error); });
  });
}

void ImageCache::finish(const std::string& url, std::shared_ptr<UIImage> image, const std::string& error) {
  // The picture goes into memory before the waiters are taken, so a completion that calls
  // loadImage again finds it there.
  if (image) remember(url, image);
  std::vector<Completion> list;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = waiting_.find(url);
    if (it != waiting_.end()) {
      list = std::move(it->second);
      waiting_.erase(it);
    }
  }
  // Completions run outside the lock, so they can call back into the cache without deadlocking on
  // mutex_.
  for (auto& completion : list)
    if (completion) completion(image, error);
}

void ImageCache::clearMemory() {
  std::lock_guard<std::mutex> lock(mutex_);
  memory_.clear();
  memoryOrder_.clear();
}

void ImageCache::clearDisk() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++diskGeneration_;
  auto& files = NSFileManager::defaultManager();
  std::string folder = diskPath();
  for (const auto& name : files.contentsOfDirectoryAtPath(folder))
    files.removeItemAtPath(stringByAppendingPathComponent(folder, name));
}

std::size_t ImageCache::diskFileCount() const {
  return NSFileManager::defaultManager().contentsOfDirectoryAtPath(diskPath()).size();
}
