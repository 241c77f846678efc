// The temporary log: the run's first LOG file, opened before any LOG file is named, so
// that the first messages are kept. A LOG file named later takes over its contents; at
// the end of start-up it is deleted unless the user keeps it (basic option KLG).
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The line written at the end of the temporary log just before it is copied.
constexpr std::string_view temporary_log_end_marker = "$$$XYXYXY$$$";

// Opens the temporary log (qdxx1.log, qdxx2.log, ... in the current folder), makes it the
// LOG file (mode b) and writes its banner.
void qdtlog(std::string_view prognv, std::string& errmes);
// Makes the open temporary log serve with LOG mode `letter` until a LOG file takes it
// over: 'l' while it stands in for a "-lon" LOG file that opens later. Copying and
// closing then expect that letter (always 'l' in a silent run).
void serve_temporary_log_as(char letter, std::string& errmes);
// Copies the temporary log (the current LOG unit) into the LOG file on logun and deletes
// it. The caller then makes logun the LOG unit.
// Returns its status in errmes.
void qdplog(int32_t logun, std::string& errmes);
// Ends the temporary log at the end of start-up: deleted (LOG mode n) unless kptlog; sets
// tlogop false. Always records the LOG file in the run-report file.
// Returns its status in errmes.
void qdtlg(bool& tlogop, bool kptlog, std::string& errmes);
// Writes the LOG file's name into the run-report file under "Log file".
// Returns its status in errmes.
void qdlfrp(std::string& errmes);
// The banner of a new LOG file, written on unit `unit` (mode f).
void write_log_banner(int32_t unit, std::string_view prognv, std::string& errmes);
