#pragma once
// Where a paging carousel gets its pages: how many, how big, and the view of a page (which may
// be a reused one from dequeueReusableCell).
#include <memory>

#include "quartz/CGGeometry.h"

class PagedFlowView;
class UIView;

class PagedFlowViewDataSource {
 public:
  virtual ~PagedFlowViewDataSource() = default;
  virtual long numberOfPagesInFlowView(const std::shared_ptr<PagedFlowView>& flowView) = 0;
  virtual CGSize sizeForPageInFlowView(const std::shared_ptr<PagedFlowView>& flowView) = 0;
  virtual std::shared_ptr<UIView> flowView_cellForPageAtIndex(const std::shared_ptr<PagedFlowView>& flowView, long index) = 0;
};
