#pragma once
// A timing curve: a cubic Bézier from (0,0) to (1,1) through two control points that maps the
// share of time gone to the share of the change made.
#include <memory>
#include <string>

class CAMediaTimingFunction {
 public:
  CAMediaTimingFunction(double c1x, double c1y, double c2x, double c2y) : c1x_(c1x), c1y_(c1y), c2x_(c2x), c2y_(c2y) {}
  // By name (the kCAMediaTimingFunction... texts); an unknown name gives the default curve.
  static std::shared_ptr<CAMediaTimingFunction> functionWithName(const std::string& name);

  // Progress (0...1) after the share of time t (clamped to 0...1).
  double evaluate(double t) const;

 private:
  double c1x_, c1y_, c2x_, c2y_;
};
