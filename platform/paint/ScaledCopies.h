#pragma once
// Copies of one picture scaled to the pixel sizes it is drawn at, so that a picture drawn at the
// same size frame after frame is scaled once: the first frame that draws a size makes its copy and
// paints from it, and every later frame only paints the copy. Only the last few sizes of a picture
// are kept, and the copies of every picture together within a budget of pixel bytes: past it, the
// copies used longest ago go, whichever picture they belong to. The owner (the picture) drops its
// copies with it.
// Besides plain scaled copies it keeps drawings of the picture the painter makes the same way
// frame after frame (drawn turned, in nine pieces, tiled as a pattern), each under a key that
// names everything its pixels depend on.
#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <utility>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

class ScaledCopies {
 public:
  static constexpr std::size_t kSizes = 3;
  // Largest copy kept, in pixels (a full screen at three pixels a point fits).
  static constexpr long kMaxPixels = 1242L * 2208L;
  // Pixel bytes the kept copies of all pictures may hold together (a few screens' worth at two
  // pixels a point).
  static constexpr std::size_t kDefaultBudget = 24u << 20;

  // What a drawing of the picture is: its kind, its size in pixels and the numbers its pixels
  // depend on (the drawing's matrix, the rectangle drawn, ...). Equal keys, equal pixels.
  struct Key {
    int kind = 0;
    int width = 0, height = 0;
    std::array<double, 8> shape{};
    bool operator==(const Key&) const = default;
  };

  ScaledCopies() = default;
  ~ScaledCopies();
  ScaledCopies(const ScaledCopies&) = delete;
  ScaledCopies& operator=(const ScaledCopies&) = delete;

  // `source` drawn at width x height pixels (bilinear, edges padded, as the paint blit draws it),
  // or null for a size too large to keep, and null the first time a size is asked for (the caller
  // draws the picture scaled itself, the same pixels): the copy is made when the same size comes
  // back. The copy stays valid until the next copy or drawing is asked of any picture (it may go to
  // make room then), or until its owner goes.
  cairo_surface_t* copy(cairo_surface_t* source, int width, int height);
  // The drawing `key` names: made the first time the key is asked for, by `draw` into a new
  // transparent surface of the key's size, and handed out again after; null for a size too large
  // to keep. Kept as copy() keeps its copies, in the same few places.
  cairo_surface_t* drawing(const Key& key, const std::function<void(cairo_t*)>& draw);
  // Drawings made so far (each scaling or drawing of the picture that was kept).
  std::size_t made() const;
  // Copies made so far that are still kept.
  std::size_t kept() const;

  // Pixel bytes the copies of all pictures hold, and the budget they are kept within; a smaller
  // budget lets go of the copies used longest ago at once.
  static std::size_t keptBytes();
  static std::size_t budget();
  static void setBudget(std::size_t bytes);

  // Memory set aside for large drawings: a drawing of 64 kB or more takes its pixels from there
  // while they fit, and gives them back when it goes. prepareAhead() (the renderer calls it as
  // the process's first frame is drawn) has it written on a thread of its own half a second later,
  // unless it is written or about to be.
  // It is held while it pays: once no drawing has taken from it for the hold time (3 s), its free
  // part goes back to the system, with the pixels kept for drawings to come, and the next large
  // drawing asked for has it written again. readyRoom() is its free bytes (0 while not written).
  static void prepareAhead();
  static void setReadyHold(std::chrono::milliseconds hold);
  // Bytes of that memory the process holds now (in use by drawings, or free and written).
  static std::size_t readyHeld();
  static std::size_t readyRoom();

  // `source` scaled to width x height pixels as copy() scales it; a new surface the caller destroys.
  static cairo_surface_t* scaled(cairo_surface_t* source, int width, int height);

  struct Entry {
    ScaledCopies* owner;
    Key key;
    cairo_surface_t* surface;
    std::size_t bytes;
  };

 private:
  friend class KeptCopies;
  // This picture's copies, most recently asked first (places in the list of all pictures' copies).
  std::vector<std::list<Entry>::iterator> entries_;
  // Sizes asked of copy() once and not kept yet, most recent first (at most kSizes).
  std::vector<std::pair<int, int>> asked_;
  std::size_t made_ = 0;
};
