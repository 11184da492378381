#pragma once
// The background of the player's popup menus: a filled rectangle with a pointer (a triangle
// `triangleHeight` high and twice as wide) centred on its top edge, or under its bottom edge
// when upside down.
#include <memory>

#include "uikit/UIView.h"

class UIColor;

class DWPlayerMenuView : public UIView {
 public:
  using UIView::UIView;
  OBJECT_CLASS(DWPlayerMenuView)

  // initWithFrame:FillColor: (pointer 10 high), initWithFrame:andTriangelHeight:FillColor:,
  // initWithFrame:andTriangelHeight:upsideDown:FillColor:
  static std::shared_ptr<DWPlayerMenuView> initWithFrame(CGRect frame, std::shared_ptr<UIColor> fillColor);
  static std::shared_ptr<DWPlayerMenuView> initWithFrame(CGRect frame, long triangleHeight,
                                                         std::shared_ptr<UIColor> fillColor);
  static std::shared_ptr<DWPlayerMenuView> initWithFrame(CGRect frame, long triangleHeight, bool upsideDown,
                                                         std::shared_ptr<UIColor> fillColor);

  std::shared_ptr<UIColor> fillColor;
  long triangleHeight = 10;
  bool upsideDown = false;

  void drawRect(CGRect rect) override;
  void drawRectOrientationPortrait(CGRect rect);
  void drawRectOrientationUpsideDown(CGRect rect);
};
