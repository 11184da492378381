/*
 * Lists and thumbnails pictures for a photo picker. photoPaths takes the newest picture files from
 * the album directory, and from the bundle's demo folder when the album yields none. thumbnail
 * draws one picture as a filled square twice the requested side. File-system errors give empty or
 * shorter results rather than exceptions.
 */
#include "capture/PhotoAlbum.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "foundation/NSBundle.h"
#include "uikit/PHPhotoLibrary.h"
#include "uikit/UIImage.h"

namespace fs = std::filesystem;

namespace {

bool isPictureFile(const fs::path& p) {
  std::string ext = p.extension().string();
  // The extension is compared in lower case, so .PNG and .Jpeg also count.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

}  // namespace

std::string PhotoAlbum::picturesDirectory() { return PHPhotoLibrary::albumDirectory(); }

std::string PhotoAlbum::demoDirectory() { return NSBundle::mainBundle().resourcePath() + "/DemoPhotos"; }

std::vector<std::string> PhotoAlbum::picturesIn(const std::string& folder, std::size_t limit) {
  std::vector<std::pair<fs::file_time_type, std::string>> found;
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return {};
  // Listing stops at the first error and keeps what was found up to then.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fileError;
    if (!it->is_regular_file(fileError) || !isPictureFile(it->path())) continue;
    // A file whose time cannot be read gets file_time_type::min() and so sorts last.
    found.emplace_back(it->last_write_time(fileError), it->path().string());
  }
  // Newest first; pictures of the same moment by name.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  std::vector<std::string> paths;
  for (auto& f : found) {
    // A limit of zero gives an empty list.
    if (paths.size() >= limit) break;
    paths.push_back(std::move(f.second));
  }
  return paths;
}

std::vector<std::string> PhotoAlbum::photoPaths(std::size_t limit) {
  auto own = picturesIn(picturesDirectory(), limit);
  // The demo folder is used only when the album gives nothing, which also happens with a limit of
  // zero.
  return own.empty() ? picturesIn(demoDirectory(), limit) : own;
}

std::shared_ptr<UIImage> PhotoAlbum::thumbnail(const std::string& path, double side) {
  auto image = UIImage::imageWithContentsOfFile(path);
  if (!image || !image->surface() || side <= 0) return nullptr;
  cairo_surface_t* source = image->surface();
  const double w = cairo_image_surface_get_width(source), h = cairo_image_surface_get_height(source);
  if (w <= 0 || h <= 0) return nullptr;
  // Twice the side in pixels, so side 40 gives an 80 by 80 picture.
  const int pixels = std::max(1, static_cast<int>(side * 2));
  cairo_surface_t* thumb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels);
  cairo_t* cr = cairo_create(thumb);
  // Scaling by the shorter edge fills the square; the longer edge is centred and cut evenly, so a
  // 400x300 picture into 80 is scaled by 0.267 and shifted left by about 13 pixels.
  const double scale = pixels / std::min(w, h);
  cairo_translate(cr, (pixels - w * scale) / 2, (pixels - h * scale) / 2);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);  // no see-through edge
  cairo_paint(cr);
  cairo_destroy(cr);
  // Named like the file, so that a script can tap it by image name.
  auto result = std::make_shared<UIImage>(thumb, fs::path(path).stem().string());
  cairo_surface_destroy(thumb);
  return result;
}
