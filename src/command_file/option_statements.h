// The option statements of the Command file: LOG file, reporting, displays, data files,
// simulation, accuracy, Newton, complementarities, linear solve, LU, MA48, memory
// sharing, servants and threads. mzopcf applies them all, in a fixed order, to the run
// settings (run_settings.h, sim_settings.h), echoing each choice.
// Every routine here returns its status in errmes.
#pragma once
#include <string>
#include <string_view>

#include "command_file/run_settings.h"

// Called once, only when a Command file drives the run, after the statements are stored
// and before the auxiliary tables are read. caller "mz" (a generated program) or "kv"
// (the interpreter); prognv the program identity text. The settings the main program
// owns are in `ms`; the shared records are reached directly. A statement that is absent
// leaves its setting unchanged, except where a setting is reset before its statement
// is looked for.
void mzopcf(std::string_view caller, main_settings_t& ms, std::string_view prognv,
            std::string& errmes);
