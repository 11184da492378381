#pragma once
// A vertical list of sections and rows on a scroll view. Only the rows inside the bounds have
// cells: when a row scrolls out its cell leaves the table and, when it has a reuse identifier,
// waits in the reuse pool, where dequeueReusableCellWithIdentifier hands it out again as it
// was (subviews kept). Section headers and footers go the same way: the delegate is asked for
// the views of the sections on screen only, and a UITableViewHeaderFooterView that scrolls out
// waits for dequeueReusableHeaderFooterViewWithIdentifier. Row counts and heights (rows,
// headers, footers) are asked for on reloadData (and on the first layout) and kept until the
// next one; an update or a reload of rows asks again for the sections or rows it touches. With
// an estimatedRowHeight, a row's height is asked for only when the row comes on screen or its
// rect is asked for, and the rows not yet asked count at the estimate until then. Row
// updates are checked against the data source and a mismatch is logged and answered with a
// full reload instead of a crash or a corrupt table.
// Editing: swipe-to-delete (a left swipe on an editable row shows the confirmation button with
// the delegate's title), delete controls and reorder handles in editing mode, and a drag on a
// handle moves the row and then tells the data source.
// Screens include this header alone; the code is split by concern into the UITableView*.cpp
// files (loading and the views on screen, editing, updates).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/Passkey.h"
#include "uikit/NSIndexPath.h"
#include "uikit/UICellReuseQueue.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UITableViewDataSource.h"
#include "uikit/UITableViewDelegate.h"
#include "uikit/UITableViewHeaderFooterView.h"

class UINib;
class UIColor;
class UISwipeGestureRecognizer;

enum class UITableViewStyle { Plain = 0, Grouped = 1 };
enum class UITableViewCellSeparatorStyle { None = 0, SingleLine = 1, SingleLineEtched = 2 };
enum class UITableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic = 100 };
enum class UITableViewScrollPosition { None, Top, Middle, Bottom };

class UITableView : public UIScrollView {
 public:
  UITableView();
  // initWithFrame:style:
  explicit UITableView(CGRect frame, UITableViewStyle style = UITableViewStyle::Plain);
  ~UITableView() override;
  OBJECT_CLASS(UITableView)
  UITableViewStyle style() const { return style_; }

  std::shared_ptr<UITableViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(const std::shared_ptr<UITableViewDataSource>& ds);
  std::shared_ptr<UITableViewDelegate> delegate() const { return tableDelegate_.lock(); }
  void setDelegate(const std::shared_ptr<UITableViewDelegate>& d);

  double rowHeight = 44;
  // Used when the delegate gives no height: plain tables show a header only with a title or
  // view (22 points); grouped tables leave this much between sections.
  double sectionHeaderHeight = UITableViewAutomaticDimension;
  double sectionFooterHeight = UITableViewAutomaticDimension;
  // Above 0: the height rows count at until theirs is asked for (see above).
  double estimatedRowHeight = 0;
  UITableViewCellSeparatorStyle separatorStyle = UITableViewCellSeparatorStyle::SingleLine;
  std::shared_ptr<UIColor> separatorColor;
  UIEdgeInsets separatorInset{0, 15, 0, 0};
  bool allowsSelection = true;
  bool allowsSelectionDuringEditing = false;
  bool allowsMultipleSelection = false;

