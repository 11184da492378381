#pragma once
// Puts the exercise pages into the task-item player's registry, one factory per module code, each
// building its page the way the player expects it (record set, entry tag where the page takes
// one), and registers the pages' nibs and the screen slots the exercise pages answer for. Called
// once at start-up beside the other screen families; calling it again changes nothing.
class KpExercisePages {
 public:
  static void registerAll();
};
