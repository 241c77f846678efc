// Per-action CPU timing (the Command file's "each-action" CPU report): every timed action
// prints its own processor time on a line of its own, the latest time of each action
// stays stored in the model tables (fmcputime per formula, vcbscputime per variable,
// csudcputime per coefficient, the ten longest submatrices in smtopcpuinfo), and a report
// lists the longest ten of a kind. Kinds: "fm" formula, "sm" submatrix, "bs" backsolve,
// "ud" update of a coefficient. A kind whose thread count (mzrun1) is above 1 is timed by
// wall-clock time and its lines say "Elapsed" instead of "CPU".
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace action_timing {

// Start of an action of kind acttp: startcpuvalue receives the clock reading.
void mzicpu1act(std::string_view acttp, double& startcpuvalue, std::string& errmes);
// igno > 0: end of the action of statement group igno (vcno: the variable of "sm" and
// "bs"): stores its time and prints " [CPU <time> sec. <description>.]"; igno 0: nothing
// after the kind check; igno < 0: the report of the longest times of the kind (the
// reported times are negated so that no later report takes them again).
void mzcpu1act(std::string_view acttp, double startcpuvalue, int32_t igno, int32_t vcno, std::string& errmes);
// The description of an action ("Formula for "X" at line number 12", ...); an unknown
// kind or formula type leaves actstring unchanged.
void mzcpu1actstring(std::string_view acttp, int32_t igno, std::string_view varname, std::string& actstring,
                     std::string& errmes);
// A time as text: "zero" for 0, F14.4 without its leading blanks, "less than 0.0001"
// for what rounds to 0.0000.
void mzcpu1actcpustring(float cpuseconds, std::string& cpustring, std::string& errmes);

}  // namespace action_timing
