// Ctrl-C and SIGTERM in the verdan program. The first signal asks the program to
// stop: every request in flight (and every later one) is cancelled, so that the
// work under way ends through its own failure path within moments, with files
// only ever replaced whole; the program leaves after 2 s at the latest. A second
// signal leaves at once.
//
// A one-shot command just ends. The session (`verdan run`) ends its loop, leaving
// as on quit (the quote context is saved): its blocked line input is interrupted,
// and in the window the stop hook ends the window's loop.
#pragma once

#include <functional>

namespace verdan_app {

enum class StopMode { kCommand, kSession };

// Installs the handlers for SIGINT and SIGTERM (once; later calls do nothing).
// Call it on the main thread.
void WatchStopSignals(StopMode mode);
// True once a stop signal came.
bool StopRequested();
// Run on the watcher thread after the first signal (thread-safe work only, such as
// posting a window message).
void SetStopHook(std::function<void()> hook);
// The session reached its leaving path: its input need not be interrupted any more.
void SessionLeaving();

}  // namespace verdan_app
