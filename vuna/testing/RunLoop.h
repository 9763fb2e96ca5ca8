#pragma once
// Driving the platform's event loop from a test, which is how the test
// server and the client under test both make progress.

#include <functional>

namespace VunaTest {

// Runs the event loop until done() holds, waiting at most about maxWaitMs of
// real time for network events (a hung exchange fails the wait instead of
// hanging the run). Returns done().
bool RunUntil(const std::function<bool()>& done, int maxWaitMs = 5000);
// Runs whatever is ready, a bounded number of rounds, without waiting.
void DrainEventLoop();

}  // namespace VunaTest
