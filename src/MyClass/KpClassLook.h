#pragma once
// The shared look of the class screens' cards, buttons and titles, so that the nibs of the
// class pages read alike.
#include <memory>
#include <string>

#include "quartz/CGGeometry.h"

class UIButton;
class UILabel;
class UIView;

class KpClassLook {
 public:
  // Lays the card picture over the cell's whole bounds; returns the view to add the content to.
  static std::shared_ptr<UIView> card(const std::shared_ptr<UIView>& cell, const std::string& picture = "classCard");
  // A centred, bold, dark title.
  static std::shared_ptr<UILabel> title(CGRect frame);
  static std::shared_ptr<UILabel> label(CGRect frame, double size = 13);
  // A pill button with a white title.
  static std::shared_ptr<UIButton> button(const std::string& title, CGRect frame);
};
