#pragma once
// Items placed by a layout on a scroll view. Only the items whose layout frames meet the bounds
// have cells; cells that scroll out wait in the reuse pool by identifier and come back as they
// were. Item counts are asked for on reloadData (and the first layout) and kept until the next;
// after a reload each item still shown gets back its own cell, and an offset left past the end of
// the content returns to where the layout lets it rest.
// A tap on an item selects it and tells the delegate; selectItemAtIndexPath does not.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "uikit/NSIndexPath.h"
#include "uikit/UICellReuseQueue.h"
#include "uikit/UICollectionViewCell.h"
#include "uikit/UICollectionViewDataSource.h"
#include "uikit/UICollectionViewDelegate.h"
#include "uikit/UICollectionViewDelegateFlowLayout.h"
#include "uikit/UICollectionViewLayout.h"
#include "uikit/UIScrollView.h"

class UINib;

using UICollectionViewScrollPosition = unsigned;
inline constexpr UICollectionViewScrollPosition UICollectionViewScrollPositionNone = 0;
inline constexpr UICollectionViewScrollPosition UICollectionViewScrollPositionTop = 1 << 0;
inline constexpr UICollectionViewScrollPosition UICollectionViewScrollPositionCenteredVertically = 1 << 1;
inline constexpr UICollectionViewScrollPosition UICollectionViewScrollPositionBottom = 1 << 2;
inline constexpr UICollectionViewScrollPosition UICollectionViewScrollPositionLeft = 1 << 3;
inline constexpr UICollectionViewScrollPosition UICollectionViewScrollPositionCenteredHorizontally = 1 << 4;
inline constexpr UICollectionViewScrollPosition UICollectionViewScrollPositionRight = 1 << 5;

class UICollectionView : public UIScrollView {
 public:
  // initWithFrame:collectionViewLayout:
  UICollectionView(CGRect frame, std::shared_ptr<UICollectionViewLayout> layout);
  ~UICollectionView() override;
  OBJECT_CLASS(UICollectionView)

  std::shared_ptr<UICollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(const std::shared_ptr<UICollectionViewDataSource>& ds);
  std::shared_ptr<UICollectionViewDelegate> delegate() const { return cvDelegate_.lock(); }
  void setDelegate(const std::shared_ptr<UICollectionViewDelegate>& d);
  // The delegate as a flow-layout delegate, when it is one.
  std::shared_ptr<UICollectionViewDelegateFlowLayout> flowDelegate() const;

  const std::shared_ptr<UICollectionViewLayout>& collectionViewLayout() const { return layout_; }
  void setCollectionViewLayout(std::shared_ptr<UICollectionViewLayout> layout, bool animated = false);

  std::shared_ptr<UIView> backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<UIView> v);
  bool allowsSelection = true;
  bool allowsMultipleSelection = false;

  using CellFactory = UICellReuseQueue<UICollectionViewCell>::Factory;
  void registerNib(const std::shared_ptr<UINib>& nib, const std::string& identifier);
  void registerClass(CellFactory factory, const std::string& identifier);
  template <class Cell>
  void registerClass(const std::string& identifier) {
    registerClass([] { return std::make_shared<Cell>(); }, identifier);
  }
  // A waiting cell, else a new one from the registered nib or class; null (logged) when nothing
  // is registered under the identifier.
  std::shared_ptr<UICollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                               const NSIndexPath& indexPath);

  void reloadData();
  long numberOfSections();
  long numberOfItemsInSection(long section);
  std::vector<std::shared_ptr<UICollectionViewCell>> visibleCells();
  std::vector<NSIndexPath> indexPathsForVisibleItems();
  std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(const NSIndexPath& ip);
  std::optional<NSIndexPath> indexPathForCell(const std::shared_ptr<UICollectionViewCell>& cell) const;
  std::optional<NSIndexPath> indexPathForItemAtPoint(CGPoint p);
  std::shared_ptr<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const NSIndexPath& ip);
  void scrollToItemAtIndexPath(const NSIndexPath& ip, UICollectionViewScrollPosition position, bool animated);

  void selectItemAtIndexPath(const std::optional<NSIndexPath>& ip, bool animated, UICollectionViewScrollPosition position);
  void deselectItemAtIndexPath(const NSIndexPath& ip, bool animated);
  std::vector<NSIndexPath> indexPathsForSelectedItems() const { return {selected_.begin(), selected_.end()}; }

  void layoutSubviews() override;
  void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
  void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
  void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
  void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

 protected:
  // Tells the layout its collection view (create() calls it).
  void didCreate();
  void contentOffsetDidChange() override;
  CGPoint targetContentOffsetForDrag(CGPoint proposed, CGPoint velocity) override;

 private:
  void ensureLoaded();
  void prepareIfNeeded();
  void layoutItems();
  void enqueue(const std::shared_ptr<UICollectionViewCell>& cell);
  bool validIndexPath(const NSIndexPath& ip) const;

  std::shared_ptr<UICollectionViewLayout> layout_;
  std::weak_ptr<UICollectionViewDataSource> dataSource_;
  std::weak_ptr<UICollectionViewDelegate> cvDelegate_;
  std::shared_ptr<UIView> backgroundView_;
  std::vector<long> counts_;
  bool needsReload_ = true;
  bool loading_ = false;
  bool layingOut_ = false;
  CGSize preparedSize_{};
  std::map<NSIndexPath, std::shared_ptr<UICollectionViewCell>> visible_;
  // The cells that showed each item before a reload, until the items are shown again.
  std::map<NSIndexPath, std::weak_ptr<UICollectionViewCell>> reloaded_;
  UICellReuseQueue<UICollectionViewCell> cells_;
  std::set<NSIndexPath> selected_;
  std::optional<NSIndexPath> pressed_;
  CGPoint pressPoint_{};
};
