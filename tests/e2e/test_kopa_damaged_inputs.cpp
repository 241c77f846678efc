// Damaged data files through the real binary: whatever is wrong in a header-array file the
// example run reads, the run stops cleanly as the user's error (exit code 1), naming the
// file and the header, never as an internal error, through an uncaught exception or
// leaving memory unreleased.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>

#include "../support/har_bytes.h"
#include "../support/spawn_program.h"
#include "run_kopa.h"

using testing::HasSubstr;
using testing::Not;

namespace {

namespace fs = std::filesystem;
using namespace har_bytes;

// Overwrites bytes of the payload of record k (0: the name record) of a header.
void patch(std::string& file, std::string_view header, size_t k, size_t offset, const std::string& bytes) {
  ASSERT_TRUE(patch_record(file, header, k, offset, bytes)) << header;
}

// A version-3 header in pieces: subheaders with their meta, friends and data records.
std::string v3_subheader(std::string_view name, char type, std::string_view role, const std::vector<int32_t>& sizes,
                         const std::vector<std::string>& friends, const std::string& data) {
  std::string meta = std::string(8, ' ') + type + "tFULL" + pad(role, 10) + i32(static_cast<int32_t>(sizes.size()));
  for (int32_t s : sizes) meta += i32(s);
  std::string fr = std::string(8, ' ') + i32(static_cast<int32_t>(friends.size()));
  for (const auto& f : friends) fr += pad(f, 4);
  return rec("    " + pad(name, 4)) + rec(meta) + rec(fr) + data;
}
std::string v3_reals(int64_t to_come, int64_t first, int32_t n) {
  std::string b = std::string(8, ' ') + i64(to_come) + i64(n) + i64(first);
  for (int32_t k = 0; k < n; ++k) b += f32(static_cast<float>(first + k) / 10.0f);
  return rec(b);
}
std::string v3_strings(const std::vector<std::string>& s) {
  std::string b = std::string(8, ' ') + i64(1) + i64(static_cast<int64_t>(s.size())) + i64(1);
  for (const auto& t : s) b += i32(static_cast<int32_t>(t.size())) + t;
  return rec(b);
}

// kopa's DEXP (DISTEXP(COM,SRC), 7 x 2 reals) as a version-3 header: its labels, with the
// COM argument's subheader given, and its DATA records.
struct dexp_v3 {
  std::string com_subheader;
  std::string data = v3_reals(1, 1, 14);
  std::string before_data;
  std::string bytes() const {
    const std::vector<std::string> com{"Agriculture", "Manufactures", "Utilities", "Construction", "Trade",
                                       "Transport", "Services"};
    return rec("DEXP") +
           rec("    V4Ver4" + pad("This record only distinguishes V1 and V3 headers", 70) + i32(0)) +
           v3_subheader("HNAM", 'c', "HeaderName", {4, 1}, {}, v3_strings({"DEXP"})) +
           v3_subheader("0001", 'c', "LongName", {70, 1}, {}, v3_strings({"Exponent of distance"})) +
           v3_subheader("0002", 'c', "SymName", {12, 1}, {}, v3_strings({"DISTEXP"})) +
           v3_subheader("0003", 'c', "SetElStruc", {12, 2, 2}, {}, v3_strings({"COM", "0004", "SRC", "0005"})) +
           (com_subheader.empty() ? v3_subheader("0004", 'c', "ElementSet", {12, 7}, {}, v3_strings(com))
                                  : com_subheader) +
           v3_subheader("0005", 'c', "ElementSet", {12, 2}, {}, v3_strings({"dom", "imp"})) + before_data +
           v3_subheader("DATA", 'r', "DATA", {7, 2}, {"0001", "0002", "0003"}, data) + rec("    END ");
  }
};
// params.har with its DEXP replaced by the version-3 form.
void put_dexp_v3(std::string& params, const dexp_v3& h) {
  const std::vector<size_t> r = records_of(params, "DEXP");
  ASSERT_FALSE(r.empty());
  const size_t end = r.back() + 8 + static_cast<size_t>(get_i32(params, r.back()));
  params.replace(r.front(), end - r.front(), h.bytes());
}

// The files a run of the example left where it writes (the example's folder and TEMP),
// but the test's own, by path below dir; an empty one is marked.
std::set<std::string> files_left(const fs::path& dir) {
  std::set<std::string> out;
  for (const char* where : {"example", "temp"}) {
    for (const auto& e : fs::recursive_directory_iterator(dir / where)) {
      const std::string name = e.path().filename().string();
      if (e.is_regular_file() && name != "stdout.txt" && name != "stderr.txt") {
        out.insert(fs::relative(e.path(), dir).string() + (e.file_size() == 0 ? " (empty)" : ""));
      }
    }
  }
  return out;
}

// The run stopped on the damaged file as the user's error, naming file and header.
void expect_user_stop(const e2e::run_result& r, const std::string& file, const std::string& header,
                      const std::string& message, const std::string& what) {
  EXPECT_EQ(r.exit_code, 1) << what << "\n" << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("%%Error-Encountered error while reading file")) << what << "\n" << r.out;
  EXPECT_THAT(r.out, HasSubstr("/models/kopa/data/" + file + "\"")) << what << "\n" << r.out;
  EXPECT_THAT(r.out, HasSubstr("at header \"" + header + "\"")) << what << "\n" << r.out;
  EXPECT_THAT(r.out, HasSubstr(message)) << what << "\n" << r.out;
  EXPECT_THAT(r.out, Not(HasSubstr("internal program error"))) << what << "\n" << r.out;
  EXPECT_THAT(r.err, Not(HasSubstr("terminate called"))) << what << "\n" << r.err;
  // The sanitizer build reports memory the stop left behind.
  EXPECT_THAT(r.err, Not(HasSubstr("LeakSanitizer"))) << what << "\n" << r.err;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool address_sanitizer = true;
#else
constexpr bool address_sanitizer = false;
#endif
#else
constexpr bool address_sanitizer = false;
#endif

// Runs the example laid out in dir in at most 1 GiB of memory and gives its result and
// how long it ran. The address sanitizer reserves its shadow memory as address space, so
// there an allocation above the limit fails as it would under an address-space limit (and
// a report of the sanitizer's own ends with an exit code of its own); elsewhere the
// program runs under an address-space limit of 2 GiB.
std::pair<e2e::run_result, std::chrono::duration<double>> run_example_in_little_memory(const fs::path& dir) {
  constexpr rlim_t limit = rlim_t{2} << 30;
  std::vector<std::string> settings;
  rlimit was{};
  getrlimit(RLIMIT_AS, &was);
  if (address_sanitizer) {
    const char* old = std::getenv("ASAN_OPTIONS");
    settings.push_back(std::string("ASAN_OPTIONS=") + (old != nullptr ? std::string(old) + ":" : "") +
                       "max_allocation_size_mb=1024:exitcode=86");
  } else {
    rlimit lower = was;
    lower.rlim_cur = std::min<rlim_t>(limit, was.rlim_max);
    setrlimit(RLIMIT_AS, &lower);
  }
  fs::create_directories(dir / "temp");
  settings.push_back("TEMP=" + (dir / "temp").string());
  const fs::path example = dir / "example";
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = e2e::start_program(KOPA_BINARY, example, {"-cmf", "kopa.cmf", "-p1=euler"}, "/dev/null",
                                       example / "stdout.txt", example / "stderr.txt", settings);
  if (!address_sanitizer) setrlimit(RLIMIT_AS, &was);
  e2e::run_result r;
  if (pid != 0) r.exit_code = e2e::wait_exit_code_within(pid, std::chrono::seconds(120)).value_or(-1);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  r.out = e2e::slurp(example / "stdout.txt");
  r.err = e2e::slurp(example / "stderr.txt");
  return {r, took};
}

}  // namespace

