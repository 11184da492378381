#pragma once
// Cell registration by class name. Nothing in the app calls it.
#include <string>

#include "uikit/UIStoryboard.h"
#include "uikit/UITableView.h"

class UITableView_Regist {
 public:
  // Registers the nib named like the cell class for the reuse identifier equal to that name.
  static void wm_registNibCell(UITableView& table, const std::string& cellClassName) {
    table.registerNib(UINib::nibWithName(cellClassName), cellClassName);
  }
};
