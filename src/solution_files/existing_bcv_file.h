// An existing SLC file used as the run's Base Coefficient Values (BCV) file: its set
// information takes the place of the model's own before its values are read. mzntb1 gives
// the file's counts and refuses a file with fewer sets or subsets than the model; mzrtb1
// reads the sets and subsets; mzszub checks the sizes against the file's upper bounds and
// adopts them; mzrtb2 reads the element status, addresses and names.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace existing_bcv_file {

// What is wrong with a file, and the status text of its stop.
struct problem {
  std::string what, text;
};

// The sizes of the sets of a file (its `kind`, for the status text) against their bounds
// and against the element names the file holds: a known set of negative size, a size above
// its bound, or elements that lie outside header "STEL" (by the addresses of "ELAD", or
// those of the known sets one after another) are damage, found before anything is sized
// by them (the problem is returned, not stopped on). elst holds the sets' element status
// ('k' known). elad: the sets' addresses when the caller has read them already (empty: read
// from the file's "ELAD", if it has one).
std::optional<problem> set_size_problem(int32_t unit, std::string_view kind, std::span<const int32_t> ssz,
                                        std::span<const int32_t> szub, std::span<const std::string> elst,
                                        std::span<const int32_t> elad, std::string& errmes);

struct file_counts {
  int32_t numstf = 0, numssf = 0, nssmpf = 0;
};
file_counts mzntb1(int32_t bcvun, int32_t numst, int32_t numss, std::string& errmes);

// Reads the numstf sets and the model's numss subsets of the file into the model tables
// (sizes, intertemporal starts, names, types, element status, subsets and their maps, the
// map count being kvinc6's nssmp); the file's size bounds go to tempszub. Returns the
// number of elements of the known sets. Leaves the header-array echo on when echo1.
int32_t mzrtb1(int32_t bcvun, int32_t numstf, std::vector<int32_t>& tempszub, bool echo1, std::string& errmes);

// action 'e': every set's bound szub becomes its size ssz; 'o': only the sets numst+1 to
// numstf. A size above the file's bound szubf stops.
void mzszub(char action, int32_t numst, int32_t numstf, std::span<const int32_t> ssz, std::span<int32_t> szub,
            std::span<const int32_t> szubf, std::string& errmes);

// The element status, addresses (stadd) and names (stel) of the model's numst sets.
void mzrtb2(int32_t bcvun, bool echo1, std::string& errmes);

}  // namespace existing_bcv_file