// A 367-byte data file whose set-and-element record declares 178,956,967 element names
// (its length field made to match) is refused as damaged the moment its header is read,
// before the names size anything: the run stops as the user's error naming file and
// header, at once and within a memory limit far below the 5.6 GB the names would take.
TEST(KopaDamagedInputs, ElementNamesBeyondTheFileStopAtOnceInLittleMemory) {
  e2e::scratch_dir d("names_beyond");
  e2e::lay_out_example(d.path);
  fs::copy_file(e2e::source_root() / "fuzz" / "corpus" / "header_array" / "set_element_count_beyond_the_file.har",
                d.path / "models" / "kopa" / "data" / "basedata.har", fs::copy_options::overwrite_existing);
  const auto [r, took] = run_example_in_little_memory(d.path);
  expect_user_stop(r, "basedata.har", "INT4", "(E-Sizes on file do not fit the file)", "element names");
  EXPECT_LT(took.count(), 30.0) << r.out;
}

// A 152-byte file whose subheader meta record has no room for its count (the count read
// would be the trailing length, -1): the run stops while the file is opened, as a damaged
// file of the user's, its LOG complete, and leaves no more files than a stop at the same
// place for a missing file (no empty work files).
TEST(KopaDamagedInputs, MetaRecordWithoutRoomForItsCountStopsCleanly) {
  e2e::scratch_dir missing("meta_missing");
  e2e::lay_out_example(missing.path);
  fs::remove(missing.path / "models" / "kopa" / "data" / "params.har");
  const e2e::run_result ref = e2e::run_example(missing.path);
  ASSERT_EQ(ref.exit_code, 1) << ref.out;
  ASSERT_THAT(ref.out, HasSubstr("(E-File not opened)")) << ref.out;

  e2e::scratch_dir d("meta");
  e2e::lay_out_example(d.path);
  fs::copy_file(e2e::source_root() / "fuzz" / "corpus" / "header_array" / "meta_record_without_count.har",
                d.path / "models" / "kopa" / "data" / "params.har", fs::copy_options::overwrite_existing);
  const e2e::run_result r = e2e::run_example(d.path);
  expect_user_stop(r, "params.har", "ABCD", "(E-Record length mismatch)", "meta record");
  const std::string log = e2e::slurp(d.path / "example" / "kopa.log");
  EXPECT_THAT(log, HasSubstr("(E-Record length mismatch)")) << log;
  EXPECT_THAT(log, HasSubstr("(The program terminated with an error.)")) << log;
  EXPECT_EQ(files_left(d.path), files_left(missing.path));
}

