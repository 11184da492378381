/*
 * Builds a path as a flat list of move, line, quadratic, cubic and close elements, and answers
 * geometry questions by replaying that list. The builders append elements; lineTo, the curve
 * builders and addArc start a subpath themselves when the list is empty, and the shape helpers are
 * made of those calls. segments() pairs each non-move element with the point it starts from and
 * with its subpath's start, and pointOnSegment evaluates one such pair. length, pointAtFraction
 * and flatten sample each segment at kSamples even parameter steps, and containsPoint tests
 * against flatten's polylines. addToContext replays the same list into a Cairo path.
 */
#include "quartz/CGPath.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Chords per segment used by length, pointAtFraction and flatten. Lines come out exact, and a
// chord sum never exceeds a curve's true length.
constexpr int kSamples = 32;

CGPoint lerp(CGPoint a, CGPoint b, double u) { return {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u}; }

// Quadratic Bézier in Bernstein form. At u = 0.5 the weights are 0.25, 0.5 and 0.25, so the point
// lies halfway between the chord's midpoint and the control point.
CGPoint quad(CGPoint p0, CGPoint c, CGPoint p1, double u) {
  double v = 1 - u;
  return {v * v * p0.x + 2 * v * u * c.x + u * u * p1.x, v * v * p0.y + 2 * v * u * c.y + u * u * p1.y};
}

// Cubic Bézier with weights v³, 3v²u, 3vu² and u³, which sum to 1 for every u.
CGPoint cubic(CGPoint p0, CGPoint c1, CGPoint c2, CGPoint p1, double u) {
  double v = 1 - u;
  double a = v * v * v, b = 3 * v * v * u, c = 3 * v * u * u, d = u * u * u;
  return {a * p0.x + b * c1.x + c * c2.x + d * p1.x, a * p0.y + b * c1.y + c * c2.y + d * p1.y};
}

double distance(CGPoint a, CGPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Parameters in (0, 1) where one coordinate of a cubic has a zero derivative.
void cubicExtrema(double p0, double c1, double c2, double p1, std::vector<double>& out) {
  // a, b and c are the derivative's coefficients divided by 3, so B'(u)/3 = a u² + b u + c. Roots
  // are pushed without a range check, and the caller keeps only those strictly between 0 and 1.
  double a = -p0 + 3 * c1 - 3 * c2 + p1, b = 2 * (p0 - 2 * c1 + c2), c = c1 - p0;
  // With a near zero the derivative is linear. It is constant, with no root, when b is also near
  // zero: p0 0, c1 1, c2 2, p1 3 gives a = 0 and b = 0, a uniform run with no turning point.
  if (std::fabs(a) < 1e-12) {
    if (std::fabs(b) > 1e-12) out.push_back(-c / b);
    return;
  }
  double disc = b * b - 4 * a * c;
  // A negative discriminant means the coordinate is monotonic along the curve, so the two end
  // points already bound it.
  if (disc < 0) return;
  double s = std::sqrt(disc);
  // Both roots are pushed, including a repeated one when the discriminant is 0.
  out.push_back((-b + s) / (2 * a));
  out.push_back((-b - s) / (2 * a));
}

}  // namespace

// An empty element list is the only case without a current point.
bool CGPath::hasCurrentPoint() const { return !elements_.empty(); }

// Replays every element to find where the pen ends; a close returns it to the last move's point.
// An empty path gives (0, 0).
CGPoint CGPath::currentPoint() const {
  CGPoint current{}, start{};
  for (const auto& e : elements_) {
    switch (e.type) {
      case ElementType::MoveToPoint: current = start = e.points[0]; break;
      case ElementType::AddLineToPoint: current = e.points[0]; break;
      case ElementType::AddQuadCurveToPoint: current = e.points[1]; break;
      case ElementType::AddCurveToPoint: current = e.points[2]; break;
      case ElementType::CloseSubpath: current = start; break;
    }
  }
  return current;
}

// Each move is appended, so consecutive moves all stay in the list and boundingBox counts every
// one of them.
void CGPath::moveTo(CGPoint p) { elements_.push_back({ElementType::MoveToPoint, {p, {}, {}}}); }

void CGPath::lineTo(CGPoint p) {
  // Without a current point, the line begins a subpath at its own end and so adds a zero-length
  // first segment.
  if (!hasCurrentPoint()) moveTo(p);
  elements_.push_back({ElementType::AddLineToPoint, {p, {}, {}}});
}

void CGPath::quadCurveTo(CGPoint control, CGPoint end) {
  // Here the new subpath starts at the control point, not at the end point.
  if (!hasCurrentPoint()) moveTo(control);
  elements_.push_back({ElementType::AddQuadCurveToPoint, {control, end, {}}});
}

