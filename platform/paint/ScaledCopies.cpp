#include "paint/ScaledCopies.h"

#include <cairo.h>
#include <sys/mman.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Lets go of the pixels PixelPool holds for drawings to come.
void releasePooledPixels();

// Memory the kept drawings of all pictures share, written ahead on a thread of its own and handed
// out again and again: a page the process writes for the first time costs far more than writing it
// again (tens of microseconds a page on a virtual machine, a few milliseconds a megabyte), and a
// new screen's drawings are made in its first frame. A drawing that finds no room in the region
// gets memory of its own.
//
// The region is held only while it pays: once no drawing has taken room in it for a while (the
// window at rest, or a screen that makes no new drawings), its free part goes back to the system
// and it takes nothing more. The next large drawing asked for then (a new screen coming) has it
// written again, half a second later. The parts drawings hold stay theirs meanwhile.
class ReadyPixels {
 public:
  static constexpr std::size_t kAlign = 64;
  // Room for the drawings of a few screens' first frames at two pixels a point.
  static constexpr std::size_t kSize = 16u << 20;
  static constexpr std::chrono::milliseconds kWriteAfter{500};
  static constexpr std::chrono::milliseconds kDefaultHold{3000};

  static ReadyPixels& shared() {
    static ReadyPixels* ready = new ReadyPixels;  // outlives every picture
    return *ready;
  }
  // Has the region written half a second from now, unless it is written or about to be: the
  // screen that asked has its turn first.
  void prepareSoon() {
    std::lock_guard lock(mutex_);
    askLocked();
  }
  // Room for `bytes` in the region, or null (none fits, or the region is not written now; a large
  // drawing asked for while it is not has it written again).
  void* take(std::size_t bytes) {
    bytes = rounded(bytes);
    std::lock_guard lock(mutex_);
    if (state_ != State::Written) {
      if (state_ == State::Released) askLocked();
      return nullptr;
    }
    for (auto it = free_.begin(); it != free_.end(); ++it) {
      if (it->second < bytes) continue;
      const std::size_t at = it->first, left = it->second - bytes;
      free_.erase(it);
      if (left > 0) free_.emplace(at + bytes, left);
      lastTaken_ = std::chrono::steady_clock::now();
      return base_ + at;
    }
    return nullptr;
  }
  // Free bytes written ahead (0 while the region is not written).
  std::size_t room() const {
    std::lock_guard lock(mutex_);
    if (state_ != State::Written) return 0;
    std::size_t sum = 0;
    for (const auto& [at, length] : free_) sum += length;
    return sum;
  }
  // Gives room taken for `bytes` back, joined with the free room beside it.
  void giveBack(void* p, std::size_t bytes) {
    bytes = rounded(bytes);
    std::lock_guard lock(mutex_);
    std::size_t at = static_cast<std::size_t>(static_cast<unsigned char*>(p) - base_);
    auto next = free_.lower_bound(at);
    if (next != free_.end() && at + bytes == next->first) {
      bytes += next->second;
      next = free_.erase(next);
    }
    if (next != free_.begin()) {
      auto before = std::prev(next);
      if (before->first + before->second == at) {
        before->second += bytes;
        return;
      }
    }
    free_.emplace(at, bytes);
  }
  // Bytes of the region in memory now (its pages the system holds for it).
  std::size_t held() const {
    unsigned char* base = nullptr;
    {
      std::lock_guard lock(mutex_);
      base = base_;
    }
    if (!base) return 0;
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((kSize + page - 1) / page);
    if (::mincore(base, kSize, in.data()) != 0) return 0;
    std::size_t pages = 0;
    for (unsigned char p : in) pages += p & 1;
    return pages * page;
  }
  void setHold(std::chrono::milliseconds hold) {
    std::lock_guard lock(mutex_);
    hold_ = hold;
    wake_.notify_all();
  }
 private:
  enum class State { None, Asked, Writing, Written, Released };
  using Clock = std::chrono::steady_clock;

  static std::size_t rounded(std::size_t bytes) { return (bytes + kAlign - 1) / kAlign * kAlign; }

