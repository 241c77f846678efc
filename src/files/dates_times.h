// Dates and times of the local clock as fixed-width texts.
//
// Text results follow the file layer's rule: a non-empty result string is a fixed field
// (blank-padded or cut to its length); an empty one receives the text at its own length.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// Today's date, dd-MMM-yyyy (11 characters), e.g. 05-MAR-2019.
void qddate(std::string& curdat, std::string& errmes);
// The time of day, hh:mm:ss (8 characters).
void qdtime(std::string& curtim, std::string& errmes);
// "at hh:mm:ss on dd-MMM-yyyy" (26 characters). A fixed field must hold at least 40
// characters: "E-TMDATE too short" below 26, "E-LEN(TMDATE) problem" below 40 (both stop).
void qdtdc(std::string& tmdate, std::string& errmes);
// The three-letter month abbreviation (JAN .. DEC) of a two-digit month code "01".."12".
void qdmnth(std::string_view mm, std::string& mmm, std::string& errmes);
// The month number (1 .. 12) of an abbreviation JAN .. DEC (exact, case-sensitive);
// isok false and month unchanged for any other text.
void qdcmn(std::string_view mmm, int32_t& month, bool& isok, std::string& errmes);
// Day number within the year: dd + the days before month mm, one more from March on in a
// year divisible by 4. A month outside 1 .. 12 stops the run (internal error).
int32_t qddno(int32_t mm, int32_t dd, int32_t yy);
// Seconds since 1 January 2000, 00:00:00 local time. The clock is read once; later
// readings add the time passed on the monotonic clock, so that differences of two
// readings never jump when the local clock is changed.
double qdwalltime();

namespace dates_times {

// Seconds since 1 January 2000, 00:00:00 of the given local date and time (Gregorian
// years; nothing is counted for the years before 2000).
double walltime_of(int year, int month, int day, int hour, int minute, int second, int millisecond);
// Replaces the local clock for tests (nullptr restores it); also restarts qdwalltime.
void set_clock_for_tests(const std::tm* fixed);

}  // namespace dates_times
