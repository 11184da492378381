#pragma once
// The page sound of every paging carousel: after each swipe that settles with deceleration a new
// "ui_page" player is made and played, and kept for that carousel until its next settle.
class KpPageSound {
 public:
  // Installs the carousels' settle handler; calling it again changes nothing.
  static void install();
};