void CGPath::curveTo(CGPoint control1, CGPoint control2, CGPoint end) {
  // The new subpath starts at the first control point.
  if (!hasCurrentPoint()) moveTo(control1);
  elements_.push_back({ElementType::AddCurveToPoint, {control1, control2, end}});
}

void CGPath::closeSubpath() {
  // A close on an empty path is dropped. A close right after another close is kept and yields a
  // zero-length segment.
  if (hasCurrentPoint()) elements_.push_back({ElementType::CloseSubpath, {}});
}

void CGPath::addRect(CGRect r) {
  // Standardizing makes width and height non-negative, so the corners always run origin, max-x,
  // max-x/max-y, max-y, whatever signs the rectangle came with.
  r = CGRectStandardize(r);
  moveTo(r.origin);
  lineTo({CGRectGetMaxX(r), r.origin.y});
  lineTo({CGRectGetMaxX(r), CGRectGetMaxY(r)});
  lineTo({r.origin.x, CGRectGetMaxY(r)});
  closeSubpath();
}

void CGPath::addEllipseInRect(CGRect r) {
  r = CGRectStandardize(r);
  // k = 4/3·(√2 − 1) places each cubic's controls so that it closely matches a quarter circle. The
  // four curves start at the right-most point and, with y down, run through the bottom, left and
  // top points back to it.
  constexpr double k = 0.5522847498;
  double cx = CGRectGetMidX(r), cy = CGRectGetMidY(r), rx = r.size.width / 2, ry = r.size.height / 2;
  moveTo({cx + rx, cy});
  curveTo({cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry});
  curveTo({cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy});
  curveTo({cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry});
  curveTo({cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy});
  closeSubpath();
}

void CGPath::addRoundedRect(CGRect r, CGFloat radius) {
  r = CGRectStandardize(r);
  // The radius cannot exceed half the shorter side. A 100 × 40 rectangle with radius 30 gets 20,
  // so the straight parts of the short sides shrink to nothing.
  radius = std::clamp<CGFloat>(radius, 0, std::min(r.size.width, r.size.height) / 2);
  // Zero or negative radii, and rectangles with an empty side, fall back to a square-cornered
  // rectangle.
  if (radius <= 0) return addRect(r);
  double x0 = r.origin.x, y0 = r.origin.y, x1 = CGRectGetMaxX(r), y1 = CGRectGetMaxY(r);
  moveTo({x0 + radius, y0});
  lineTo({x1 - radius, y0});
  // Each addArc first adds a line to its own start point. That point is where the preceding line
  // ended, so a zero-length line sits before each corner curve.
  addArc({x1 - radius, y0 + radius}, radius, -M_PI / 2, 0, true);
  lineTo({x1, y1 - radius});
  addArc({x1 - radius, y1 - radius}, radius, 0, M_PI / 2, true);
  lineTo({x0 + radius, y1});
  addArc({x0 + radius, y1 - radius}, radius, M_PI / 2, M_PI, true);
  lineTo({x0, y0 + radius});
  addArc({x0 + radius, y0 + radius}, radius, M_PI, 3 * M_PI / 2, true);
  closeSubpath();
}

void CGPath::addArc(CGPoint c, CGFloat radius, CGFloat start, CGFloat end, bool clockwise) {
  // The arc's first point on the circle. It joins any current subpath with a line, or starts a new
  // one.
  CGPoint first{c.x + radius * std::cos(start), c.y + radius * std::sin(start)};
  if (hasCurrentPoint()) lineTo(first);
  else moveTo(first);
  double sweep = end - start;
  // The sweep is wrapped once, to positive for clockwise and negative for counter-clockwise:
  // clockwise from π to π/2 gives −π/2, which wraps to 3π/2. A sweep that already has the right
  // sign is kept, even beyond a full turn.
  if (clockwise && sweep < 0) sweep = std::fmod(sweep, 2 * M_PI) + 2 * M_PI;
  if (!clockwise && sweep > 0) sweep = std::fmod(sweep, 2 * M_PI) - 2 * M_PI;
  // One cubic per quarter turn or part of one. The small bias keeps an exact multiple such as 3π/2
  // at 3 pieces despite rounding. A zero sweep still makes one degenerate curve.
  int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (M_PI / 2) - 1e-9)));
  double step = sweep / pieces;
  // Control distance per unit radius for an arc of `step`: π/2 gives 4/3·tan(π/8) ≈ 0.552. A
  // negative step makes k negative, which flips the tangents to follow the direction.
  double k = 4.0 / 3.0 * std::tan(step / 4);
  double a = start;
  for (int i = 0; i < pieces; ++i) {
    double b = a + step;
    CGPoint p0{c.x + radius * std::cos(a), c.y + radius * std::sin(a)};
    CGPoint p1{c.x + radius * std::cos(b), c.y + radius * std::sin(b)};
    // The controls lie along the tangents at both ends, in direction (−sin, cos) scaled by
    // k·radius: the first forward from p0, the second backward from p1.
    CGPoint c1{p0.x - k * radius * std::sin(a), p0.y + k * radius * std::cos(a)};
    CGPoint c2{p1.x + k * radius * std::sin(b), p1.y - k * radius * std::cos(b)};
    curveTo(c1, c2, p1);
    a = b;
  }
}

