// Every sanitizer report ends a fuzz target's run as a crash does, so that libFuzzer keeps
// the input and the run fails: undefined behaviour halts (the targets are also built not to
// recover from it) and prints where it happened. Included once by each target.
#pragma once

extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }
