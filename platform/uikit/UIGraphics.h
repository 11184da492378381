#pragma once
// The current drawing context (a cairo context) for drawRect and image contexts.
#include <memory>

#include "quartz/CGGeometry.h"

typedef struct _cairo cairo_t;
using CGContextRef = cairo_t*;
class UIImage;

CGContextRef UIGraphicsGetCurrentContext();
void UIGraphicsPushContext(CGContextRef context);
void UIGraphicsPopContext();
// An image context of the size (scale 1; opaque is accepted and ignored: the image keeps alpha).
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, double scale);
void UIGraphicsBeginImageContext(CGSize size);
std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext();
void UIGraphicsEndImageContext();

// Draws an image stretched into the rectangle of the current context.
void UIImageDrawInRect(const std::shared_ptr<UIImage>& image, CGRect rect);
