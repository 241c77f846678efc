// Interruption by SIGINT, SIGTERM or SIGHUP. The handler only records the signal; the
// program acts on it at its next output, file operation or wait for input: what was
// written is flushed, the registered files are settled as an error stop settles them
// (files registered for deletion deleted, the others kept) and the run ends with exit
// code 128 + the signal's number (termination::signal_stop).
#pragma once
#include <csignal>
#include <functional>

namespace run_signals {

// Installs the recording handler for SIGINT, SIGTERM and SIGHUP (without restarting
// interrupted system calls, so that a wait for input returns).
void install();
// The signal recorded and not yet acted on; 0 when none.
int pending();
// Records a signal as the handler does (for tests).
void record(int sig);
// Ends the run when a signal is recorded, no stop is in progress and none is held;
// otherwise nothing.
void act_if_pending();
// Runs `reset` (the reset of every shared record, which forgets a recorded signal) keeping
// a signal recorded before it or arriving during it: the run's signals wait blocked
// meanwhile, and one recorded is recorded again after it.
void keep_pending_across(const std::function<void()>& reset);

// While one lives, a recorded signal waits: act_if_pending does nothing, so that a step
// that must be done whole (a work file created and registered for deletion) is; the first
// check after it acts.
class held {
 public:
  held();
  ~held();
  held(const held&) = delete;
  held& operator=(const held&) = delete;
};

// While one lives, the calling thread has SIGINT, SIGTERM and SIGHUP blocked, so that the
// threads it makes meanwhile never take them: they stay with the run's thread and its
// handler (a wait for input there returns).
class blocked_for_new_threads {
 public:
  blocked_for_new_threads();
  ~blocked_for_new_threads();
  blocked_for_new_threads(const blocked_for_new_threads&) = delete;
  blocked_for_new_threads& operator=(const blocked_for_new_threads&) = delete;

 private:
  sigset_t was_;
};

}  // namespace run_signals
