// Elapsed time of the run and of its phases, and processor time. A time stamp is (year,
// day of the year, second of the day) of the local clock. The moment each stamp is taken
// is also kept on a monotonic clock, so that the elapsed time since a stamp of this run
// is measured on that clock and is not disturbed by changes of the local clock (daylight
// saving) or by the end of a leap year. A stamp not taken in this run is compared by its
// values, each year of difference counting 365 days.
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Takes a time stamp now; (-1, -1, -1) when it fails.
void qdielaps(int32_t& thisyearno, int32_t& thisdayno, int32_t& thissecondsno, std::string& errmes);
// Prints the caption lines and the elapsed time since the stamp; for the caption
// " Total elapsed time is:" alone it also writes "TotalElapsedSeconds = " and the seconds
// into the run-report file when one is open.
void qdrelaps(std::string_view line1, std::string_view line2, std::string_view line3, std::string_view line4,
              int startyearno, int startdayno, int startsecondsno, std::string& errmes);
// As qdrelaps, and returns the elapsed message and its length (`elapsedmessage` is a
// fixed field when non-empty).
void qdrelaps2(std::string_view line1, std::string_view line2, std::string_view line3, std::string_view line4,
               int startyearno, int startdayno, int startsecondsno, std::string& elapsedmessage,
               int32_t& lenelapsedmessage, std::string& errmes);
// Records the run's start: the stamp in qdbas1_variables.runstart* and its moment on the
// monotonic clock. Start-up calls it once.
void record_run_start(std::string& errmes);
// The elapsed message for a total of seconds ("less than one second." below 1).
std::string elapsed_message(int64_t total);
// Processor time used by the process so far, in seconds (single precision); marks the
// run as one that knows its processor times (qdbas1_variables.pgknowscputimes).
void qdcpu(float& x, std::string& errmes);
// qdcpu's reading as a value, 0 when the clock cannot be read.
float cpu_seconds();
// The same reading widened to double precision.
void qdcpud(double& x, std::string& errmes);

// Forgets the recorded stamps and the processor-time state (for tests).
void elapsed_reset_for_tests();