  void askLocked() {
    if (state_ != State::None && state_ != State::Released) return;
    state_ = State::Asked;
    askedAt_ = Clock::now();
    if (!thread_) {
      thread_ = true;
      std::thread([this] { run(); }).detach();
    }
    wake_.notify_all();
  }

  // The region's own thread: writes it when asked, and lets its free part go once it has not
  // paid for the hold time.
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      const auto now = Clock::now();
      if (state_ == State::Asked) {
        if (now < askedAt_ + kWriteAfter) {
          wake_.wait_until(lock, askedAt_ + kWriteAfter);
          continue;
        }
        state_ = State::Writing;
        lock.unlock();
        const bool ok = write();
        lock.lock();
        state_ = ok ? State::Written : State::None;
        lastTaken_ = Clock::now();
        if (!ok) return;
      } else if (state_ == State::Written) {
        const auto due = lastTaken_ + hold_;
        if (now < due) {
          wake_.wait_until(lock, due);
          continue;
        }
        state_ = State::Released;
        const auto spans = free_;
        lock.unlock();
        release(spans);
        releasePooledPixels();
        lock.lock();
      } else {
        wake_.wait(lock);
      }
    }
  }

  // Maps the region the first time; writes its free part (every page of it) each time. Only this
  // thread changes what is free while the region is being written (nothing is taken from it).
  bool write() {
    if (!base_) {
      void* p = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p == MAP_FAILED) return false;
      std::lock_guard lock(mutex_);
      base_ = static_cast<unsigned char*>(p);
      free_.emplace(0, kSize);
    }
    std::map<std::size_t, std::size_t> spans;
    {
      std::lock_guard lock(mutex_);
      spans = free_;
    }
    for (const auto& [at, length] : spans) std::memset(base_ + at, 0, length);
    return true;
  }

  // The whole pages of the free spans go back to the system (they read as zeros when next written).
  void release(const std::map<std::size_t, std::size_t>& spans) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    for (const auto& [at, length] : spans) {
      const std::size_t from = (at + page - 1) / page * page, to = (at + length) / page * page;
      if (to > from) ::madvise(base_ + from, to - from, MADV_DONTNEED);
    }
  }

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  State state_ = State::None;
  bool thread_ = false;
  Clock::time_point askedAt_{}, lastTaken_{};
  std::chrono::milliseconds hold_ = kDefaultHold;
  unsigned char* base_ = nullptr;
  std::map<std::size_t, std::size_t> free_;  // offset -> length, never two touching
};

// Pixels of a kept drawing. Large ones are mapped from the system and unmapped when they go, so
// that what a drawing held is given back whole (the allocator may keep freed heap blocks resident
// for good).
struct Block {
  void* pixels;
  std::size_t bytes;
  bool mapped;
  bool ready = false;  // room in ReadyPixels
};

constexpr std::size_t kMapFrom = 64u << 10;

// Large blocks come with their pages in place (MAP_POPULATE): a drawing is made in a screen's first
// frame and writes every page at once, and the kernel fills them in one call for much less than a
// fault a page costs.
Block allocate(std::size_t bytes) {
  if (bytes >= kMapFrom) {
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p != MAP_FAILED) return {p, bytes, true};
    return {nullptr, 0, false};
  }
  return {std::calloc(bytes, 1), bytes, false};
}

void release(const Block& b) {
  if (!b.pixels) return;
  if (b.ready) {
    ReadyPixels::shared().giveBack(b.pixels, b.bytes);
  } else if (b.mapped) {
    ::munmap(b.pixels, b.bytes);
  } else {
    std::free(b.pixels);
  }
}

