#pragma once
// A section's header or footer that the table can hand out again, as it does cells: when its
// section scrolls off screen it leaves the table and, when it has a reuse identifier, waits in
// the table's queue for dequeueReusableHeaderFooterViewWithIdentifier. The table's own headers
// for a section title are of this class; its text label fills the view.
#include <memory>
#include <string>

#include "uikit/UIView.h"

class UILabel;

class UITableViewHeaderFooterView : public UIView {
 public:
  UITableViewHeaderFooterView();
  // initWithReuseIdentifier:
  explicit UITableViewHeaderFooterView(std::string reuseIdentifier);
  OBJECT_CLASS(UITableViewHeaderFooterView)

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
  // Called when the table hands the view out again; subclasses reset state here.
  virtual void prepareForReuse() {}

  std::shared_ptr<UILabel> textLabel();
  void layoutSubviews() override;

 private:
  std::string reuseIdentifier_;
  std::shared_ptr<UILabel> textLabel_;
};
