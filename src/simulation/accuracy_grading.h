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

// Below this size a result counts as small, and two results that differ by no more than it
// agree whatever their relative difference (the tolerances of the check of shocked
// components): exact zeros and results that are zero but for rounding are accurate.
inline constexpr double small_value = 0.0002;

// The figures (0 to `figures`, a single-precision value carrying 6) to which a result
// agrees with another estimate of it: -log10 of their difference relative to the result,
// cut to 0 .. figures; equal results, and a small result within small_value of the other,
// agree to all figures.
int32_t agreeing_figures(double result, double other, int32_t figures = 6);

// The percentage of the values counted in counts(0 ..) that agree to at least `figures`
// figures; 100 when nothing is counted.
double percent_agreeing(std::span<const int32_t> counts, int32_t figures);

// The least face numbers the command line asks for (mzbas1), each only when set: of the
// variables and the data at every grading, and of the whole simulation at its end.
struct face_minimums {
  bool variables_set = false, data_set = false, all_variables_set = false, all_data_set = false;
  int32_t variables = 0, data = 0, all_variables = 0, all_data = 0;
};

}  // namespace accuracy_grading

// whencalled "endint" (end of subinterval ksint of nsint), "end" (end of the simulation)
// or "veryend" (after all files: the final stop of low accuracy); casech 'b' grades
// variables and data, 'v' variables only, 'd' data only. vnpfig and dnpfig hold the counts
// of results agreeing to 0 .. mmfig figures (mmfig 6 to 20). Nothing happens unless
// nmstsl is 3. A face below its minimum stops the run. debg: the debug options (171 acts
// at each subinterval, 191 not at all).
void mzface(std::string_view whencalled, char casech, int32_t nmstsl, bool autacc, int32_t ksint, int32_t nsint,
            int32_t mmfig, std::span<const int32_t> dnpfig, std::span<const int32_t> vnpfig,
            const accuracy_grading::face_minimums& minimums, std::span<const bool> debg, std::string& errmes);
