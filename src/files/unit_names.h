// Units in messages and reports: the full name of the file on a unit, as the record I/O
// layer holds it open, in echo lines, run-report lines and unit descriptions.
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Writes "(" mes " 'name'.)" for the file on `filun` to the terminal (`outun` 0) or as a
// comment line "! (...)" to unit `outun`; two lines when long.
void qdiefn(int32_t outun, int32_t filun, std::string_view mes, std::string& errmes);
// With a run-report file open: writes the line `fldesc` " = " and the file's name there.
void qdfnrp(std::string_view fldesc, int32_t flunit, std::string& errmes);
// Tells on the terminal what the unit is: its description and its file.
void qdtun(int32_t lunit);
// Whether a file is connected to the unit; with `erroriffail` a unit without a file
// stops the run (class 15500 for "fatal", 15300 otherwise) unless an error is pending or
// a stop is in progress.
// Stops on failure.
void qdflatun(int32_t thisunit, bool erroriffail, std::string_view typeerroriffail, bool& isfileattached,
              std::string& errmes);
