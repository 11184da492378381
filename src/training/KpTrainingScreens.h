#pragma once
// Makes the training screens reachable by class name for the screens of other subsystems
// ("KpZTrainingViewController", "KpZTrainResultViewController", "KpZMyWrongViewController",
// "KpZKnowlegeVideoViewController"), with arguments named like their opening properties, and
// registers their nibs. Called once at start-up; calling it again changes nothing.
class KpTrainingScreens {
 public:
  static void registerAll();
};
