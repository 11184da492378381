#pragma once
// Remote pictures: fetched over http or https on a background queue, decoded, kept in memory and
// on disk under Caches/ImageCache, and handed back on the main queue. Disk files are named by the
// SHA-256 of the URL text (hex), never by pieces of the URL. Other schemes are refused.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class UIImage;

class ImageCache {
 public:
  // image is null on failure, with a description in `error`.
  using Completion = std::function<void(std::shared_ptr<UIImage> image, const std::string& error)>;

  static ImageCache& shared();

  // Whether the text is an http or https URL the cache will try.
  static bool isLoadableURL(const std::string& url);
  // The disk store's folder (inside the data folder in effect now) and the file for a URL.
  std::string diskPath() const;
  std::string cachePathForURL(const std::string& url) const;

  // The decoded picture when it is in memory, else null.
  std::shared_ptr<UIImage> imageFromMemory(const std::string& url) const;
  // Memory, then disk, then the network. The completion always runs later on the main queue.
  // Several requests for one URL share one fetch.
  void loadImage(const std::string& url, Completion completion);

  void clearMemory();
  // Removes every file of the disk store before returning.
  void clearDisk();
  std::size_t diskFileCount() const;

  // Fetch time-out in seconds, and the largest body accepted as a picture.
  double timeout = 30;
  std::size_t maxBytes = 20 * 1024 * 1024;
  // How many decoded pictures memory keeps (oldest dropped first).
  std::size_t memoryLimit = 200;

 private:
  ImageCache() = default;
  void finish(const std::string& url, std::shared_ptr<UIImage> image, const std::string& error);
  void remember(const std::string& url, const std::shared_ptr<UIImage>& image);

  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<UIImage>> memory_;
  std::vector<std::string> memoryOrder_;
  std::map<std::string, std::vector<Completion>> waiting_;
  // Bumped by clearDisk, so a fetch that started before the clear does not write after it.
  std::uint64_t diskGeneration_ = 0;
};
