#pragma once
// The page the task-item player shows for a module code whose page is not registered: the
// item's name, centred on a clear background.
#include <memory>
#include <string>

#include "foundation/ObjectClass.h"
#include "uikit/UIViewController.h"

class UILabel;

class KpTaskItemFallbackPage : public UIViewController {
 public:
  OBJECT_CLASS(KpTaskItemFallbackPage)
  explicit KpTaskItemFallbackPage(std::string name) : name_(std::move(name)) {}
  void viewDidLoad() override;
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};
