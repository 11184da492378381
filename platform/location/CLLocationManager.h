#pragma once
// The location manager stand-in. Whether location services are on, what the user answers when
// asked for permission, and where the device is are set by a test or a script; updates reach
// the delegate on the main queue, after a set delay on the run-loop clock.
#include <memory>
#include <optional>
#include <string>

#include "foundation/ObjectClass.h"
#include "location/CLLocation.h"

class CLLocationManager;

enum class CLAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, AuthorizedAlways = 3, AuthorizedWhenInUse = 4 };

inline constexpr double kCLLocationAccuracyBest = -1;
inline constexpr double kCLDistanceFilterNone = -1;

class CLLocationManagerDelegate {
 public:
  virtual ~CLLocationManagerDelegate() = default;
  virtual void locationManager_didUpdateToLocation(CLLocationManager& manager, const CLLocation& newLocation,
                                                   const CLLocation& oldLocation) {
    (void)manager, (void)newLocation, (void)oldLocation;
  }
  virtual void locationManager_didFailWithError(CLLocationManager& manager, const std::string& error) {
    (void)manager, (void)error;
  }
  virtual void locationManager_didChangeAuthorizationStatus(CLLocationManager& manager, CLAuthorizationStatus status) {
    (void)manager, (void)status;
  }
};

class CLLocationManager : public std::enable_shared_from_this<CLLocationManager> {
 public:
  OBJECT_CLASS(CLLocationManager)
  ~CLLocationManager();

  std::weak_ptr<CLLocationManagerDelegate> delegate;
  double desiredAccuracy = kCLLocationAccuracyBest;
  double distanceFilter = kCLDistanceFilterNone;

  void startUpdatingLocation();
  void stopUpdatingLocation();
  bool isUpdatingLocation() const { return updating_; }
  void requestAlwaysAuthorization();
  void requestWhenInUseAuthorization();

  static bool locationServicesEnabled();
  static CLAuthorizationStatus authorizationStatus();

  // ---- The stand-in's settings (tests, scripts, the desktop host).
  static void setLocationServicesEnabled(bool enabled);
  static void setAuthorizationStatus(CLAuthorizationStatus status);
  // What the user answers when asked (the status stays NotDetermined until asked).
  static void setPermissionAnswer(CLAuthorizationStatus answer);
  // Where the device is; nullopt: no fix ever comes. Updates arrive `delay` seconds after
  // updating starts (or permission is given).
  static void setLocation(std::optional<CLLocation> location, double delay = 0);
  // Back to: services on, not determined, the user allows, no location.
  static void resetStandIn();
  // Managers that are updating now.
  static int updatingManagers();

 private:
  void scheduleUpdate();
  void ask(CLAuthorizationStatus wanted);

  bool updating_ = false;
  unsigned generation_ = 0;
  std::optional<CLLocation> last_;
};
