#pragma once
// Time source of the run loop: real in the app, virtual in tests (moved only by advance()).
#include <atomic>
#include <memory>

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since 1970.
  virtual double now() const = 0;
  virtual bool isVirtual() const { return false; }
};

class RealClock : public Clock {
 public:
  double now() const override;
};

class VirtualClock : public Clock {
 public:
  explicit VirtualClock(double start = 1.7e9) : t_(start) {}
  double now() const override { return t_.load(); }
  bool isVirtual() const override { return true; }
  void set(double t) { t_.store(t); }

 private:
  std::atomic<double> t_;
};
