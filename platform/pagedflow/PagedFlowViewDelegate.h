#pragma once
// What a paging carousel tells its delegate: the page it settled on, only when that changed.
#include <memory>

class PagedFlowView;

class PagedFlowViewDelegate {
 public:
  virtual ~PagedFlowViewDelegate() = default;
  virtual void flowView_didScrollToPage(const std::shared_ptr<PagedFlowView>& flowView, long pageNumber) {
    (void)flowView, (void)pageNumber;
  }
};
