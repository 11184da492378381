#pragma once
// One row of a table: a content view (with the built-in text label, detail label and image view
// made on first use), an optional accessory, background views for the normal and selected
// looks, and the editing controls the table asks for (a delete control on the left, a reorder
// handle on the right, and the delete confirmation button that a left swipe or the delete
// control shows). A new cell is 320 x 44 until its table gives it a frame; the table sets the
// frame through setFrame, so a subclass's override of it is honoured.
#include <memory>
#include <string>

#include "uikit/UIView.h"

class UILabel;
class UIImageView;
class UIButton;
class UITableView;
class UITableViewCellContentView;
class UITableViewCellSeparator;

enum class UITableViewCellStyle { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class UITableViewCellSelectionStyle { None = 0, Blue = 1, Gray = 2, Default = 3 };
enum class UITableViewCellAccessoryType { None = 0, DisclosureIndicator = 1, DetailDisclosureButton = 2, Checkmark = 3, DetailButton = 4 };
enum class UITableViewCellEditingStyle { None = 0, Delete = 1, Insert = 2 };

class UITableViewCell : public UIView {
 public:
  UITableViewCell();
  UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier);
  // initWithStyle:reuseIdentifier:
  static std::shared_ptr<UITableViewCell> initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    return std::make_shared<UITableViewCell>(style, reuseIdentifier);
  }
  ~UITableViewCell() override;
  OBJECT_CLASS(UITableViewCell)

  UITableViewCellStyle style() const { return style_; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  // Nib-built cells and registered classes get their identifier this way.
  void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
  // Called when the table hands the cell out again; subclasses reset state here.
  virtual void prepareForReuse() {}

  std::shared_ptr<UIView> contentView();
  std::shared_ptr<UILabel> textLabel();
  // Null for the default style.
  std::shared_ptr<UILabel> detailTextLabel();
  std::shared_ptr<UIImageView> imageView();

  UITableViewCellAccessoryType accessoryType() const { return accessoryType_; }
  void setAccessoryType(UITableViewCellAccessoryType t);
  std::shared_ptr<UIView> accessoryView() const { return accessoryView_; }
  void setAccessoryView(std::shared_ptr<UIView> v);

  UITableViewCellSelectionStyle selectionStyle = UITableViewCellSelectionStyle::Blue;
  bool isSelected() const { return selected_; }
  void setSelected(bool selected) { setSelected(selected, false); }
  virtual void setSelected(bool selected, bool animated);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted, bool animated);
  std::shared_ptr<UIView> backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<UIView> v);
  // Shown over the background while the cell is selected or highlighted (selection style not
  // None); a grey view is made on first use when none was set.
  std::shared_ptr<UIView> selectedBackgroundView();
  void setSelectedBackgroundView(std::shared_ptr<UIView> v);

  // Editing (the table sets these from its data source and delegate).
  bool isEditing() const { return editing_; }
  virtual void setEditing(bool editing, bool animated);
  bool showsReorderControl = false;
  UITableViewCellEditingStyle editingStyle = UITableViewCellEditingStyle::None;
  bool shouldIndentWhileEditing = true;
  // The red confirmation button at the right edge; the content slides left to make room.
  void showDeleteConfirmation(const std::string& title);
  void hideDeleteConfirmation();
  bool isShowingDeleteConfirmation() const { return confirmButton_ != nullptr; }
  std::shared_ptr<UIButton> deleteConfirmationButton() const { return confirmButton_; }
  std::shared_ptr<UIView> reorderControl() const { return reorderControl_; }

  void layoutSubviews() override;

  // The table the cell is shown in (set by the table, which gives the cell its separator).
  std::shared_ptr<UITableView> tableView() const { return table_.lock(); }
  void setTableView(const std::shared_ptr<UITableView>& t);

  static constexpr double kEditControlWidth = 38;
  static constexpr double kReorderControlWidth = 38;

 protected:
  void boundsSizeChanged() override;
  // The separator stays in front of whatever else is added.
  void subviewsReordered() override;

 private:
  void placeSeparator();
  void updateEditingControls();
  void updateSelectionLook();
  std::shared_ptr<UITableViewCellContentView> content_;
  std::shared_ptr<UILabel> textLabel_;
  std::shared_ptr<UILabel> detailTextLabel_;
  std::shared_ptr<UIImageView> imageView_;
  std::shared_ptr<UIView> accessoryView_;
  std::shared_ptr<UIView> accessoryIndicator_;
  std::shared_ptr<UIView> backgroundView_;
  std::shared_ptr<UIView> selectedBackgroundView_;
  std::shared_ptr<UIButton> editControl_;
  std::shared_ptr<UIView> reorderControl_;
  std::shared_ptr<UIButton> confirmButton_;
  std::shared_ptr<UITableViewCellSeparator> separator_;
  std::weak_ptr<UITableView> table_;
  std::string reuseIdentifier_;
  UITableViewCellStyle style_ = UITableViewCellStyle::Default;
  UITableViewCellAccessoryType accessoryType_ = UITableViewCellAccessoryType::None;
  bool selected_ = false;
  bool highlighted_ = false;
  bool editing_ = false;
};
