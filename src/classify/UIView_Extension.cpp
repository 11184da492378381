// Frame and transform accessors on every view (declared with UIView). Each setter changes only
// its own component and keeps the rest of the frame, centre or transform.
#include "uikit/UIView.h"

CGFloat UIView::x() const { return frame().origin.x; }
CGFloat UIView::y() const { return frame().origin.y; }
CGFloat UIView::width() const { return frame().size.width; }
CGFloat UIView::height() const { return frame().size.height; }
CGSize UIView::size() const { return frame().size; }
CGFloat UIView::centerX() const { return center().x; }
CGFloat UIView::centerY() const { return center().y; }
CGFloat UIView::ttx() const { return transform().tx; }
CGFloat UIView::tty() const { return transform().ty; }

void UIView::setX(CGFloat x) {
  CGRect f = frame();
  f.origin.x = x;
  setFrame(f);
}

void UIView::setY(CGFloat y) {
  CGRect f = frame();
  f.origin.y = y;
  setFrame(f);
}

void UIView::setWidth(CGFloat w) {
  CGRect f = frame();
  f.size.width = w;
  setFrame(f);
}

void UIView::setHeight(CGFloat h) {
  CGRect f = frame();
  f.size.height = h;
  setFrame(f);
}

void UIView::setSize(CGSize s) {
  CGRect f = frame();
  f.size = s;
  setFrame(f);
}

void UIView::setCenterX(CGFloat cx) { setCenter({cx, center().y}); }
void UIView::setCenterY(CGFloat cy) { setCenter({center().x, cy}); }

void UIView::setTtx(CGFloat tx) {
  CGAffineTransform t = transform();
  t.tx = tx;
  setTransform(t);
}

void UIView::setTty(CGFloat ty) {
  CGAffineTransform t = transform();
  t.ty = ty;
  setTransform(t);
}
