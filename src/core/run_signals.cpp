// The signal handler that only records SIGINT, SIGTERM or SIGHUP, and the check that turns a
// recorded signal into the signal stop.
#include "core/run_signals.h"

#include <pthread.h>

#include <csignal>

#include "core/state_registry.h"
#include "core/termination.h"

namespace run_signals {

namespace {

volatile std::sig_atomic_t recorded = 0;

extern "C" void record_signal(int sig) { recorded = sig; }

// The steps under way that must be done whole (`held`).
int holds = 0;

// A new run has no signal pending.
const state_registry::registrar reg{state_registry::rank::core, "run_signals", [] { recorded = 0; }};

}  // namespace

void install() {
  struct sigaction sa {};
  sa.sa_handler = &record_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocked read returns and the program acts
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

int pending() { return recorded; }

void record(int sig) { recorded = sig; }

void act_if_pending() {
  const int sig = recorded;
  if (sig == 0 || holds > 0 || termination::stop_in_progress()) return;
  recorded = 0;
  termination::signal_stop(sig);
}

void keep_pending_across(const std::function<void()>& reset) {
  int sig = 0;
  {
    const blocked_for_new_threads blocked;  // a signal arriving now is delivered after the reset
    sig = recorded;
    reset();
  }
  if (sig != 0 && recorded == 0) recorded = sig;
}

held::held() { ++holds; }

held::~held() { --holds; }

blocked_for_new_threads::blocked_for_new_threads() {
  sigset_t run_signals;
  sigemptyset(&run_signals);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&run_signals, sig);
  pthread_sigmask(SIG_BLOCK, &run_signals, &was_);
}

blocked_for_new_threads::~blocked_for_new_threads() { pthread_sigmask(SIG_SETMASK, &was_, nullptr); }

}  // namespace run_signals
