#pragma once
// A path of lines and Bézier curves in points: what shapes are drawn with and what a key-frame
// animation can move along. Besides building it answers the geometry the rest needs: the point at
// a place along one element or along the whole length, its bounds, and whether it holds a point.
#include <memory>
#include <vector>

#include "quartz/CGGeometry.h"

typedef struct _cairo cairo_t;

class CGPath {
 public:
  enum class ElementType { MoveToPoint, AddLineToPoint, AddQuadCurveToPoint, AddCurveToPoint, CloseSubpath };
  // points: the end point last; control points before it (quad: control, end; cubic: c1, c2, end).
  struct Element {
    ElementType type;
    CGPoint points[3];
  };

  void moveTo(CGPoint p);
  // Drawing elements without a current point start at the point they are given.
  void lineTo(CGPoint p);
  void quadCurveTo(CGPoint control, CGPoint end);
  void curveTo(CGPoint control1, CGPoint control2, CGPoint end);
  void closeSubpath();
  void addRect(CGRect r);
  void addEllipseInRect(CGRect r);
  void addRoundedRect(CGRect r, CGFloat radius);
  // An arc from `start` to `end` radians (y down, so clockwise means increasing angles on screen).
  void addArc(CGPoint center, CGFloat radius, CGFloat start, CGFloat end, bool clockwise);
  void append(const CGPath& other);
  void clear() { elements_.clear(); }

  const std::vector<Element>& elements() const { return elements_; }
  bool isEmpty() const { return elements_.empty(); }
  CGPoint currentPoint() const;
  // The smallest rectangle holding every point of the curves.
  CGRect boundingBox() const;

  // Segments that move (every element but the moves), in order.
  std::size_t segmentCount() const;
  // The point at parameter u (0...1) of segment i; a closing segment runs back to its subpath's start.
  CGPoint pointOnSegment(std::size_t index, double u) const;
  double length() const;
  // The point at the fraction of the whole length (0 = start, 1 = end).
  CGPoint pointAtFraction(double fraction) const;
  // Non-zero winding (or even-odd) containment over the flattened path.
  bool containsPoint(CGPoint p, bool evenOdd = false) const;

  // Appends the path to a cairo context's current path.
  void addToContext(cairo_t* cr) const;

 private:
  struct Segment {
    CGPoint from;
    const Element* element;
    CGPoint closeTo;
  };
  std::vector<Segment> segments() const;
  std::vector<std::vector<CGPoint>> flatten() const;
  bool hasCurrentPoint() const;
  std::vector<Element> elements_;
};

using CGPathRef = std::shared_ptr<const CGPath>;
