#include "app/Kp_SliderCell.h"

void Kp_SliderCell::setFrame(CGRect frame) {
  // Keeps the given width and height but replaces x.
  frame.origin.x = kIndent;
  UITableViewCell::setFrame(frame);
}
