/*
 * Registers two video screens by name so a caller can build one from an argument value: a player
 * given an optional video id and a title, and a list given a textbook unit id.
 */
#include "video/KpVideoScreens.h"

#include "Lib/VideoPlayer/DWCustomPlayerViewController.h"
#include "support/KpScreenSlots.h"
#include "video/KpZVideoViewController.h"

void KpVideoScreens::registerAll() {
  KpZVideoViewController::registerNib();
  KpScreenSlots::set("DWCustomPlayerViewController", [](const Value& args) {
    auto player = DWCustomPlayerViewController::create();
    // The id is set only when args carry a non-null "videoId"; the title is assigned either way.
    if (const Value& id = valueFor(args, "videoId"); !id.is_null()) player->setVideoId(stringValue(id));
    player->videoTitle = stringValue(valueFor(args, "videoTitle"));
    return player;
  });
  KpScreenSlots::set("KpZVideoViewController", [](const Value& args) {
    auto list = KpZVideoViewController::init();
    list->textBookUnitId = stringValue(valueFor(args, "textBookUnitId"));
    return list;
  });
}
