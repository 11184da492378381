#pragma once
// A row of dots, one per page, the current one highlighted. A tap left or right of the current dot
// moves one page and sends ValueChanged.
#include "uikit/UIControl.h"

class UIColor;

class UIPageControl : public UIControl {
 public:
  using UIControl::UIControl;
  OBJECT_CLASS(UIPageControl)
  void drawRect(CGRect rect) override;

  int numberOfPages() const { return pages_; }
  void setNumberOfPages(int n);
  int currentPage() const { return current_; }
  // Clamped to 0...numberOfPages - 1.
  void setCurrentPage(int p);
  bool hidesForSinglePage = false;
  std::shared_ptr<UIColor> pageIndicatorTintColor;
  std::shared_ptr<UIColor> currentPageIndicatorTintColor;
  CGSize sizeForNumberOfPages(int n) const;
  std::string visibleText() const override;

 protected:
  void endTrackingWithTouch(UITouch& touch) override;

 private:
  int pages_ = 0;
  int current_ = 0;
};
