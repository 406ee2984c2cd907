// The CD watcher: once a second it asks every CD drive for its status and raises event 27
// (number: drive, data: 0 door open, 1 no disc, 2 disc present, 3 disc present and in use) for
// each drive whose status changed. The first round reports every drive.
#pragma once

namespace velmor::engine {

// Starts the watcher thread unless it runs (djInit, when CD drives exist).
void startCdWatcher();
// Ends it and waits for the thread (djExit).
void stopCdWatcher();
bool cdWatcherRunning();

// One round, on the calling thread (the watcher thread runs this every 1000 ms).
void runCdWatcherRound();

}  // namespace velmor::engine
