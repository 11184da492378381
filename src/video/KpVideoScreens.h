#pragma once
// Makes the video screens reachable by class name: "DWCustomPlayerViewController" (args
// `videoId`, `videoTitle`; a missing or null `videoId` leaves the id unset) and
// "KpZVideoViewController" (`textBookUnitId`). The slots only build the screens: each opener
// pushes them its own way. Called once at start-up; calling it again changes nothing.
class KpVideoScreens {
 public:
  static void registerAll();
};
