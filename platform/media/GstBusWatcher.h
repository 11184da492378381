#pragma once
// One thread of our own that watches the buses of every GStreamer pipeline (a GLib main loop on
// a private context), so bus messages never wait for, or block, the app's main loop.
#include <thread>

typedef struct _GstBus GstBus;
typedef struct _GSource GSource;
typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GstMessage GstMessage;

class GstBusWatcher {
 public:
  // Initialises GStreamer once and starts the watching thread.
  static GstBusWatcher& shared();

  using Callback = int (*)(GstBus*, GstMessage*, void* data);
  using Destroy = void (*)(void* data);
  // Calls `callback` on the watching thread for each message of the bus; `destroy` frees `data`
  // once the watch is gone. Returns the watch, to pass to remove().
  GSource* watch(GstBus* bus, Callback callback, void* data, Destroy destroy);
  void remove(GSource* source);

 private:
  GstBusWatcher();
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::thread thread_;
};
