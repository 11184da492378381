#pragma once
// A run delegate: it tells the text layout how large one placeholder character is (ascent above
// the baseline, descent below it, width), by asking callbacks about a reference value that the
// delegate owns. The dealloc callback runs once, when the delegate goes, and may release what the
// reference holds. The text service here does not lay out by it; drawing may ignore it.
#include <memory>

#include "foundation/Value.h"
#include "quartz/CGGeometry.h"

inline constexpr int kCTRunDelegateVersion1 = 1;

struct CTRunDelegateCallbacks {
  int version = kCTRunDelegateVersion1;
  void (*dealloc)(Value& refCon) = nullptr;
  CGFloat (*getAscent)(const Value& refCon) = nullptr;
  CGFloat (*getDescent)(const Value& refCon) = nullptr;
  CGFloat (*getWidth)(const Value& refCon) = nullptr;
};

class CTRunDelegate {
 public:
  // Null for callbacks of an unknown version.
  static std::shared_ptr<CTRunDelegate> CTRunDelegateCreate(const CTRunDelegateCallbacks& callbacks, Value refCon);

  CTRunDelegate(const CTRunDelegateCallbacks& callbacks, Value refCon)
      : callbacks_(callbacks), refCon_(std::move(refCon)) {}
  ~CTRunDelegate();
  CTRunDelegate(const CTRunDelegate&) = delete;
  CTRunDelegate& operator=(const CTRunDelegate&) = delete;

  // What the callbacks answer; 0 where a callback is missing.
  CGFloat ascent() const { return callbacks_.getAscent ? callbacks_.getAscent(refCon_) : 0; }
  CGFloat descent() const { return callbacks_.getDescent ? callbacks_.getDescent(refCon_) : 0; }
  CGFloat width() const { return callbacks_.getWidth ? callbacks_.getWidth(refCon_) : 0; }
  const Value& refCon() const { return refCon_; }

 private:
  CTRunDelegateCallbacks callbacks_;
  Value refCon_;
};
