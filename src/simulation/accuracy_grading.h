// Automatic accuracy grading: the counts of results that agree to 0, 1, ... figures over
// the three multi-step calculations become two grades out of 10, the variable and the data
// accuracy "face" numbers; too low a grade stops the run, at once or (record mzlowacc)
// after all files are complete.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Accuracy found too low while the run goes on to complete its files; the run sequence
// tests it at the end and then calls mzface with "veryend".
struct mzlowacc_t {
  bool programaccuracytoolow = false;
  void reset() { *this = mzlowacc_t{}; }
};
extern mzlowacc_t mzlowacc;

namespace accuracy_grading {

// The most figures a count array may have above 0 (its entries are 0 to maxfig).
inline constexpr int32_t maxfig = 20;

// The face number (0 to 10) of counts(0 .. mmfig), or -1 when they are all 0. An average
// above 6 figures stops the run.
int32_t face_of(std::span<const int32_t> counts, int32_t mmfig, std::string& errmes);

}  // namespace accuracy_grading

// whencalled "endint" (end of subinterval ksint of nsint), "end" (end of the simulation)
// or "veryend" (after all files: the final stop of low accuracy); casech 'b' grades
// variables and data, 'v' variables only, 'd' data only. vnpfig and dnpfig hold the counts
// of results agreeing to 0 .. mmfig figures (mmfig 6 to 20). Nothing happens unless
// nmstsl is 3.
void mzface(std::string_view whencalled, char casech, int32_t nmstsl, bool autacc, int32_t ksint, int32_t nsint,
            int32_t mmfig, std::span<const int32_t> dnpfig, std::span<const int32_t> vnpfig, std::string& errmes);
