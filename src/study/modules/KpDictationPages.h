#pragma once
// Registers the passage (4), writing (6) and dictation (8) pages with the task-item player, and
// the passage page as the "KpYuPianController" screen (args {"data": the passage object}) that
// test training pushes to redo a passage.
class KpDictationPages {
 public:
  static void registerAll();
};
