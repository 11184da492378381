/*
 * One process-wide StandIn holds the services switch, the permission status, the user's answer,
 * the location with its delay, and the count of updating managers. Each manager counts itself in
 * that count while it updates. A permission request sets the status and tells the delegate on a
 * later main-queue turn. scheduleUpdate posts one delivery tagged with a generation, so a stop or
 * a newer schedule makes it do nothing.
 */
#include "location/CLLocationManager.h"


#include "foundation/NSRunLoop.h"

namespace {

struct StandIn {
  bool enabled = true;
  CLAuthorizationStatus status = CLAuthorizationStatus::NotDetermined;
  CLAuthorizationStatus answer = CLAuthorizationStatus::AuthorizedAlways;
  std::optional<CLLocation> location;
  double delay = 0;
  int updating = 0;
};

StandIn& standIn() {
  static StandIn s;
  return s;
}

bool authorized(CLAuthorizationStatus s) {
  return s == CLAuthorizationStatus::AuthorizedAlways || s == CLAuthorizationStatus::AuthorizedWhenInUse;
}

}  // namespace

CLLocationManager::~CLLocationManager() {
  // Keeps the shared count right when a manager is destroyed while it is still updating.
  if (updating_) --standIn().updating;
}

bool CLLocationManager::locationServicesEnabled() { return standIn().enabled; }
CLAuthorizationStatus CLLocationManager::authorizationStatus() { return standIn().status; }
void CLLocationManager::setLocationServicesEnabled(bool enabled) { standIn().enabled = enabled; }
void CLLocationManager::setAuthorizationStatus(CLAuthorizationStatus status) { standIn().status = status; }
void CLLocationManager::setPermissionAnswer(CLAuthorizationStatus answer) { standIn().answer = answer; }

void CLLocationManager::setLocation(std::optional<CLLocation> location, double delay) {
  standIn().location = location;
  standIn().delay = delay < 0 ? 0 : delay;
}

void CLLocationManager::resetStandIn() {
  // The count survives the reset because living managers still hold updating_ and will decrement
  // it later.
  const int updating = standIn().updating;
  standIn() = StandIn{};
  standIn().updating = updating;
}

int CLLocationManager::updatingManagers() { return standIn().updating; }

void CLLocationManager::startUpdatingLocation() {
  // A repeated start is counted only once, but each start schedules a fresh delivery.
  if (!updating_) ++standIn().updating;
  updating_ = true;
  scheduleUpdate();
}

void CLLocationManager::stopUpdatingLocation() {
  if (updating_) --standIn().updating;
  updating_ = false;
  // Bumping the generation makes any delivery already posted return without effect.
  ++generation_;
}

void CLLocationManager::requestAlwaysAuthorization() { ask(CLAuthorizationStatus::AuthorizedAlways); }
void CLLocationManager::requestWhenInUseAuthorization() { ask(CLAuthorizationStatus::AuthorizedWhenInUse); }

void CLLocationManager::ask(CLAuthorizationStatus wanted) {
  auto& s = standIn();
  // Only a NotDetermined status can change. Once it is answered, further requests do nothing and
  // no callback comes.
  if (s.status != CLAuthorizationStatus::NotDetermined) return;
  // An authorising answer grants the kind that was asked for: an answer of AuthorizedAlways with
  // requestWhenInUse gives AuthorizedWhenInUse. Denied or Restricted stands as given.
  s.status = authorized(s.answer) ? wanted : s.answer;
  std::weak_ptr<CLLocationManager> weak = weak_from_this();
  const CLAuthorizationStatus now = s.status;
  dispatch_async_main([weak, now] {
    auto self = weak.lock();
    if (!self) return;
    if (auto d = self->delegate.lock()) d->locationManager_didChangeAuthorizationStatus(*self, now);
  });
  // A manager that was already updating gets its fix now that permission may have been granted.
  if (updating_) scheduleUpdate();
}

// One update per start (and per permission change while updating): the manager delivers the
// stand-in's location when it is authorised and services are on.
void CLLocationManager::scheduleUpdate() {
  auto& s = standIn();
  if (!s.enabled || !authorized(s.status) || !s.location) return;
  const unsigned generation = ++generation_;
  const CLLocation location = *s.location;
  std::weak_ptr<CLLocationManager> weak = weak_from_this();
  auto deliver = [weak, generation, location] {
    auto self = weak.lock();
    if (!self || !self->updating_ || self->generation_ != generation) return;
    // On the first delivery there is no earlier fix, so the old location passed equals the new
    // one.
    const CLLocation old = self->last_.value_or(location);
    self->last_ = location;
    if (auto d = self->delegate.lock()) d->locationManager_didUpdateToLocation(*self, location, old);
  };
  if (s.delay > 0) {
    dispatch_after(s.delay, deliver);
  } else {
    dispatch_async_main(deliver);
  }
}
