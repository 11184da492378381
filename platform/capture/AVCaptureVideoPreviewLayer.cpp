/*
 * Shows each session picture as the layer's contents. layerWithSession registers a preview block
 * with the session that reaches the layer weakly. showFrame turns the picture into a premultiplied
 * cairo surface wrapped in a UIImage. setVideoGravity maps the video gravity names onto contents
 * gravity.
 */
#include "AVCaptureVideoPreviewLayer.h"

#include <cairo.h>

#include "AVCaptureSession.h"
#include "PixelImage.h"
#include "uikit/UIImage.h"

std::shared_ptr<AVCaptureVideoPreviewLayer> AVCaptureVideoPreviewLayer::layerWithSession(
    const std::shared_ptr<AVCaptureSession>& session) {
  auto layer = std::make_shared<AVCaptureVideoPreviewLayer>();
  layer->session_ = session;
  layer->setVideoGravity(AVLayerVideoGravityResizeAspect);
  if (session) {
    // Weak because the session keeps the block while the layer holds the session strongly; after
    // the layer is gone, the block does nothing.
    std::weak_ptr<AVCaptureVideoPreviewLayer> weak = layer;
    session->addPreview([weak](const std::shared_ptr<const PixelImage>& frame) {
      if (auto self = weak.lock()) self->showFrame(*frame);
    });
  }
  return layer;
}

void AVCaptureVideoPreviewLayer::setVideoGravity(const std::string& gravity) {
  videoGravity_ = gravity;
  if (gravity == AVLayerVideoGravityResizeAspectFill) setContentsGravity(kCAGravityResizeAspectFill);
  else if (gravity == AVLayerVideoGravityResize) setContentsGravity(kCAGravityResize);
  else setContentsGravity(kCAGravityResizeAspect);
}

void AVCaptureVideoPreviewLayer::showFrame(const PixelImage& frame) {
  if (frame.empty()) return;
  PixelImage rgba = frame.toRGBA();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, rgba.width(), rgba.height());
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  const auto& px = rgba.pixels();
  for (int y = 0; y < rgba.height(); ++y) {
    // Rows are addressed by cairo's stride, which can be wider than four bytes times the width.
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < rgba.width(); ++x) {
      std::size_t i = (std::size_t(y) * rgba.width() + x) * 4;
      std::uint32_t a = px[i + 3];
      // ARGB32 expects premultiplied words, so a red of 200 at alpha 128 is stored as 200*128/255
      // = 100.
      row[x] = (a << 24) | ((px[i] * a / 255) << 16) | ((px[i + 1] * a / 255) << 8) | (px[i + 2] * a / 255);
    }
  }
  cairo_surface_mark_dirty(surface);
  setContents(std::make_shared<UIImage>(surface, "camera"));
  cairo_surface_destroy(surface);
  ++framesShown_;
}
