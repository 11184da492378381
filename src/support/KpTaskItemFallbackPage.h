#pragma once
// The page the task-item player shows for a module code whose page is not registered: the
// item's name, centred on a clear background.
#include <memory>
#include <string>

#include "uikit/UIViewController.h"

class UILabel;

class KpTaskItemFallbackPage : public UIViewController {
 public:
  explicit KpTaskItemFallbackPage(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return "KpTaskItemFallbackPage"; }
  void viewDidLoad() override;
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};
