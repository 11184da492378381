/*
 * Loads, caches, decodes and encodes bitmap images held in cairo image surfaces. imageNamed
 * resolves a name to a file in the package or extra search folders and remembers the answer in
 * gResolved. It finds still-living images through the weak gCache and keeps recently asked
 * pictures alive in a byte-bounded list ordered most recent first (gHeld, indexed by gHeldByPath).
 * loadNamed maps a valid prebuilt ".pixels" file, or else reads the file and decodes PNG through
 * cairo or JPEG through libjpeg. gCacheMutex guards all this shared state, and images dropped from
 * the cache are released only after it is unlocked.
 */
#include "uikit/UIImage.h"

#include <cairo.h>
#include <fcntl.h>
#include <jpeglib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <list>
#include <map>
#include <mutex>
#include <sstream>

#include "foundation/NSBundle.h"
#include "foundation/NSFileManager.h"
#include "paint/ScaledCopies.h"
#include "uikit/UIColor.h"
#include "uikit/UIScreen.h"

namespace {

// Guards every global of this block across imageNamed, loadNamed and the static setters.
std::mutex gCacheMutex;
// Every package picture still alive, by file.
std::map<std::string, std::weak_ptr<UIImage>> gCache;
// The pictures the cache holds itself, most recently asked first, and their pixel bytes.
struct HeldPicture {
  std::string path;
  std::shared_ptr<UIImage> image;
  // Stride times height, stored so the amount subtracted on release is exactly what was added.
  std::size_t bytes;
};
std::list<HeldPicture> gHeld;
// std::list iterators stay valid across splice and other erasures, so each entry keeps pointing at
// its node as pictures move to the front.
std::map<std::string, std::list<HeldPicture>::iterator> gHeldByPath;
// Always the sum of bytes over gHeld.
std::size_t gHeldBytes = 0;
// 32 << 20 is 33,554,432 bytes, 32 MiB.
std::size_t gHeldLimit = 32u << 20;
// Counted by loadNamed for every picture it produces, mapped or decoded.
unsigned long long gNamedDecodes = 0;
std::vector<std::string> gExtraPaths;
// Look-up order, package folder and name -> the file the name resolved to, empty for none.
std::map<std::string, std::string> gResolved;

// Cursor over the bytes cairo's PNG reader pulls in chunks; pos never exceeds data->size().
struct ReadState {
  const std::string* data;
  std::size_t pos = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* out, unsigned int length) {
  auto* st = static_cast<ReadState*>(closure);
  // Subtracting avoids overflow of pos + length: with 100 bytes and pos 96, asking for 8 leaves 4
  // < 8, a read error that ends decoding.
  if (st->data->size() - st->pos < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, st->data->data() + st->pos, length);
  st->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_status_t writeBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* decodePng(const std::string& bytes) {
  ReadState st{&bytes};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readBytes, &st);
  // cairo returns an error surface rather than null on bad data, so it must still be destroyed.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

struct JpegError {
  // mgr must come first: libjpeg hands back a pointer to it, and jpegFail casts that to the whole
  // struct to reach jump.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void jpegFail(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  // Replaces libjpeg's default error exit, which ends the process, by a jump back to the caller's
  // setjmp.
  std::longjmp(err->jump, 1);
}

cairo_surface_t* decodeJpeg(const std::string& bytes) {
  jpeg_decompress_struct info;
  JpegError err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegFail;
  // volatile keeps the value assigned after setjmp readable once longjmp returns there.
  cairo_surface_t* volatile surface = nullptr;
  // Nonzero only when jpegFail jumps here from inside a libjpeg call.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    if (surface) cairo_surface_destroy(surface);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  // Asking for RGB gives three bytes a pixel even for grayscale files, matching the row buffer of
  // w * 3.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
  surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  // The header's size comes from outside: one cairo cannot hold gives an error surface with no pixels.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    jpeg_destroy_decompress(&info);
    cairo_surface_destroy(surface);
    return nullptr;
  }
  // Flushed before the pixels are written directly, and marked dirty after, as cairo requires.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  // The row buffer lives in the decoder's own pool, so a failure that jumps back frees it too.
  JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                              static_cast<JDIMENSION>(w) * 3, 1);
  while (info.output_scanline < info.output_height) {
    int y = static_cast<int>(info.output_scanline);
    jpeg_read_scanlines(&info, rows, 1);
    const unsigned char* row = rows[0];
    auto* out = reinterpret_cast<uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x)
      out[x] = 0xFF000000u | (uint32_t(row[x * 3]) << 16) | (uint32_t(row[x * 3 + 1]) << 8) | row[x * 3 + 2];
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  cairo_surface_mark_dirty(surface);
  return surface;
}

