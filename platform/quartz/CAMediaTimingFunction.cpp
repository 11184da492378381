#include "quartz/CAMediaTimingFunction.h"

#include <algorithm>
#include <cmath>

#include "quartz/CAAnimation.h"

std::shared_ptr<CAMediaTimingFunction> CAMediaTimingFunction::functionWithName(const std::string& name) {
  if (name == kCAMediaTimingFunctionLinear) return std::make_shared<CAMediaTimingFunction>(0, 0, 1, 1);
  if (name == kCAMediaTimingFunctionEaseIn) return std::make_shared<CAMediaTimingFunction>(0.42, 0, 1, 1);
  if (name == kCAMediaTimingFunctionEaseOut) return std::make_shared<CAMediaTimingFunction>(0, 0, 0.58, 1);
  if (name == kCAMediaTimingFunctionEaseInEaseOut) return std::make_shared<CAMediaTimingFunction>(0.42, 0, 0.58, 1);
  return std::make_shared<CAMediaTimingFunction>(0.25, 0.1, 0.25, 1);
}

double CAMediaTimingFunction::evaluate(double t) const {
  t = std::clamp(t, 0.0, 1.0);
  // Control points on the diagonal make a straight line.
  if (c1x_ == c1y_ && c2x_ == c2y_) return t;
  auto bezier = [](double a, double b, double u) {
    double v = 1 - u;
    return 3 * v * v * u * a + 3 * v * u * u * b + u * u * u;
  };
  // Find u with x(u) = t by bisection (x is monotonic for control x in 0...1), then y(u).
  double lo = 0, hi = 1, u = t;
  for (int i = 0; i < 100; ++i) {
    double x = bezier(c1x_, c2x_, u);
    if (std::fabs(x - t) < 1e-13) break;
    (x < t ? lo : hi) = u;
    u = (lo + hi) / 2;
  }
  return bezier(c1y_, c2y_, u);
}