// One sound data file of the example made damaged or inconsistent in one way per row; each
// run stops as the user's error, with the reader's own message, naming the file and the
// header, at opening (the index walk) or when the header is read.
TEST(KopaDamagedInputs, EachDamageStopsAsTheUsersErrorNamingFileAndHeader) {
  struct row {
    const char* what;
    const char* file;
    const char* header;
    const char* message;
    std::function<void(std::string&)> damage;
  };
  // In params.har, DEXP's records are: name, main (type word at 4, storage at 6), set and
  // element record (known sets at 4, second set name at 44, statuses at 56), the element
  // lists of COM and SRC (records to come at 4), then the values. basedata.har's COM is a
  // 1C header: name, main (string count at 84), strings (records to come at 4).
  const std::vector<row> rows = {
      {"earlier attempted version DE", "params.har", "DEXP", "(E-Found previous attempted version DE)",
       [](std::string& f) { patch(f, "DEXP", 1, 4, "DE"); }},
      {"earlier attempted version 03", "params.har", "DEXP", "(E-Found previous attempted version 03)",
       [](std::string& f) { patch(f, "DEXP", 1, 4, "03"); }},
      {"unknown header type", "params.har", "DEXP", "(E-Unknown Header Type ZZ)",
       [](std::string& f) { patch(f, "DEXP", 1, 4, "ZZ"); }},
      {"later version", "params.har", "DEXP", "(E-This program is too old to deal with files header Type V5)",
       [](std::string& f) { patch(f, "DEXP", 1, 4, "V5"); }},
      {"unknown storage", "params.har", "DEXP", "(E-Storage Type Unknown)",
       [](std::string& f) { patch(f, "DEXP", 1, 6, "XXXX"); }},
      {"1C header stored sparse", "basedata.har", "COM", "(E-Storage Type /= FULL)",
       [](std::string& f) { patch(f, "COM", 1, 6, "SPSE"); }},
      {"one set with two sizes", "params.har", "DEXP", "(E-Two sets with different different number of elements)",
       [](std::string& f) { patch(f, "DEXP", 2, 44, pad("COM", 12)); }},
      {"more known sets than lists", "params.har", "DEXP", "(E-nunique /= nread)",
       [](std::string& f) { patch(f, "DEXP", 2, 4, i32(3)); }},
      {"bad argument status", "params.har", "DEXP", "(E-Bad ArgStatus)",
       [](std::string& f) { patch(f, "DEXP", 2, 56, "x"); }},
      {"element list with records to come", "params.har", "DEXP", "(E-IREC > 1, not all data read)",
       [](std::string& f) { patch(f, "DEXP", 3, 4, i32(2)); }},
      {"1C set elements with records to come", "basedata.har", "COM", "(E-IREC > 1, not all data read)",
       [](std::string& f) { patch(f, "COM", 2, 4, i32(2)); }},
      {"1C record with more strings than declared", "basedata.har", "COM",
       "(E-Record holds more values than the reader takes)", [](std::string& f) { patch(f, "COM", 1, 84, i32(6)); }},
      {"non-blank filler of a values record", "params.har", "DEXP", "(E-Nonblank at start of record)",
       [](std::string& f) { patch(f, "DEXP", 5, 0, "x"); }},
      {"version 3, records to come out of step", "params.har", "DEXP", "(E-nrec problem)",
       [](std::string& f) {
         dexp_v3 h;
         h.data = v3_reals(2, 1, 7) + v3_reals(2, 8, 7);
         put_dexp_v3(f, h);
       }},
      {"version 3, block records left unread", "params.har", "DEXP", "(E-Records of the block left unread)",
       [](std::string& f) {
         dexp_v3 h;
         h.data = v3_reals(2, 1, 14) + v3_reals(1, 15, 0);
         put_dexp_v3(f, h);
       }},
      {"version 3, blank subheader name", "params.har", "DEXP", "(E-Problem blanks when subhead expected)",
       [](std::string& f) {
         dexp_v3 h;
         h.before_data = rec(std::string(8, ' '));
         put_dexp_v3(f, h);
       }},
      {"version 3, set of another size than the array", "params.har", "DEXP", "(E-Dim does not match set size)",
       [](std::string& f) {
         dexp_v3 h;
         h.com_subheader = v3_subheader("0004", 'c', "ElementSet", {12, 1}, {}, v3_strings({"Agriculture"}));
         put_dexp_v3(f, h);
       }},
      {"version 3, element argument of size 7", "params.har", "DEXP", "(Element Index with dim /= 1)",
       [](std::string& f) {
         dexp_v3 h;
         h.com_subheader = v3_subheader("0004", 'c', "ElementInd", {12, 1}, {}, v3_strings({"Agriculture"}));
         put_dexp_v3(f, h);
       }},
  };
  for (const row& c : rows) {
    e2e::scratch_dir d("damaged");
    e2e::lay_out_example(d.path);
    const fs::path file = d.path / "models" / "kopa" / "data" / c.file;
    std::string bytes = e2e::slurp(file);
    c.damage(bytes);
    e2e::put(file, bytes);
    expect_user_stop(e2e::run_example(d.path), c.file, c.header, c.message, c.what);
  }
}

// The version-3 DEXP the damaged rows start from is read as the version-1 one is: the run
// ends without error.
TEST(KopaDamagedInputs, SoundVersion3HeaderOfTheTableReads) {
  e2e::scratch_dir d("sound_v3");
  e2e::lay_out_example(d.path);
  const fs::path file = d.path / "models" / "kopa" / "data" / "params.har";
  std::string bytes = e2e::slurp(file);
  put_dexp_v3(bytes, dexp_v3{});
  e2e::put(file, bytes);
  const e2e::run_result r = e2e::run_example(d.path);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_THAT(r.out, HasSubstr("(The program has completed without error.)")) << r.out;
}