cairo_surface_t* decode(const std::string& bytes) {
  // Chosen by the leading signature bytes; anything neither PNG nor JPEG yields null.
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return decodePng(bytes);
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xD8)
    return decodeJpeg(bytes);
  return nullptr;
}

bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  // False only when the file cannot be opened; the whole file is read as binary.
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// A picture of the package as the build left it ready to draw, beside its PNG ("<file>.pixels": a
// 64-byte header, "KPPIXEL1", 0x01020304, width, height, row stride and 1 for an opaque picture
// (else 0) as 32-bit numbers of this machine, then the rows as premultiplied 32-bit ARGB): its
// rows are mapped as the picture's
// pixels (privately: a drawing into the picture never reaches the file), with no decoding and no
// copy, and unmapped when the picture goes. Null where there is none or it does not read right
// (the PNG is decoded then).
cairo_surface_t* mapReadyPixels(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  void* map = MAP_FAILED;
  std::size_t length = 0;
  if (::fstat(fd, &st) == 0 && st.st_size > 64) {
    length = static_cast<std::size_t>(st.st_size);
    // Writable but private: cairo may draw into the pages, and copy-on-write keeps the changes out
    // of the file.
    map = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
  }
  ::close(fd);
  // The mapping outlives the closed descriptor; a failed stat, a file of 64 bytes or less, or a
  // failed map all end here.
  if (map == MAP_FAILED) return nullptr;
  const auto* bytes = static_cast<const unsigned char*>(map);
  std::uint32_t fields[5];
  // The five numbers follow the 8-byte tag.
  std::memcpy(fields, bytes + 8, sizeof fields);
  const std::uint32_t width = fields[1], height = fields[2], stride = fields[3];
  // An opaque picture is drawn as one (a plain copy where it covers what is under it).
  const cairo_format_t format = fields[4] == 1 ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
  // Both formats use four bytes a pixel, so the stride cairo picks for ARGB32 must match and the
  // rows must fill the file exactly: width 10 gives stride 40, and with height 5 the file must be
  // 64 + 200 = 264 bytes. 32767 is the largest side a cairo image surface takes.
  const bool sound =
      std::memcmp(bytes, "KPPIXEL1", 8) == 0 && fields[0] == 0x01020304u && fields[4] <= 1 && width > 0 && height > 0 &&
      width <= 32767 && height <= 32767 &&
      stride == static_cast<std::uint32_t>(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, static_cast<int>(width))) &&
      length - 64 == std::size_t(stride) * height;
  if (!sound) {
    ::munmap(map, length);
    return nullptr;
  }
  struct Mapping {
    void* at;
    std::size_t length;
  };
  // Only this static's address matters: it names the slot where the mapping is stored on the
  // surface.
  static cairo_user_data_key_t key;
  auto* mapping = new Mapping{map, length};
  cairo_surface_t* s = cairo_image_surface_create_for_data(static_cast<unsigned char*>(map) + 64, format,
                                                           static_cast<int>(width), static_cast<int>(height),
                                                           static_cast<int>(stride));
  // Once attached, the destroy callback unmaps the file when the surface's last reference goes; if
  // creation or attaching fails, everything is undone here.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(s, &key, mapping, [](void* m) {
        auto* gone = static_cast<Mapping*>(m);
        ::munmap(gone->at, gone->length);
        delete gone;
      }) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    ::munmap(map, length);
    delete mapping;
    return nullptr;
  }
  return s;
}

