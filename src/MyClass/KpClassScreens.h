#pragma once
// The class pages' part of the app's start: the storyboard "MyClass" with its scenes
// "KpMyClassPage" (the second tab), "KpMemberPage" and "KpTaskPage", the class pages' nibs, and
// the task chooser in the screen slot "KpTaskChoose" (args "bookUnitId", "Type").
class KpClassScreens {
 public:
  static void registerAll();
};
