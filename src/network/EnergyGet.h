#pragma once
// Refreshes the energy count: GET "/User/GetPowerQuantity" and, on a successful reply, writes the
// count into the stored user record as "PowerCount" and posts "EnergyChanged". A reply is applied
// only to the user record of the same user that was stored when the request left, and only when
// its data is a number; a reply after log-out or for another user changes nothing, nor does one
// that a newer request has overtaken.
#include "network/KpRequestOwner.h"

class EnergyGet {
 public:
  static EnergyGet& sharedInstance();
  void getEnergy();

 private:
  EnergyGet() = default;
  KpRequestOwner requests_;
};