bool hasExtension(const std::string& name) {
  auto slash = name.rfind('/');
  auto dot = name.rfind('.');
  // A dot counts only after the last slash and before the end: "a.b/c" and "c." have no extension,
  // "c.png" has.
  return dot != std::string::npos && (slash == std::string::npos || dot > slash) && dot + 1 < name.size();
}

}  // namespace

// Takes its own reference, so each factory here destroys its own afterwards; every image gets its
// own ScaledCopies.
UIImage::UIImage(cairo_surface_t* surface, std::string name)
    : surface_(cairo_surface_reference(surface)), name_(std::move(name)), copies_(std::make_unique<ScaledCopies>()) {}

PaintImage UIImage::paintImage() const {
  PaintImage p;
  // Raw pointers only: the PaintImage is valid while this image lives.
  p.surface = surface_;
  p.scale = scale_;
  p.size = size();
  p.capInsets = capInsets_;
  p.copies = copies_.get();
  return p;
}

UIImage::~UIImage() {
  if (surface_) cairo_surface_destroy(surface_);
}

void UIImage::addSearchPath(const std::string& folder) {
  std::lock_guard lock(gCacheMutex);
  gExtraPaths.push_back(folder);
  // Changing where to look voids every remembered resolution, misses included; images already
  // loaded stay in gCache.
  gResolved.clear();
}

void UIImage::removeSearchPath(const std::string& folder) {
  std::lock_guard lock(gCacheMutex);
  std::erase(gExtraPaths, folder);
  gResolved.clear();
}

namespace {

// Lets go of the pictures asked for longest ago until the held ones fit the limit. Called with
// the cache locked; the images go after the lock is released (their owners may lock it again).
std::vector<std::shared_ptr<UIImage>> trimHeldPictures() {
  std::vector<std::shared_ptr<UIImage>> gone;
  // Evicts from the back, the least recently asked; the picture just held is at the front and goes
  // too if it alone exceeds the limit.
  while (gHeldBytes > gHeldLimit && !gHeld.empty()) {
    gHeldBytes -= gHeld.back().bytes;
    gHeldByPath.erase(gHeld.back().path);
    gone.push_back(std::move(gHeld.back().image));
    gHeld.pop_back();
  }
  return gone;
}

// Puts the picture first among the held ones.
std::vector<std::shared_ptr<UIImage>> holdPicture(const std::string& path, const std::shared_ptr<UIImage>& image) {
  if (auto it = gHeldByPath.find(path); it != gHeldByPath.end()) {
    // The same image already held is only moved to the front; the byte total is unchanged.
    if (it->second->image == image) {
      gHeld.splice(gHeld.begin(), gHeld, it->second);
      return {};
    }
    // Another image under the same path replaces the old entry, whose bytes are taken off first.
    gHeldBytes -= it->second->bytes;
    gHeld.erase(it->second);
    gHeldByPath.erase(it);
  }
  cairo_surface_t* s = image->surface();
  const std::size_t bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(s)) *
                            static_cast<std::size_t>(cairo_image_surface_get_height(s));
  gHeld.push_front(HeldPicture{path, image, bytes});
  gHeldByPath[path] = gHeld.begin();
  gHeldBytes += bytes;
  return trimHeldPictures();
}

}  // namespace

void UIImage::clearCache() {
  // Declared before the lock so the held images are destroyed after it is released; gCache holds
  // only weak pointers, so clearing it frees nothing.
  std::list<HeldPicture> gone;
  std::lock_guard lock(gCacheMutex);
  gCache.clear();
  gResolved.clear();
  gone.swap(gHeld);
  gHeldByPath.clear();
  gHeldBytes = 0;
}

std::size_t UIImage::cacheLimit() {
  std::lock_guard lock(gCacheMutex);
  return gHeldLimit;
}

