/*
 * Turns seconds into clock text, reads a file's size with stat, and grabs one frame of a local
 * video by running a GStreamer pipeline into an appsink and copying the frame into a cairo
 * surface. The thumbnail writer reuses that grab at one second and saves the frame as PNG.
 * Failures come back as -1, null or false, with the reason in the optional error string.
 */
#include "Lib/VideoPlayer/DWTools.h"

#include <cairo.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "uikit/UIImage.h"

std::string DWTools::formatSecondsToString(long long seconds) {
  if (seconds < 0) return "00:00:00";
  // Whole days drop out first: 90061 seconds leaves 3661, so h is 1, m is 1, s is 1 and the text
  // is "01:01:01".
  const long long h = (seconds % 86400) / 3600, m = (seconds % 3600) / 60, s = seconds % 60;
  char text[16];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", h, m, s);
  return text;
}

long long DWTools::getFileSizeWithPath(const std::string& path, std::string* error) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (error) *error = std::strerror(errno);
    return -1;
  }
  return static_cast<long long>(info.st_size);
}

std::shared_ptr<UIImage> DWTools::getImage(const std::string& videoPath, double seconds, std::string* error) {
  auto fail = [error](const std::string& why) -> std::shared_ptr<UIImage> {
    if (error) *error = why;
    return nullptr;
  };
  if (!gst_is_initialized()) gst_init(nullptr, nullptr);
  GError* gerror = nullptr;
  gchar* uri = gst_filename_to_uri(videoPath.c_str(), &gerror);
  if (!uri) {
    std::string why = gerror ? gerror->message : "bad path";
    if (gerror) g_error_free(gerror);
    return fail(why);
  }
  const std::string description = std::string("uridecodebin uri=\"") + uri +
                                  "\" ! videoconvert ! video/x-raw,format=BGRA ! appsink name=sink sync=false";
  g_free(uri);
  GstElement* pipeline = gst_parse_launch(description.c_str(), &gerror);
  // gst_parse_launch can return a pipeline and also set an error for a recoverable problem; that
  // case is given up too, and the pipeline is released.
  if (!pipeline || gerror) {
    std::string why = gerror ? gerror->message : "cannot decode";
    if (gerror) g_error_free(gerror);
    if (pipeline) gst_object_unref(pipeline);
    return fail(why);
  }
  std::shared_ptr<UIImage> image;
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
  // Pausing prerolls the pipeline so the sink holds a frame; each wait for the state change is
  // capped at 10 seconds.
  gst_element_set_state(pipeline, GST_STATE_PAUSED);
  if (gst_element_get_state(pipeline, nullptr, nullptr, 10 * GST_SECOND) != GST_STATE_CHANGE_FAILURE) {
    // A flushing, accurate seek lands on the exact time instead of a nearby key frame; a negative
    // time becomes 0, and 2.5 s becomes 2500000000 ns.
    gst_element_seek_simple(pipeline, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                            gint64((seconds > 0 ? seconds : 0) * GST_SECOND));
    gst_element_get_state(pipeline, nullptr, nullptr, 10 * GST_SECOND);
    if (GstSample* sample = gst_app_sink_try_pull_preroll(GST_APP_SINK(sink), 5 * GST_SECOND)) {
      GstStructure* s = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
      int w = 0, h = 0;
      gst_structure_get_int(s, "width", &w);
      gst_structure_get_int(s, "height", &h);
      GstMapInfo map;
      GstBuffer* buffer = gst_sample_get_buffer(sample);
      if (w > 0 && h > 0 && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        const int stride = cairo_image_surface_get_stride(surface);
        // Source rows are taken as the mapped size over the height, and cairo's stride may differ,
        // so rows are copied one at a time at four bytes per pixel.
        const std::size_t rowBytes = map.size / std::size_t(h);
        for (int y = 0; y < h; ++y) {
          std::memcpy(cairo_image_surface_get_data(surface) + y * stride, map.data + y * rowBytes, std::size_t(w) * 4);
        }
        cairo_surface_mark_dirty(surface);
        image = std::make_shared<UIImage>(surface, videoPath);
        cairo_surface_destroy(surface);
        gst_buffer_unmap(buffer, &map);
      }
      gst_sample_unref(sample);
    }
  }
  // The pipeline is set to the NULL state before its last reference is dropped, so its streaming
  // stops first.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(sink);
  gst_object_unref(pipeline);
  if (!image) return fail("no picture at that time");
  return image;
}

bool DWTools::saveVideoThumbnailWithVideoPath(const std::string& videoPath, const std::string& pngPath,
                                              std::string* error) {
  auto image = getImage(videoPath, 1.0, error);
  if (!image || !image->surface()) return false;
  if (cairo_surface_write_to_png(image->surface(), pngPath.c_str()) != CAIRO_STATUS_SUCCESS) {
    if (error) *error = "cannot write " + pngPath;
    return false;
  }
  return true;
}