// The pixels of kept drawings that went (with their picture, or pushed out by other sizes) wait
// here for the next drawing of a size they hold: memory a process touches for the first time is
// costly, and a new screen's drawings are made in its first frame, mostly at the sizes of the
// screen before it. Holds at most kLimit bytes, the newest.
class PixelPool {
 public:
  static PixelPool& shared() {
    static PixelPool* pool = new PixelPool;  // outlives every picture
    return *pool;
  }
  // A transparent surface of the size, on pixels from the pool where some fit.
  cairo_surface_t* surface(int width, int height) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    Block* block = nullptr;
    if (bytes >= kMapFrom) {
      if (void* room = ReadyPixels::shared().take(bytes)) block = new Block{room, bytes, false, true};
    }
    if (!block) {
      std::lock_guard lock(mutex_);
      for (auto it = free_.begin(); it != free_.end(); ++it) {
        // Not much larger than asked: a small drawing does not hold a screen's worth of pixels.
        if (it->bytes >= bytes && it->bytes <= bytes + bytes / 2) {
          block = new Block(*it);
          held_ -= it->bytes;
          free_.erase(it);
          break;
        }
      }
    }
    if (block) {
      std::memset(block->pixels, 0, bytes);
    } else {
      Block made = allocate(bytes);
      if (!made.pixels) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
      block = new Block(made);
    }
    cairo_surface_t* s = cairo_image_surface_create_for_data(static_cast<unsigned char*>(block->pixels),
                                                             CAIRO_FORMAT_ARGB32, width, height, stride);
    cairo_surface_set_user_data(s, &key_, block, [](void* b) { shared().giveBack(static_cast<Block*>(b)); });
    return s;
  }

 private:
  void giveBack(Block* block) {
    if (block->ready) {
      release(*block);
      delete block;
      return;
    }
    std::list<Block> gone;
    {
      std::lock_guard lock(mutex_);
      free_.push_front(*block);
      held_ += block->bytes;
      while (held_ > kLimit && !free_.empty()) {
        held_ -= free_.back().bytes;
        gone.splice(gone.end(), free_, std::prev(free_.end()));
      }
    }
    delete block;
    for (auto& b : gone) release(b);
  }

 public:
  void releaseAll() {
    std::list<Block> gone;
    {
      std::lock_guard lock(mutex_);
      gone.splice(gone.end(), free_);
      held_ = 0;
    }
    for (auto& b : gone) release(b);
  }

 private:
  static constexpr std::size_t kLimit = 8u << 20;
  std::mutex mutex_;
  std::list<Block> free_;
  std::size_t held_ = 0;
  cairo_user_data_key_t key_{};
};

void releasePooledPixels() { PixelPool::shared().releaseAll(); }

}  // namespace

// The kept copies of every picture, most recently asked first, and the bytes they hold.
class KeptCopies {
 public:
  static KeptCopies& shared() {
    static KeptCopies* kept = new KeptCopies;  // outlives every picture
    return *kept;
  }
  std::recursive_mutex mutex;
  std::list<ScaledCopies::Entry> all;
  std::size_t bytes = 0;
  std::size_t budget = ScaledCopies::kDefaultBudget;

  // Lets go of one copy (called locked); its surface goes after the caller's work.
  void drop(std::list<ScaledCopies::Entry>::iterator it, std::vector<cairo_surface_t*>& gone) {
    auto& mine = it->owner->entries_;
    for (auto m = mine.begin(); m != mine.end(); ++m) {
      if (*m == it) {
        mine.erase(m);
        break;
      }
    }
    bytes -= it->bytes;
    gone.push_back(it->surface);
    all.erase(it);
  }
  // Drops the copies used longest ago, except `keep`, until the kept ones fit the budget.
  void trim(std::vector<cairo_surface_t*>& gone, const ScaledCopies::Entry* keep = nullptr) {
    auto it = all.end();
    while (bytes > budget && it != all.begin()) {
      --it;
      if (&*it == keep) continue;
      auto victim = it++;
      drop(victim, gone);
    }
  }
};

namespace {

void destroyAll(const std::vector<cairo_surface_t*>& surfaces) {
  for (auto* s : surfaces)
    if (s) cairo_surface_destroy(s);
}

}  // namespace

void ScaledCopies::prepareAhead() { ReadyPixels::shared().prepareSoon(); }

std::size_t ScaledCopies::readyRoom() { return ReadyPixels::shared().room(); }

void ScaledCopies::setReadyHold(std::chrono::milliseconds hold) { ReadyPixels::shared().setHold(hold); }

std::size_t ScaledCopies::readyHeld() { return ReadyPixels::shared().held(); }

