/*
 * Runs a GLib main loop on a private context in one detached thread; watch() attaches bus watches
 * there so callbacks run on that thread, and remove() detaches them.
 */
#include "GstBusWatcher.h"

#include <gst/gst.h>

GstBusWatcher& GstBusWatcher::shared() {
  // Lives for the whole process: pipelines may still post while statics are torn down.
  static auto* watcher = new GstBusWatcher();
  return *watcher;
}

GstBusWatcher::GstBusWatcher() {
  if (!gst_is_initialized()) gst_init(nullptr, nullptr);
  context_ = g_main_context_new();
  loop_ = g_main_loop_new(context_, FALSE);
  thread_ = std::thread([ctx = context_, loop = loop_] {
    g_main_context_push_thread_default(ctx);
    g_main_loop_run(loop);
    g_main_context_pop_thread_default(ctx);
  });
  // Detached and never joined, so the loop runs until the process exits.
  thread_.detach();
}

GSource* GstBusWatcher::watch(GstBus* bus, Callback callback, void* data, Destroy destroy) {
  GSource* source = gst_bus_create_watch(bus);
  // Casting through a plain function pointer converts between the two function types.
  g_source_set_callback(source, reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(callback)), data,
                        destroy);
  g_source_attach(source, context_);
  return source;
}

void GstBusWatcher::remove(GSource* source) {
  if (!source) return;
  g_source_destroy(source);
  // Destroy stops dispatch; unref drops the reference gst_bus_create_watch returned.
  g_source_unref(source);
}
