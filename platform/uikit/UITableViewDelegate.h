/*
 * Answers the table's questions per row and per section, each with a default. The loading code
 * treats any negative height as no answer and falls back to the table's own value. The editing
 * code reads the editing style, the delete button's title and indenting for each row that the data
 * source lets edit.
 */
#pragma once
// What a table asks of and tells its delegate. Every method is optional; a height answered as
// UITableViewAutomaticDimension (the default) means "use the table's own value".
#include <memory>
#include <string>

#include "uikit/NSIndexPath.h"
#include "uikit/UIScrollViewDelegate.h"
#include "uikit/UITableViewCell.h"

class UITableView;

// Any negative answer works the same way, because the table checks for h >= 0: with rowHeight 44,
// a row answered -1 or -3 gets 44.
inline constexpr double UITableViewAutomaticDimension = -1;

class UITableViewDelegate : public virtual UIScrollViewDelegate {
 public:
  virtual double tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) {
    (void)tableView, (void)indexPath;
    return UITableViewAutomaticDimension;
  }
  virtual double tableView_heightForHeaderInSection(const std::shared_ptr<UITableView>& tableView, long section) {
    (void)tableView, (void)section;
    return UITableViewAutomaticDimension;
  }
  virtual double tableView_heightForFooterInSection(const std::shared_ptr<UITableView>& tableView, long section) {
    (void)tableView, (void)section;
    return UITableViewAutomaticDimension;
  }
  // May be asked more than once for a section. In a plain table with no title and no header
  // height, it is asked once to size the header, and that view is dropped. It is asked again when
  // the section comes on screen.
  virtual std::shared_ptr<UIView> tableView_viewForHeaderInSection(const std::shared_ptr<UITableView>& tableView, long section) {
    (void)tableView, (void)section;
    return nullptr;
  }
  virtual std::shared_ptr<UIView> tableView_viewForFooterInSection(const std::shared_ptr<UITableView>& tableView, long section) {
    (void)tableView, (void)section;
    return nullptr;
  }
  virtual void tableView_willDisplayCell(const std::shared_ptr<UITableView>& tableView,
                                         const std::shared_ptr<UITableViewCell>& cell, const NSIndexPath& indexPath) {
    (void)tableView, (void)cell, (void)indexPath;
  }
  virtual void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) {
    (void)tableView, (void)indexPath;
  }
  virtual void tableView_didDeselectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) {
    (void)tableView, (void)indexPath;
  }
  // Only Delete lets a left swipe show the confirmation; an Insert row's edit control commits an
  // insert at once.
  virtual UITableViewCellEditingStyle tableView_editingStyleForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                              const NSIndexPath& indexPath) {
    (void)tableView, (void)indexPath;
    return UITableViewCellEditingStyle::Delete;
  }
  virtual std::string tableView_titleForDeleteConfirmationButtonForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                                  const NSIndexPath& indexPath) {
    (void)tableView, (void)indexPath;
    return "Delete";
  }
  virtual bool tableView_shouldIndentWhileEditingRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                const NSIndexPath& indexPath) {
    (void)tableView, (void)indexPath;
    return true;
  }
};
