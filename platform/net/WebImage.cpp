/*
 * Loads remote pictures into slots of views through the shared image cache, keeping a table from
 * (view, slot) to the latest request's id and URL. Each request takes a fresh id and overwrites
 * its slot's entry. A memory-cache hit is applied at once; otherwise the cache's callback applies
 * the picture only while the entry still holds its id and the view still exists. A newer request
 * for the same slot, or a cancel, therefore drops an older result without calling its completion.
 */
#include "net/WebImage.h"

#include <cstdint>
#include <map>

#include "net/ImageCache.h"
#include "uikit/UIButton.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"

namespace {

struct Pending {
  std::uint64_t id = 0;
  std::string url;
};

// The latest load of each picture slot of a view (the image of an image view, a button's image or
// background for one state), main thread only. An entry outlives its view harmlessly: a load only
// touches a view it can still lock, and only when its id is still the latest for the slot.
using SlotKey = std::pair<const UIView*, std::string>;
std::map<SlotKey, Pending>& pending() {
  static std::map<SlotKey, Pending> table;
  return table;
}

std::uint64_t nextId() {
  static std::uint64_t id = 0;
  return ++id;
}

}  // namespace

void WebImage::start(const std::shared_ptr<UIView>& view, const std::string& slot, const std::string& url,
                     std::function<void(const std::shared_ptr<UIView>&, std::shared_ptr<UIImage>)> apply,
                     Completion completion) {
  if (!view) return;
  SlotKey key{view.get(), slot};
  std::uint64_t id = nextId();
  // Overwriting the entry is what supersedes an earlier load for the same slot, because that
  // load's callback will then find a different id.
  pending()[key] = {id, url};

  auto& cache = ImageCache::shared();
  if (auto image = cache.imageFromMemory(url)) {
    // Erasing on a hit also drops any older load still running for the slot, and it leaves
    // imageURL returning "" because nothing is pending.
    pending().erase(key);
    apply(view, image);
    if (completion) completion(image, "", url);
    return;
  }
  std::weak_ptr<UIView> weak = view;
  cache.loadImage(url, [weak, key, id, url, apply, completion](std::shared_ptr<UIImage> image, const std::string& error) {
    auto it = pending().find(key);
    if (it == pending().end() || it->second.id != id) return;  // superseded or cancelled
    pending().erase(it);
    auto strong = weak.lock();
    // When the view has been freed, it gets neither the picture nor the completion call.
    if (!strong) return;
    // A null image keeps the placeholder, but the completion is still called with the error.
    if (image) apply(strong, image);
    if (completion) completion(image, error, url);
  });
}

void WebImage::setImageWithURL(const std::shared_ptr<UIImageView>& view, const std::string& url,
                               std::shared_ptr<UIImage> placeholder, Completion completion) {
  if (!view) return;
  view->setImage(std::move(placeholder));
  start(view, "image", url,
        [](const std::shared_ptr<UIView>& v, std::shared_ptr<UIImage> image) {
          // apply receives the view as a UIView; the cast recovers the image view, and nothing is
          // set if it fails.
          if (auto iv = std::dynamic_pointer_cast<UIImageView>(v)) iv->setImage(std::move(image));
        },
        std::move(completion));
}

void WebImage::setImageWithURL(const std::shared_ptr<UIButton>& button, const std::string& url, UIControlState state,
                               std::shared_ptr<UIImage> placeholder, Completion completion) {
  if (!button) return;
  button->setImage(std::move(placeholder), state);
  // The slot name carries the state number, so each state's image and background load
  // independently, as "image-0" and "background-0".
  start(button, "image-" + std::to_string(state), url,
        [state](const std::shared_ptr<UIView>& v, std::shared_ptr<UIImage> image) {
          if (auto b = std::dynamic_pointer_cast<UIButton>(v)) b->setImage(std::move(image), state);
        },
        std::move(completion));
}

void WebImage::setBackgroundImageWithURL(const std::shared_ptr<UIButton>& button, const std::string& url,
                                         UIControlState state, std::shared_ptr<UIImage> placeholder,
                                         Completion completion) {
  if (!button) return;
  button->setBackgroundImage(std::move(placeholder), state);
  start(button, "background-" + std::to_string(state), url,
        [state](const std::shared_ptr<UIView>& v, std::shared_ptr<UIImage> image) {
          if (auto b = std::dynamic_pointer_cast<UIButton>(v)) b->setBackgroundImage(std::move(image), state);
        },
        std::move(completion));
}

void WebImage::cancelCurrentImageLoad(const UIView* view) {
  // Removes every slot of the view; their callbacks then find no entry and return without calling
  // completions.
  std::erase_if(pending(), [view](const auto& entry) { return entry.first.first == view; });
}

std::string WebImage::imageURL(const UIView* view) {
  // The key (view, "") sorts before any slot of the view, so this finds the view's first slot in
  // string order. With both loading, "background-0" sorts before "image-0", and that URL is
  // returned.
  auto it = pending().lower_bound(SlotKey{view, ""});
  return it == pending().end() || it->first.first != view ? "" : it->second.url;
}