// Elements are copied unchanged, so the other path's subpaths keep their own moves and follow this
// path's last element.
void CGPath::append(const CGPath& other) { elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end()); }

// Each non-move element becomes a segment carrying the point it starts from and its subpath's
// start, so closes and curves can be evaluated on their own. The element pointers point into
// elements_ and hold only while that list is unchanged.
std::vector<CGPath::Segment> CGPath::segments() const {
  std::vector<Segment> out;
  CGPoint current{}, start{};
  for (const auto& e : elements_) {
    switch (e.type) {
      case ElementType::MoveToPoint:
        current = start = e.points[0];
        break;
      case ElementType::CloseSubpath:
        // A close runs from the current point back to the subpath's start and leaves the pen
        // there.
        out.push_back({current, &e, start});
        current = start;
        break;
      default:
        out.push_back({current, &e, start});
        // The segment ends at the element's last point, whose slot differs by element type.
        current = e.type == ElementType::AddLineToPoint ? e.points[0]
                  : e.type == ElementType::AddQuadCurveToPoint ? e.points[1]
                                                               : e.points[2];
    }
  }
  return out;
}

// Builds the full segment list just to count it.
std::size_t CGPath::segmentCount() const { return segments().size(); }

// With no segments the current point is returned.
CGPoint CGPath::pointOnSegment(std::size_t index, double u) const {
  auto list = segments();
  if (list.empty()) return currentPoint();
  // An out-of-range index uses the last segment, and u is clamped to 0...1.
  index = std::min(index, list.size() - 1);
  u = std::clamp(u, 0.0, 1.0);
  const auto& s = list[index];
  const auto& e = *s.element;
  switch (e.type) {
    case ElementType::AddLineToPoint: return lerp(s.from, e.points[0], u);
    case ElementType::AddQuadCurveToPoint: return quad(s.from, e.points[0], e.points[1], u);
    case ElementType::AddCurveToPoint: return cubic(s.from, e.points[0], e.points[1], e.points[2], u);
    case ElementType::CloseSubpath: return lerp(s.from, s.closeTo, u);
    // Moves never appear among the segments, so this case only falls through to the start point.
    case ElementType::MoveToPoint: break;
  }
  return s.from;
}

double CGPath::length() const {
  double total = 0;
  // Sums kSamples chords per segment. Each pointOnSegment call rebuilds the segment list.
  std::size_t n = segmentCount();
  for (std::size_t i = 0; i < n; ++i) {
    CGPoint prev = pointOnSegment(i, 0);
    for (int k = 1; k <= kSamples; ++k) {
      CGPoint p = pointOnSegment(i, static_cast<double>(k) / kSamples);
      total += distance(prev, p);
      prev = p;
    }
  }
  return total;
}

CGPoint CGPath::pointAtFraction(double fraction) const {
  std::size_t n = segmentCount();
  if (n == 0) return currentPoint();
  fraction = std::clamp(fraction, 0.0, 1.0);
  // The target distance is measured along the same chords that length() sums, so fraction 1 lands
  // at the end of that sum.
  double target = fraction * length();
  double walked = 0;
  for (std::size_t i = 0; i < n; ++i) {
    CGPoint prev = pointOnSegment(i, 0);
    for (int k = 1; k <= kSamples; ++k) {
      double u = static_cast<double>(k) / kSamples;
      CGPoint p = pointOnSegment(i, u);
      double d = distance(prev, p);
      // Zero-length chords are skipped so the division is defined. Fraction 0 therefore gives the
      // start of the first chord with any length.
      if (walked + d >= target && d > 0) return lerp(prev, p, (target - walked) / d);
      walked += d;
      prev = p;
    }
  }
  // Reached when rounding leaves `walked` just short of the target, or when every chord has zero
  // length; returns the end of the last segment.
  return pointOnSegment(n - 1, 1);
}

