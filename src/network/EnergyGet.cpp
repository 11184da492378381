#include "EnergyGet.h"

#include "KpNetwork.h"
#include "foundation/Log.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSUserDefaults.h"
#include "network/KpReply.h"

EnergyGet& EnergyGet::sharedInstance() {
  static EnergyGet* instance = new EnergyGet();
  return *instance;
}

void EnergyGet::getEnergy() {
  const Value sentRecord = NSUserDefaults::standardUserDefaults().objectForKey("KpuserInfo");
  const bool hadRecord = sentRecord.is_object();
  const Value sentUserId = valueFor(sentRecord, "UserId");

  // Only the newest count of the same session lands; the record's own user is checked too, as the
  // record may be replaced without a log-in (a restore of user defaults).
  auto ticket = requests_.start("energy");
  KpNetwork::GETWeekWithURL("/User/GetPowerQuantity", ticket.guard([hadRecord, sentUserId](const Value& reply) {
    NSLog("intValu dic==============" + describe(reply));
    if (!KpReply::succeeded(reply, KpReply::Reading::IsOne)) {
      NSLog("intValue===================1");
      return;
    }
    auto& defaults = NSUserDefaults::standardUserDefaults();
    Value record = defaults.objectForKey("KpuserInfo");
    const Value& data = valueFor(reply, "data");
    if (!hadRecord || !record.is_object() || valueFor(record, "UserId") != sentUserId) {
      NSLog("energy reply dropped: the user has changed since the request");
      return;
    }
    if (!data.is_number()) {
      NSLog("energy reply dropped: no count in it");
      return;
    }
    record["PowerCount"] = data;
    defaults.setObject(record, "KpuserInfo");
    defaults.synchronize();
    NSNotificationCenter::defaultCenter().postNotificationName("EnergyChanged");
  }));
}
