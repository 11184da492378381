#pragma once
// Small helpers the screens share while they lay out views by hand: the far edges of a frame, the
// bottom of a view, the screen's size, a label with its text and font size, and pi for turning a
// view. A source names the ones it uses with a using-declaration at file scope, so that sources
// compiled together in one batch never define the same helper twice.
#include <memory>
#include <string>

#include "quartz/CGGeometry.h"

class UILabel;
class UIView;

namespace KpLayout {

constexpr double kPi = 3.14159265358979323846;

inline double maxX(const CGRect& r) { return r.origin.x + r.size.width; }
inline double maxY(const CGRect& r) { return r.origin.y + r.size.height; }
// The bottom edge of a view's frame.
double bottom(const std::shared_ptr<UIView>& v);

CGSize screenSize();
double screenW();
double screenH();

std::shared_ptr<UILabel> label(CGRect frame, const std::string& text, double size);

}  // namespace KpLayout
