#pragma once
// A shape for drawing and for key-frame animations: lines, quadratic and cubic curves, arcs,
// rectangles and ovals, drawn into the current graphics context with a line width.
#include <memory>

#include "quartz/CGPath.h"

class UIColor;

class UIBezierPath {
 public:
  static std::shared_ptr<UIBezierPath> bezierPath() { return std::make_shared<UIBezierPath>(); }
  static std::shared_ptr<UIBezierPath> bezierPathWithRect(CGRect rect);
  static std::shared_ptr<UIBezierPath> bezierPathWithOvalInRect(CGRect rect);
  static std::shared_ptr<UIBezierPath> bezierPathWithRoundedRect(CGRect rect, CGFloat cornerRadius);
  static std::shared_ptr<UIBezierPath> bezierPathWithArcCenter(CGPoint center, CGFloat radius, CGFloat startAngle,
                                                               CGFloat endAngle, bool clockwise);

  void moveToPoint(CGPoint p) { path_.moveTo(p); }
  void addLineToPoint(CGPoint p) { path_.lineTo(p); }
  void addQuadCurveToPoint(CGPoint end, CGPoint controlPoint) { path_.quadCurveTo(controlPoint, end); }
  void addCurveToPoint(CGPoint end, CGPoint controlPoint1, CGPoint controlPoint2) {
    path_.curveTo(controlPoint1, controlPoint2, end);
  }
  void addArcWithCenter(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise) {
    path_.addArc(center, radius, startAngle, endAngle, clockwise);
  }
  void closePath() { path_.closeSubpath(); }
  void removeAllPoints() { path_.clear(); }
  void appendPath(const UIBezierPath& other) { path_.append(other.path_); }

  // A snapshot of the shape (later changes to this path do not reach it).
  CGPathRef CGPath() const { return std::make_shared<const ::CGPath>(path_); }
  const ::CGPath& path() const { return path_; }
  CGRect bounds() const { return path_.boundingBox(); }
  CGPoint currentPoint() const { return path_.currentPoint(); }
  bool isEmpty() const { return path_.isEmpty(); }
  bool containsPoint(CGPoint p) const { return path_.containsPoint(p, usesEvenOddFillRule); }

  CGFloat lineWidth = 1;
  bool usesEvenOddFillRule = false;

  // Draw into the current graphics context (nothing happens without one).
  void fill(const std::shared_ptr<UIColor>& color) const;
  void stroke(const std::shared_ptr<UIColor>& color) const;

 private:
  ::CGPath path_;
};