ScaledCopies::~ScaledCopies() {
  std::vector<cairo_surface_t*> gone;
  {
    auto& kept = KeptCopies::shared();
    std::lock_guard lock(kept.mutex);
    while (!entries_.empty()) kept.drop(entries_.back(), gone);
  }
  destroyAll(gone);
}

cairo_surface_t* ScaledCopies::scaled(cairo_surface_t* source, int width, int height) {
  const int sw = cairo_image_surface_get_width(source), sh = cairo_image_surface_get_height(source);
  if (sw <= 0 || sh <= 0 || width <= 0 || height <= 0) return nullptr;
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(out);
  cairo_scale(cr, double(width) / sw, double(height) / sh);
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(out);
  return out;
}

cairo_surface_t* ScaledCopies::copy(cairo_surface_t* source, int width, int height) {
  if (!source) return nullptr;
  Key key;
  key.width = width;
  key.height = height;
  if (width <= 0 || height <= 0 || long(width) * height > kMaxPixels) return nullptr;
  {
    // The first time a size is asked for, the caller draws the picture scaled itself: a picture
    // drawn once (the first screen of many) is scaled once, with no copy made and painted.
    std::lock_guard lock(KeptCopies::shared().mutex);
    const bool isKept = std::any_of(entries_.begin(), entries_.end(), [&](auto it) { return it->key == key; });
    if (!isKept) {
      const auto seen = std::find(asked_.begin(), asked_.end(), std::pair{width, height});
      if (seen == asked_.end()) {
        asked_.insert(asked_.begin(), {width, height});
        if (asked_.size() > kSizes) asked_.pop_back();
        return nullptr;
      }
      asked_.erase(seen);
    }
  }
  // Scaled straight into the copy, as scaled() scales.
  return drawing(key, [&](cairo_t* cr) {
    const int sw = cairo_image_surface_get_width(source), sh = cairo_image_surface_get_height(source);
    if (sw <= 0 || sh <= 0) return;
    cairo_scale(cr, double(width) / sw, double(height) / sh);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
  });
}

cairo_surface_t* ScaledCopies::drawing(const Key& key, const std::function<void(cairo_t*)>& draw) {
  if (key.width <= 0 || key.height <= 0 || long(key.width) * key.height > kMaxPixels) return nullptr;
  auto& kept = KeptCopies::shared();
  std::vector<cairo_surface_t*> gone;
  cairo_surface_t* out = nullptr;
  {
    std::lock_guard lock(kept.mutex);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      auto it = entries_[i];
      if (!(it->key == key)) continue;
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
      entries_.insert(entries_.begin(), it);
      kept.all.splice(kept.all.begin(), kept.all, it);
      return it->surface;
    }
    cairo_surface_t* surface = PixelPool::shared().surface(key.width, key.height);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    ++made_;
    const std::size_t bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
                              static_cast<std::size_t>(key.height);
    kept.all.push_front(Entry{this, key, surface, bytes});
    kept.bytes += bytes;
    entries_.insert(entries_.begin(), kept.all.begin());
    if (entries_.size() > kSizes) kept.drop(entries_.back(), gone);
    // The copy just made stays even when it alone is over the budget: the caller paints it next.
    kept.trim(gone, &kept.all.front());
    out = surface;
  }
  destroyAll(gone);
  return out;
}

std::size_t ScaledCopies::kept() const {
  std::lock_guard lock(KeptCopies::shared().mutex);
  return entries_.size();
}

std::size_t ScaledCopies::made() const {
  std::lock_guard lock(KeptCopies::shared().mutex);
  return made_;
}

std::size_t ScaledCopies::keptBytes() {
  auto& kept = KeptCopies::shared();
  std::lock_guard lock(kept.mutex);
  return kept.bytes;
}

std::size_t ScaledCopies::budget() {
  auto& kept = KeptCopies::shared();
  std::lock_guard lock(kept.mutex);
  return kept.budget;
}

void ScaledCopies::setBudget(std::size_t bytes) {
  auto& kept = KeptCopies::shared();
  std::vector<cairo_surface_t*> gone;
  {
    std::lock_guard lock(kept.mutex);
    kept.budget = bytes;
    kept.trim(gone);
  }
  destroyAll(gone);
}
