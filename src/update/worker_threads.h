// The threads the downloads run on, across instances. A thread is never detached (one that
// ends while it is being detached is not safe with this runtime): it is joined by the next
// start or wait after its work is over, never while it still works, so a thread stuck in a
// call holds nobody. One still at work at the program's end is ended with the process.
#pragma once

#include <chrono>
#include <functional>

namespace morvanta::update {

// Runs `work` on a thread of its own; joins first the threads whose work is over.
void StartHttpWorker(std::function<void()> work);

// Waits until no such thread works, at most `limit`; true when none does. A thread that
// still works uses the platform and the task queue it was given: the program ends its
// process without tearing them down while one does.
bool WaitForHttpWorkers(std::chrono::milliseconds limit);

}  // namespace morvanta::update