void UIImage::setCacheLimit(std::size_t bytes) {
  std::vector<std::shared_ptr<UIImage>> gone;
  std::lock_guard lock(gCacheMutex);
  gHeldLimit = bytes;
  // gone outlives the lock the same way; a limit of 0 releases every held picture.
  gone = trimHeldPictures();
}

unsigned long long UIImage::namedDecodes() {
  std::lock_guard lock(gCacheMutex);
  return gNamedDecodes;
}

namespace {

// Needs more than the suffix itself, so a file named just "@2x.png" counts as one pixel a point.
bool isTwoX(const std::string& file) { return file.size() > 7 && file.compare(file.size() - 7, 7, "@2x.png") == 0; }

// Reads and decodes one picture of the package under the name it was asked for.
std::shared_ptr<UIImage> loadNamed(const std::string& path, const std::string& name) {
  cairo_surface_t* s = nullptr;
  // A package picture needs its file there either way: the ready pixels of a picture the package
  // no longer has are not used.
  if (::access(path.c_str(), F_OK) != 0) return nullptr;
  // Ready pixels are tried first; only when none map does the file get read and decoded.
  s = mapReadyPixels(path + ".pixels");
  if (!s) {
    std::string bytes;
    if (!readFile(path, bytes)) return nullptr;
    s = decode(bytes);
  }
  if (!s) return nullptr;
  {
    std::lock_guard lock(gCacheMutex);
    ++gNamedDecodes;
  }
  // The image keeps the name it was asked for, without the ".png".
  std::string shown = name;
  if (shown.size() > 4 && shown.compare(shown.size() - 4, 4, ".png") == 0) shown.resize(shown.size() - 4);
  auto img = std::make_shared<UIImage>(s, shown);
  // The UIImage holds its own reference now.
  cairo_surface_destroy(s);
  return img;
}

}  // namespace

std::shared_ptr<UIImage> UIImage::imageNamed(const std::string& name) {
  // Empty names and names containing ".." are refused before any path is built.
  if (name.empty() || name.find("..") != std::string::npos) return nullptr;
  const bool twoXFirst = UIScreen::mainScreen().scale() >= 2;
  const std::string package = NSBundle::mainBundle().resourcePath();
  // The key separates screen scale and package, since either changes which file a name resolves
  // to.
  const std::string key = (twoXFirst ? "2:" : "1:") + package + "\n" + name;
  std::string path;
  bool resolved = false;
  // Pictures the cache lets go of, released after its lock (declared first, destroyed last).
  std::vector<std::shared_ptr<UIImage>> gone;
  {
    std::lock_guard lock(gCacheMutex);
    if (auto it = gResolved.find(key); it != gResolved.end()) {
      // A remembered miss returns at once without touching the file system.
      if (it->second.empty()) return nullptr;
      path = it->second;
      resolved = true;
      if (auto c = gCache.find(path); c != gCache.end()) {
        if (auto img = c->second.lock()) {
          // A living image found by a remembered path moves to the front of the held list.
          gone = holdPicture(path, img);
          return img;
        }
      }
    }
  }
  std::shared_ptr<UIImage> img;
  // The file is known but its image was freed: only that file is reloaded, with no new search.
  if (resolved) {
    img = loadNamed(path, name);
  } else {
    std::vector<std::string> files;
    if (hasExtension(name)) {
      files.push_back(name);
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) {
        if (name.find("@2x.") == std::string::npos) files.push_back(name.substr(0, name.size() - 4) + "@2x.png");
      } else {
        // Other names ("x.jpg", "6.3 ...") are packaged as PNG pictures under the whole name.
        files.push_back(name + ".png");
        files.push_back(name + "@2x.png");
      }
    } else {
      files.push_back(name + ".png");
      files.push_back(name + "@2x.png");
      files.push_back(name + ".jpg");
    }
    if (twoXFirst) std::stable_partition(files.begin(), files.end(), [](const std::string& f) { return isTwoX(f); });
    // The package is searched first, then extra folders in the order they were added.
    std::vector<std::string> folders{package};
    {
      std::lock_guard lock(gCacheMutex);
      folders.insert(folders.end(), gExtraPaths.begin(), gExtraPaths.end());
    }
    for (auto& folder : folders) {
      for (auto& file : files) {
        path = folder + "/" + file;
        {
          std::lock_guard lock(gCacheMutex);
          auto it = gCache.find(path);
          // A living image under the candidate path is reused instead of loaded again.
          if (it != gCache.end()) img = it->second.lock();
        }
        if (!img) img = loadNamed(path, name);
        if (img) break;
      }
      if (img) break;
    }
    std::lock_guard lock(gCacheMutex);
    // An empty path records the miss for later calls.
    gResolved[key] = img ? path : std::string();
  }
  if (!img) return nullptr;
  // The scale comes from the file found, not the name asked; a reload of an @2x path gets it again
  // here.
  if (isTwoX(path)) img->scale_ = 2;
  std::lock_guard lock(gCacheMutex);
  // Weak entry: the image is found here while anyone holds it, even after the held list drops it.
  gCache[path] = img;
  gone = holdPicture(path, img);
  return img;
}

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(const std::string& path) {
  std::string bytes;
  // Not cached and not scaled: each call reads and decodes the file, and the image is one pixel a
  // point.
  if (!readFile(path, bytes)) return nullptr;
  cairo_surface_t* s = decode(bytes);
  if (!s) return nullptr;
  auto img = std::make_shared<UIImage>(s, lastPathComponent(path));
  cairo_surface_destroy(s);
  return img;
}