  // Behind the rows, filling the bounds.
  std::shared_ptr<UIView> backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<UIView> v);
  // Above the first section and below the last; as wide as the table, their own height.
  std::shared_ptr<UIView> tableHeaderView() const { return tableHeaderView_; }
  void setTableHeaderView(std::shared_ptr<UIView> v);
  std::shared_ptr<UIView> tableFooterView() const { return tableFooterView_; }
  void setTableFooterView(std::shared_ptr<UIView> v);

  // ---- Data.
  void reloadData();
  // Sections placed by the tables' re-stacking since the process started (what measuring
  // costs, for tests).
  static unsigned long long sectionsStacked();
  // Asks the data source again for the cells (and heights) of these rows.
  void reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation animation);
  void reloadSections(const std::vector<long>& sections, UITableViewRowAnimation animation);
  // Updates between begin and end are checked and applied together at the end.
  void beginUpdates();
  void endUpdates();
  // Deletes/inserts rows: the data source must already count the new number of rows.
  void deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation animation);
  void insertRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation animation);
  // Moves a row in the table (the data source is not told).
  void moveRowAtIndexPath(const NSIndexPath& from, const NSIndexPath& to);
  // The message of the last rejected update ("" when the last one was applied).
  const std::string& lastUpdateError() const { return lastUpdateError_; }

  long numberOfSections();
  long numberOfRowsInSection(long section);
  CGRect rectForRowAtIndexPath(const NSIndexPath& indexPath);
  CGRect rectForHeaderInSection(long section);
  CGRect rectForFooterInSection(long section);
  std::optional<NSIndexPath> indexPathForRowAtPoint(CGPoint p);
  std::optional<NSIndexPath> indexPathForCell(const std::shared_ptr<UITableViewCell>& cell) const;
  std::vector<NSIndexPath> indexPathsForVisibleRows();
  std::vector<std::shared_ptr<UITableViewCell>> visibleCells();
  // The cell of a row on screen; null when the row is not visible.
  std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(const NSIndexPath& indexPath);
  // The header of a section on screen; null for a section off screen or without a header.
  std::shared_ptr<UIView> headerViewForSection(long section);
  std::shared_ptr<UIView> footerViewForSection(long section);
  void scrollToRowAtIndexPath(const NSIndexPath& indexPath, UITableViewScrollPosition position, bool animated);

  // ---- Selection (these calls do not tell the delegate; a tap does).
  void selectRowAtIndexPath(const NSIndexPath& indexPath, bool animated, UITableViewScrollPosition position);
  void deselectRowAtIndexPath(const NSIndexPath& indexPath, bool animated);
  std::optional<NSIndexPath> indexPathForSelectedRow() const;
  std::vector<NSIndexPath> indexPathsForSelectedRows() const;

  // ---- Editing.
  bool isEditing() const { return editing_; }
  void setEditing(bool editing) { setEditing(editing, false); }
  virtual void setEditing(bool editing, bool animated);

  // ---- Cells, headers and footers by identifier.
  using CellFactory = UICellReuseQueue<UITableViewCell>::Factory;
  void registerNib(const std::shared_ptr<UINib>& nib, const std::string& identifier);
  void registerClass(CellFactory factory, const std::string& identifier);
  template <class Cell>
  void registerClass(const std::string& identifier) {
    registerClass([identifier] { return std::make_shared<Cell>(UITableViewCellStyle::Default, identifier); }, identifier);
  }
  // A waiting cell with that identifier, else a new one from the registered nib or class, else
  // null.
  std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
  // The same, but a missing registration is logged (the result is then null).
  std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier, const NSIndexPath& indexPath);
  using HeaderFooterFactory = UICellReuseQueue<UITableViewHeaderFooterView>::Factory;
  // registerClass:forHeaderFooterViewReuseIdentifier:
  void registerClassForHeaderFooterView(HeaderFooterFactory factory, const std::string& identifier);
  // A waiting header or footer view with that identifier, else a new one from the registered
  // class, else null.
  std::shared_ptr<UITableViewHeaderFooterView> dequeueReusableHeaderFooterViewWithIdentifier(const std::string& identifier);

  void layoutSubviews() override;
  void didMoveToSuperview() override;
  void didMoveToWindow() override;
  void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
  void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
  void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
  void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

  // ---- Called by the table's cells (and the controls they make) alone.
  void cellEditControlTapped(Passkey<UITableViewCell>, const std::shared_ptr<UITableViewCell>& cell);
  void cellDeleteConfirmed(Passkey<UITableViewCell>, const std::shared_ptr<UITableViewCell>& cell);
  void reorderTouch(Passkey<UITableViewCell>, const std::shared_ptr<UITableViewCell>& cell, UITouchPhase phase,
                    CGPoint windowPoint);

 protected:
  void contentOffsetDidChange() override;
  bool touchShouldBeginScrolling(const std::shared_ptr<UIView>& view) override;

 private:
  struct Section {
    long rows = 0;
    double header = 0;
    double footer = 0;
    std::vector<double> heights;
    std::vector<double> tops;  // rows + 1 entries, from the section's first row
    double top = 0;            // the section's header
    // Rows still at the estimated height; empty when none is.
    std::vector<bool> estimated;
  };
  enum class Edge { Header, Footer };
  // The header or footer views of the sections on screen (null: the section has none).
  using SectionViews = std::map<long, std::shared_ptr<UIView>>;
  // new row -> old row (nullopt: inserted), per section.
  using RowMap = std::vector<std::vector<std::optional<NSIndexPath>>>;

  bool validIndexPath(const NSIndexPath& ip) const;

  // ---- Loading, and the cells and section views on screen (UITableViewLoading.cpp).
  void ensureLoaded();
  void loadSection(long s, Section& sec, bool rowsOnly = false);
  void computeGeometry();
  // The tops of the sections from `from` on, the table footer and the content size, from the
  // rows' tops.
  void restack(std::size_t from);
  // Asks the delegate for the height of a row still at the estimate; true when the height
  // changed (the geometry follows).
  bool measureRow(const NSIndexPath& ip);
  // The same, moving only the rows after it in its own section: the caller restacks the
  // sections after it.
  bool measureRowInSection(const NSIndexPath& ip);
  // The rows between top and bottom, in the sections [first, last) of that stretch.
  std::set<NSIndexPath> rowsBetween(double top, double bottom, long first, long last) const;
  // The sections from the one holding y = top to the last that starts above bottom: [first, last).
  std::pair<long, long> sectionsBetween(double top, double bottom) const;
  void layoutCells();
  void installCell(const NSIndexPath& ip);
  void enqueue(const std::shared_ptr<UITableViewCell>& cell);
  // The view the delegate gives for the section's header or footer, else one for its title.
  std::shared_ptr<UIView> makeSectionView(long s, Edge edge);
  std::shared_ptr<UIView> delegateSectionView(long s, Edge edge);
  std::string sectionTitle(long s, Edge edge);
  // The height of a header or footer the delegate leaves to the table.
  double automaticSectionHeight(long s, Edge edge);
  void layoutSectionViews(Edge edge, long first, long last, double top, double bottom);
  void recycleSectionView(const std::shared_ptr<UIView>& view);
  void recycleSectionViews(long section);

  // ---- Editing, swipe-to-delete and reordering (UITableViewEditing.cpp).
  void ensureRecognizers();
  void configureEditing(const std::shared_ptr<UITableViewCell>& cell, const NSIndexPath& ip);
  // The swipe-to-delete recogniser's questions.
  bool canSwipeToDeleteAtPoint(CGPoint p);
  void swipeToDeleteAtPoint(CGPoint p);
  void hideDeleteConfirmations();
  bool anyDeleteConfirmation() const;

  // ---- Row updates (UITableViewUpdates.cpp).
  void applyUpdates(const std::vector<NSIndexPath>& deletes, const std::vector<NSIndexPath>& inserts);
  // The sections in `requery` ask the data source for their rows' heights again; the others
  // keep theirs, following the rows.
  void remap(const RowMap& map, const std::set<long>& requery);

  UITableViewStyle style_ = UITableViewStyle::Plain;
  std::weak_ptr<UITableViewDataSource> dataSource_;
  std::weak_ptr<UITableViewDelegate> tableDelegate_;
  std::shared_ptr<UIView> backgroundView_;
  std::shared_ptr<UIView> tableHeaderView_;
  std::shared_ptr<UIView> tableFooterView_;
  std::vector<Section> sections_;
  bool needsReload_ = true;
  bool loading_ = false;
  bool layingOut_ = false;
  std::map<NSIndexPath, std::shared_ptr<UITableViewCell>> visible_;
  UICellReuseQueue<UITableViewCell> cells_;
  SectionViews headers_;
  SectionViews footers_;
  UICellReuseQueue<UITableViewHeaderFooterView> headerFooters_;
  std::set<NSIndexPath> selected_;
  bool editing_ = false;
  int updateDepth_ = 0;
  std::vector<NSIndexPath> pendingDeletes_;
  std::vector<NSIndexPath> pendingInserts_;
  std::string lastUpdateError_;
  std::shared_ptr<UISwipeGestureRecognizer> swipe_;
  // A touch on a row: the row pressed, and whether the touch only dismissed a confirmation.
  std::optional<NSIndexPath> pressed_;
  CGPoint pressPoint_{};
  bool pressDismissed_ = false;
  struct Reorder {
    bool active = false;
    NSIndexPath from;
    std::shared_ptr<UITableViewCell> cell;
    double startY = 0;
    double cellY = 0;
  } reorder_;
};