CGRect CGPath::boundingBox() const {
  // A path with elements but only moves gives a zero-size box around those points.
  if (elements_.empty()) return CGRectZero;
  double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
  auto add = [&](CGPoint p) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  };
  // Moves are added on their own, so a lone or trailing move point also counts.
  for (const auto& e : elements_)
    if (e.type == ElementType::MoveToPoint) add(e.points[0]);
  auto list = segments();
  for (std::size_t i = 0; i < list.size(); ++i) {
    add(pointOnSegment(i, 0));
    add(pointOnSegment(i, 1));
    const auto& s = list[i];
    const auto& e = *s.element;
    std::vector<double> ts;
    if (e.type == ElementType::AddQuadCurveToPoint) {
      // A quadratic is a cubic with controls two thirds of the way to its control point.
      CGPoint c1 = lerp(s.from, e.points[0], 2.0 / 3), c2 = lerp(e.points[1], e.points[0], 2.0 / 3);
      cubicExtrema(s.from.x, c1.x, c2.x, e.points[1].x, ts);
      cubicExtrema(s.from.y, c1.y, c2.y, e.points[1].y, ts);
    } else if (e.type == ElementType::AddCurveToPoint) {
      // Roots for both coordinates go into one list. Each root is evaluated as a full point on the
      // curve, so an extra root never widens the box beyond the curve.
      cubicExtrema(s.from.x, e.points[0].x, e.points[1].x, e.points[2].x, ts);
      cubicExtrema(s.from.y, e.points[0].y, e.points[1].y, e.points[2].y, ts);
    }
    // Roots at or beyond the ends are skipped, because the end points were added above.
    for (double t : ts)
      if (t > 0 && t < 1) add(pointOnSegment(i, t));
  }
  // At least one point has been added here, since a non-empty list always holds a move or a
  // segment.
  return {{minX, minY}, {maxX - minX, maxY - minY}};
}

// Samples the path into polylines. A new polyline starts whenever a segment does not begin where
// the last one ended, and after each close.
std::vector<std::vector<CGPoint>> CGPath::flatten() const {
  std::vector<std::vector<CGPoint>> polys;
  auto list = segments();
  CGPoint lastEnd{};
  for (std::size_t i = 0; i < list.size(); ++i) {
    CGPoint from = list[i].from;
    // A close pushes an empty polyline, and the empty back() check restarts it at the next
    // segment's start.
    if (polys.empty() || from != lastEnd || polys.back().empty()) polys.push_back({from});
    for (int k = 1; k <= kSamples; ++k) polys.back().push_back(pointOnSegment(i, static_cast<double>(k) / kSamples));
    lastEnd = polys.back().back();
    if (list[i].element->type == ElementType::CloseSubpath) polys.push_back({});
  }
  // Drops the empty polylines left after closes, and any with fewer than three points, since those
  // bound no area.
  std::erase_if(polys, [](const auto& p) { return p.size() < 3; });
  return polys;
}

// Casts a ray from p towards +x across every polyline. Each polyline is closed by its wrap-around
// edge, so an open subpath counts as if it were closed.
bool CGPath::containsPoint(CGPoint p, bool evenOdd) const {
  int winding = 0, crossings = 0;
  for (const auto& poly : flatten()) {
    for (std::size_t i = 0; i < poly.size(); ++i) {
      CGPoint a = poly[i], b = poly[(i + 1) % poly.size()];
      // The half-open test counts an edge that meets the ray's y only at one end exactly once and
      // skips horizontal edges, so the division below never divides by zero.
      if ((a.y <= p.y) != (b.y <= p.y)) {
        double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x > p.x) {
          ++crossings;
          // Edges going down the screen (y increasing) add 1 and edges going up subtract 1. A
          // square traced twice in the same direction gives winding 2, which is inside, but 2
          // crossings, which is outside by even-odd.
          winding += b.y > a.y ? 1 : -1;
        }
      }
    }
  }
  return evenOdd ? (crossings % 2 == 1) : winding != 0;
}

// A null context does nothing.
void CGPath::addToContext(cairo_t* cr) const {
  if (!cr) return;
  CGPoint current{};
  for (const auto& e : elements_) {
    switch (e.type) {
      case ElementType::MoveToPoint:
        cairo_move_to(cr, e.points[0].x, e.points[0].y);
        current = e.points[0];
        break;
      case ElementType::AddLineToPoint:
        cairo_line_to(cr, e.points[0].x, e.points[0].y);
        current = e.points[0];
        break;
      case ElementType::AddQuadCurveToPoint: {
        // Cairo has only cubics, so a quadratic is raised to one whose controls lie two thirds of
        // the way from each end to its control point; this needs the tracked current point.
        CGPoint c1 = lerp(current, e.points[0], 2.0 / 3), c2 = lerp(e.points[1], e.points[0], 2.0 / 3);
        cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, e.points[1].x, e.points[1].y);
        current = e.points[1];
        break;
      }
      case ElementType::AddCurveToPoint:
        cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
        current = e.points[2];
        break;
      case ElementType::CloseSubpath: {
        cairo_close_path(cr);
        double x, y;
        // After a close, Cairo's current point is the subpath's start. Reading it back keeps
        // `current` right for a quadratic that follows.
        cairo_get_current_point(cr, &x, &y);
        current = {x, y};
        break;
      }
    }
  }
}