std::shared_ptr<UIImage> UIImage::imageWithData(const std::string& bytes) {
  cairo_surface_t* s = decode(bytes);
  if (!s) return nullptr;
  auto img = std::make_shared<UIImage>(s);
  cairo_surface_destroy(s);
  return img;
}

std::shared_ptr<UIImage> UIImage::emptyImage(CGSize size) {
  // Whole pixels, none for a negative or NaN side, at most what an image surface can hold.
  auto pixels = [](double side) { return side > 0 ? static_cast<int>(std::min(std::ceil(side), 32767.0)) : 0; };
  int w = pixels(size.width), h = pixels(size.height);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  auto img = std::make_shared<UIImage>(s);
  cairo_surface_destroy(s);
  return img;
}

std::shared_ptr<UIImage> UIImage::imageWithColor(const std::shared_ptr<UIColor>& color, CGSize size) {
  auto img = emptyImage(size);
  // A null colour leaves the image transparent; otherwise every pixel is painted with the colour.
  if (color) {
    cairo_t* cr = cairo_create(img->surface_);
    cairo_set_source_rgba(cr, color->red(), color->green(), color->blue(), color->alpha());
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  return img;
}

CGSize UIImage::size() const {
  // 64 pixels at scale 2 give 32 points.
  return {cairo_image_surface_get_width(surface_) / scale_, cairo_image_surface_get_height(surface_) / scale_};
}

std::shared_ptr<UIImage> UIImage::stretchableImageWithLeftCapWidth(int left, int top) const {
  auto s = size();
  // A cap of 0 on an axis means that axis is not stretched by caps: the middle is one point.
  double l = left, t = top;
  // A 20 × 10 image with left 5 and top 0 gets insets top 0, left 5, bottom 0, right 14, a middle
  // 1 point wide; max keeps right and bottom at 0 when a cap reaches the far side.
  double r = left > 0 ? s.width - l - 1 : 0, b = top > 0 ? s.height - t - 1 : 0;
  return resizableImageWithCapInsets({t, l, std::max(0.0, b), std::max(0.0, r)});
}

std::shared_ptr<UIImage> UIImage::resizableImageWithCapInsets(UIEdgeInsets insets) const {
  // Shares the surface, so drawing into one shows in the other; the scaled copies are not shared.
  auto img = std::make_shared<UIImage>(surface_, name_);
  img->scale_ = scale_;
  img->capInsets_ = insets;
  return img;
}

std::shared_ptr<UIImage> UIImage::resizedTo(CGSize target) const {
  auto img = emptyImage(target);
  auto s = size();
  if (s.width > 0 && s.height > 0 && target.width > 0 && target.height > 0) {
    cairo_t* cr = cairo_create(img->surface_);
    // Maps source pixels to target points at scale 1: a 64-pixel picture at scale 2 is 32 points,
    // and resized to 16 it is scaled by 16 / 32 / 2 = 0.25, 64 pixels to 16.
    cairo_scale(cr, target.width / s.width / scale_, target.height / s.height / scale_);
    cairo_set_source_surface(cr, surface_, 0, 0);
    // PAD repeats the edge pixels outward, so borders do not fade into transparency where
    // filtering samples past the edge.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  // The name carries over; the scale and cap insets do not.
  img->name_ = name_;
  return img;
}

std::string UIImage::pngData() const {
  std::string out;
  // Any failure gives an empty string rather than a partial PNG.
  if (cairo_surface_write_to_png_stream(surface_, writeBytes, &out) != CAIRO_STATUS_SUCCESS) return {};
  return out;
}

std::string UIImage::jpegData(double quality) const {
  int w = cairo_image_surface_get_width(surface_), h = cairo_image_surface_get_height(surface_);
  // An image with no pixels encodes to nothing.
  if (w <= 0 || h <= 0) return {};
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  jpeg_compress_struct info;
  JpegError err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegFail;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    // The buffer jpeg_mem_dest allocates belongs to the caller and is freed with free on both
    // paths.
    free(buffer);
    return {};
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(w);
  info.image_height = static_cast<JDIMENSION>(h);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // Quality 0...1 becomes 0...100, rounded: 0.75 gives 75.
  jpeg_set_quality(&info, static_cast<int>(std::clamp(quality, 0.0, 1.0) * 100 + 0.5), TRUE);
  jpeg_start_compress(&info, TRUE);
  JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                              static_cast<JDIMENSION>(w) * 3, 1);
  unsigned char* row = rows[0];
  while (info.next_scanline < info.image_height) {
    auto* in = reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(info.next_scanline) * stride);
    for (int x = 0; x < w; ++x) {
      // Un-premultiply over white: transparent parts come out white.
      uint32_t px = in[x];
      int a = px >> 24;
      for (int c = 0; c < 3; ++c) {
        int v = (px >> (16 - 8 * c)) & 0xFF;
        // A premultiplied channel plus the white showing through gives the colour over white:
        // alpha 128 with red 128 gives red 255, green and blue 127.
        row[x * 3 + c] = static_cast<unsigned char>(std::min(255, v + (255 - a)));
      }
    }
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  // Copied out before the buffer is freed; size is final once compression finishes.
  std::string out(reinterpret_cast<char*>(buffer), size);
  jpeg_destroy_compress(&info);
  free(buffer);
  return out;
}

UIImage::Pixel UIImage::pixelAt(int x, int y) const {
  int w = cairo_image_surface_get_width(surface_), h = cairo_image_surface_get_height(surface_);
  // Outside the image every channel, alpha included, is 0.
  if (x < 0 || y < 0 || x >= w || y >= h) return {0, 0, 0, 0};
  cairo_surface_flush(surface_);
  auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_));
  uint32_t px = row[x];
  int a = px >> 24;
  // Divides out alpha with rounding: alpha 128 and value 64 give (64 × 255 + 64) / 128 = 128; a
  // fully transparent pixel comes back all zeros.
  auto un = [a](int v) { return a == 0 ? 0 : std::min(255, (v * 255 + a / 2) / a); };
  return {un((px >> 16) & 0xFF), un((px >> 8) & 0xFF), un(px & 0xFF), a};
}

// A null image encodes to an empty string.
std::string UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image) { return image ? image->pngData() : std::string(); }
std::string UIImageJPEGRepresentation(const std::shared_ptr<UIImage>& image, double quality) {
  return image ? image->jpegData(quality) : std::string();
}
