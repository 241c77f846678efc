// The auxiliary-file writer: every table-file header written whole (empty ones with zero rows),
// the statement file as framed records, and both files as <root>.axs and <root>.axt.
#include "auxwriter/aux_writer.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/qdrcon.h"
#include "core/unit_io.h"
#include "header_array/classic_writes.h"
#include "header_array/har_files.h"
#include "header_array/har_stream.h"
#include "auxwriter/statement_text.h"

namespace auxwriter {

// Units well above the unit table's range, so that a test's own units stay untouched.
int32_t free_unit() {
  // Scans 9000 to 9999 and returns the first unit that is not open. The number is not reserved: a
  // second call gives the same unit until the first one has been opened, so both file writers
  // below open it straight away.
  for (int32_t u = 9000; u < 10000; ++u) {
    if (!unit_io::is_open(u)) return u;
  }
  // Reached only when all thousand units are open at once, for example when earlier units were
  // never closed.
  throw std::runtime_error("no free unit for the auxiliary files");
}

namespace {

// Cuts or fills with blanks to exactly `width` characters, without any notice of a cut: "GF64" at
// width 6 becomes "GF64" and two blanks, while a label of 90 characters at width 80 loses its last
// ten.
std::string padded(std::string_view s, size_t width) {
  std::string t(s.substr(0, std::min(s.size(), width)));
  t.resize(width, ' ');
  return t;
}

// One record of the statement file: fixed-width texts, 32-bit little-endian integers and
// 32-bit logicals.
class record {
 public:
  // Neither a length nor a terminator is stored, so the widths alone fix where the next field
  // starts. Changing one width moves everything after it in the record. The record itself is
  // returned so that fields can be chained in file order.
  record& text(std::string_view s, size_t width) {
    const std::string t = padded(s, width);
    for (char c : t) bytes_.push_back(static_cast<std::byte>(c));
    return *this;
  }
  record& i32(int32_t v) {
    // Going through the unsigned type keeps the shifts well defined for negative values and gives
    // the same bytes on any host, lowest byte first: 120004 becomes C4 D4 01 00 and -1 becomes FF
    // FF FF FF.
    const auto u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) bytes_.push_back(static_cast<std::byte>((u >> (8 * k)) & 0xFFu));
    return *this;
  }
  // A logical takes four bytes like an integer, holding 1 or 0.
  record& logical(bool v) { return i32(v ? 1 : 0); }
  // The reference lives only as long as the record. Passing a temporary record to `put` works
  // because the temporary lasts until the end of that full expression.
  const std::vector<std::byte>& bytes() const { return bytes_; }

 private:
  std::vector<std::byte> bytes_;
};

// Counts and one-based positions are 32-bit in both files while containers count in size_t, so the
// narrowing is kept in this one place. The value has to fit in 32 bits.
int32_t size_of(size_t n) { return static_cast<int32_t>(n); }

// ---------------------------------------------------------------------------------------
// Table-file headers. Every header is written whole; a header without entries is written
// with zero rows, as the reader asks for zero rows.

class table_writer {
 public:
  // The unit must already be open and have its header index. `write_har_file` sees to both before
  // it runs the callback that builds this object.
  explicit table_writer(int32_t unit) : unit_(unit) {}

  void ints(std::string_view header, const std::vector<int32_t>& v, int32_t rows, int32_t cols,
            std::string_view lname) {
    // `rdim` and `cdim` describe the array handed over and are at least 1; `rows` and `cols` are
    // the shape recorded for the header and may be 0.
    matrix(header, v, rows, cols, [&](std::span<const int32_t> arr, int32_t rdim, int32_t cdim) {
      putim(unit_, header, arr, rdim, cdim, rows, cols, lname, errmes_);
    });
  }
  // Writes a vector as a single column with one row per value; an empty vector gives a header of 0
  // rows and 1 column.
  void ints(std::string_view header, const std::vector<int32_t>& v, std::string_view lname) {
    ints(header, v, size_of(v.size()), 1, lname);
  }
  void one(std::string_view header, int32_t value, std::string_view lname) { ints(header, {value}, lname); }
  void reals(std::string_view header, const std::vector<float>& v, int32_t rows, int32_t cols, std::string_view lname) {
    matrix(header, v, rows, cols, [&](std::span<const float> arr, int32_t rdim, int32_t cdim) {
      putrm(unit_, header, arr, rdim, cdim, rows, cols, lname, errmes_);
    });
  }

  void chars(std::string_view header, const std::vector<std::string>& v, size_t width, std::string_view lname) {
    std::vector<std::string> arr;
    for (const auto& s : v) arr.push_back(padded(s, width));
    // The row count is taken before the blank placeholder is added. An empty list therefore passes
    // an array of one blank string but a count of 0, and the header is written with zero rows.
    const int32_t n = size_of(arr.size());
    if (arr.empty()) arr.push_back(std::string(width, ' '));
    putcv(unit_, header, arr, size_of(arr.size()), 1, n, static_cast<int32_t>(width), lname, errmes_);
    check(header);
  }
  // Turns a string of one-letter codes into one row per character: "cbc" gives three rows of width
  // 1. Callers append one letter per object, so row k belongs to object k.
  void letters(std::string_view header, const std::string& v, std::string_view lname) {
    std::vector<std::string> arr;
    for (char c : v) arr.emplace_back(1, c);
    chars(header, arr, 1, lname);
  }

 private:
  // A rows x cols matrix header, written by `put` from an array of at least one row and
  // one column.
  template <typename T, typename Put>
  void matrix(std::string_view header, const std::vector<T>& v, int32_t rows, int32_t cols, Put put) {
    // The product is formed in 64 bits so that it cannot overflow before the comparison. Three
    // reads with seven slots need 21 values; any other number is a mistake in the calling
    // function, not in the model, hence logic_error.
    if (static_cast<int64_t>(v.size()) != static_cast<int64_t>(rows) * cols) {
      throw std::logic_error("header " + std::string(header) + ": data do not match its shape");
    }
    std::vector<T> arr = v;
    // Raises a zero dimension to 1 for the array only. With no complementarities CPIN has shape 11
    // x 0: the array becomes 11 x 1 filled with zeros, and the header still gets 0 columns.
    const int32_t rdim = std::max(rows, 1), cdim = std::max(cols, 1);
    arr.resize(static_cast<size_t>(rdim) * static_cast<size_t>(cdim), T{});
    put(std::span<const T>(arr), rdim, cdim);
    check(header);
  }
  void check(std::string_view header) {
    // The header routines report through `errmes_`, where a leading 'E' marks an error. Other
    // messages are dropped, and the text is cleared so that it cannot be taken for the result of
    // the next header.
    if (!errmes_.empty() && errmes_[0] == 'E') {
      throw std::runtime_error("writing header " + std::string(header) + ": " + errmes_);
    }
    errmes_.clear();
  }
  int32_t unit_;
  std::string errmes_;
};

// The seven argument slots of a read, write or display: the argument sets, 0 beyond.
void argument_slots(const std::vector<int32_t>& args, size_t row, size_t rows, std::vector<int32_t>& column_major) {
  // The matrix is stored column by column, so slot j of a row sits at j * rows + row. With 3 rows,
  // row 1 and arguments {4, 2}, position 1 gets 4, position 4 gets 2, and positions 7, 10, 13, 16
  // and 19 get 0. The caller must have sized the vector to 7 * rows.
  for (size_t j = 0; j < 7; ++j) column_major[j * rows + row] = j < args.size() ? args[j] : 0;
}

// Creation information and the identity of the model compiler and its run.
void write_creation(const model& m, table_writer& t) {
  const auto& id = m.id;
  // Two rows, the creating program first and its release second. The date follows in XXCD, and
  // again in DTXT with the narrower width of 40.
  t.chars("XXCR", {id.creator, id.release_text}, 70, "CREATION INFORMATION");
  t.chars("XXCD", {id.date}, 70, "CREATION INFORMATION");
  t.chars("DTXT", {id.date}, 40, "Date and time at which the auxiliary files were written");
  t.ints("XXPR", {id.release_first, id.release}, 2, 1, "Release of the model compiler");
  t.chars("XXCP", {id.compiler}, 6, "Compiler used to build the program which created the file");
  t.chars("90CD", {std::string(1, id.current_edition)}, 1, "Generated for the current language edition");
  // Both names are written even when the second is empty. It then becomes a blank row, so the MXI
  // name stays element 1 and the STI name element 2.
  t.chars("TSFN", {id.mxi_file, id.sti_file}, 256, "MXI file and STI file used");
  t.one("COPR", id.precision, "Bytes of a real coefficient value");
}

// The range restrictions of the coefficients: their texts joined, and for each coefficient
// the start of its text (negative for two restrictions, 0 for none).
struct range_restrictions {
  // `texts` is written one character per row as CSRT and its length as TPCR; `starts` has one
  // entry per coefficient and becomes CSRP.
  std::string texts;
  std::vector<int32_t> starts;
};

// Starts count from 1, which leaves 0 free to mean no restriction and the sign free to carry the
// number of restrictions. For ranges "GE0LE1", "" and "GT0" the joined text is "GE0LE1GT0" and the
// starts are -1, 0 and 7.
range_restrictions restrictions_of(const model& m) {
  range_restrictions r;
  for (const auto& c : m.coefficients) {
    if (c.range.empty()) {
      r.starts.push_back(0);
      continue;
    }
    // One restriction is a two-letter operator and its constant; a second operator makes two.
    size_t ops = 0;
    // Looks at every pair of neighbouring characters: "GE0LE1" gives GE, E0, 0L, LE and E1, so two
    // operators. No operator begins with E or T, so overlapping pairs cannot count one twice. Only
    // capitals match.
    for (size_t k = 0; k + 1 < c.range.size(); ++k) {
      const std::string op = c.range.substr(k, 2);
      if (op == "LE" || op == "LT" || op == "GE" || op == "GT") ++ops;
    }
    // Text without an operator, or with three or more, cannot be expressed by the sign of a start
    // and is refused.
    if (ops < 1 || ops > 2) throw std::invalid_argument("coefficient " + c.name + ": range '" + c.range + "'");
    // Taken before the text is appended, so it points at the first character of this coefficient's
    // own restriction.
    const auto start = size_of(r.texts.size()) + 1;
    r.starts.push_back(ops == 1 ? start : -start);
    r.texts += c.range;
  }
  return r;
}

// The counts of the model's objects and the program-wide settings.
void write_counts_and_settings(const model& m, const range_restrictions& ranges, table_writer& t) {
  const auto& id = m.id;
  // Must equal the number of rows of CSRT. Both come from the same `ranges` object, which
  // `write_tables` builds once.
  t.one("TPCR", size_of(ranges.texts.size()), "Characters of the range restrictions");
  const int32_t numst = size_of(m.sets.size()), numss = size_of(m.subsets.size()), numcs = size_of(m.coefficients.size());
  const int32_t numfl = size_of(m.files.size()), numrd = size_of(m.reads.size()), numwr = size_of(m.writes.size());
  const int32_t numds = size_of(m.displays.size()), numtr = size_of(m.transfers.size());
  const int32_t numfm = size_of(m.formulas.size()), numvc = size_of(m.variables.size());
  const int32_t numeq = size_of(m.equations.size()), numud = size_of(m.updates.size());
  // Thirteen rows told apart by position only, in the order given in the long name. The last one,
  // MF, is 0 in agreement with NOMF: set mappings are held as coefficients here and counted under
  // CS.
  t.ints("PGCN", {numst, numss, numcs, numvc, numeq, numfl, numrd, numwr, numds, numtr, numud, numfm, 0},
         "Counts: ST SS CS VC EQ FL RD WR DS TR UD FM MF");
  t.one("NOMF", 0, "Number of mappings");
  t.chars("CITS", {std::string(1, id.converted_ifs)}, 1, "IFs converted to sums");
  t.chars("SVFM", {std::string(1, id.stack_evaluation)}, 1, "Stack evaluation of formulas");
  t.one("MXDP", id.max_storage_rank, "Largest storage rank of coefficients");
}

// Statement groups.
void write_statement_groups(const model& m, table_writer& t) {
  // Statement k of the model is row k in each of these columns except CSRI. CSRI has no boundaries
  // of its own: it is split by running through the counts in NCSR. Lists {3, 1}, {} and {2} give
  // NCSR 2, 0, 1 and CSRI 3, 1, 2. The argument lists of coefficients, variables and equations are
  // joined in the same way.
  std::vector<std::string> igtp;
  std::vector<int32_t> igln, igcn, ncsr, csri, igtn;
  std::string igps;
  for (const auto& s : m.statements) {
    igtp.push_back(s.kind);
    igln.push_back(s.line);
    igcn.push_back(s.column);
    ncsr.push_back(size_of(s.csr.size()));
    // Has to run in the same loop as the count above it; a different order would assign
    // coefficients to the wrong statements.
    csri.insert(csri.end(), s.csr.begin(), s.csr.end());
    igps += 'n';
    // The number within the kind, not the position in the whole model. The third statement may be
    // the first read and then has 1 here.
    igtn.push_back(s.tbn);
  }
  t.chars("IGTP", igtp, 2, "IGTP - statement kinds");
  t.ints("IGLN", igln, "IGLNO - MXI line of each statement");
  t.ints("IGCN", igcn, "IGCNO - MXI column of each statement");
  t.ints("NCSR", ncsr, "NCSRIG - coefficients of each statement");
  t.ints("CSRI", csri, "CSRIG - coefficients of the statements, joined");
  t.letters("IGPS", igps, "IGPOSTSIM - post-simulation statements");
  t.ints("IGTN", igtn, "IGTBN - number of each statement within its kind");
}

// Formulas and assertions.
void write_formulas(const model& m, table_writer& t) {
  // Assertions share these rows with formulas and are recognised by a 0 in FMLC. Dropping them
  // would shift the numbers of the formulas that follow.
  std::string fmhr, fmin, fmtp, fmra;
  std::vector<int32_t> fslm, fmlc;
  for (const auto& f : m.formulas) {
    fmhr += 'n';
    fmin += 'n';
    fmtp += 'u';
    fmra += 'n';
    // Zero for each formula, which is why the joined list FMLM is written without rows. A nonzero
    // count here would need that many entries there.
    fslm.push_back(0);
    fmlc.push_back(f.lhs);
  }
  t.letters("FMHR", fmhr, "FMHASRAS - formulas using RAS_MATRIX");
  t.ints("FSLM", fslm, "FMSIZELHSMAPINFO - mapping entries of each formula");
  t.ints("FMLM", {}, "FMLHSMAPINFO - mapping information, joined");
  t.letters("FMIN", fmin, "FMINIT - FORMULA(INITIAL)");
  t.ints("FMLC", fmlc, "FMLSCN - left-hand-side coefficient of each formula");
  t.letters("FMTP", fmtp, "FMTP - kind of formula");
  t.letters("FMRA", fmra, "FMHASRANDOM - formulas drawing random numbers");
}

// Loops and the index names.
void write_loops(const model& m, table_writer& t) {
  // Begins and ends are rows of the same tables, told apart by LPBE. LPMI ties the two rows of a
  // pair together, and LPIG leads back to the statement.
  std::vector<int32_t> lpig, lpin, lpsn, lpmi, lplv;
  std::string lpbe;
  std::vector<std::string> lpnm;
  for (const auto& l : m.loops) {
    lpig.push_back(l.ig);
    lpin.push_back(l.index);
    lpsn.push_back(l.set);
    lpmi.push_back(l.matching);
    lpbe += l.type;
    lpnm.push_back(l.name);
    lplv.push_back(l.level);
  }
  t.one("NMLP", size_of(m.loops.size()), "Number of loop statements");
  t.ints("LPIG", lpig, "Statement of each loop begin or end");
  t.ints("LPIN", lpin, "Index number of each loop");
  t.ints("LPSN", lpsn, "Set of each loop");
  t.ints("LPMI", lpmi, "Matching begin or end statement");
  t.letters("LPBE", lpbe, "Begin (b) or end (e)");
  t.chars("LPNM", lpnm, 32, "Loop names");
  t.ints("LPLV", lplv, "Nesting level of each loop");
  // Index names are kept apart from the loops and are written even when there is none. LPIN refers
  // to them by number, so their order matters.
  t.chars("INNM", m.index_names, 12, "Index names");
}

// Coefficients, when the model has any.
void write_coefficients(const model& m, const range_restrictions& ranges, table_writer& t) {
  // Without coefficients the whole family is left out rather than written with zero rows. TPCR is
  // still written, as 0, by `write_counts_and_settings`.
  if (m.coefficients.empty()) return;
  std::vector<std::string> csnm, cslb, csmt;
  std::vector<int32_t> cnin, cstn, cscl, csmd, csmc, csdi;
  std::string csow, cssm, cstp, csas, csvt, csnu, csiu, cspi, csrc;
  for (const auto& c : m.coefficients) {
    csnm.push_back(c.name);
    cnin.push_back(size_of(c.args.size()));
    // Split again by CNIN. A coefficient without arguments adds a 0 there and nothing here.
    cstn.insert(cstn.end(), c.args.begin(), c.args.end());
    csow += 'n';
    cssm += 'y';
    cstp += c.type;
    csas += 'a';
    csvt += 'u';
    cscl.push_back(0);
    csnu += 'n';
    csmd.push_back(c.map_domain);
    csmc.push_back(c.map_codomain);
    // The same flag decides in `write_logical_files` whether the file this coefficient is read
    // from gets an updated version.
    csiu += c.updated ? 'y' : 'n';
    csdi.push_back(c.computed ? 1 : 0);
    cslb.push_back(c.label);
    cspi += 'n';
    csmt.push_back("  ");
    // The initial values of a coefficient with a range restriction are range-tested.
    csrc += c.range.empty() ? 'n' : 'y';
  }
  t.chars("CSNM", csnm, 12, "CSNAM - coefficient names");
  t.ints("CNIN", cnin, "CSNIND - number of arguments");
  t.ints("CSTN", cstn, "CSSTN - argument sets, joined");
  t.letters("CSOW", csow, "CSOW");
  t.letters("CSSM", cssm, "CSSMCH");
  t.letters("CSTP", cstp, "CSTP - r real, i integer, s string");
  t.letters("CSAS", csas, "CSAS - values assigned: a all, s some, n none");
  t.letters("CSVT", csvt, "CSVPQTYPE - value, price or quantity");
  t.ints("CSCL", cscl, "CSCHLEN - characters of a string element");
  t.letters("CSNU", csnu, "CSNUD");
  t.ints("CSMD", csmd, "CSMPDM - domain of a mapping");
  t.ints("CSMC", csmc, "CSMPCD - codomain of a mapping");
  t.letters("CSIU", csiu, "CSIUFM - updated during a simulation");
  t.ints("CSDI", csdi, "CSDIF - not a parameter");
  t.chars("CSLB", cslb, 80, "CSLB - coefficient labels");
  // Lines up with the other columns because `restrictions_of` adds one start per coefficient,
  // including a 0 for those without a range.
  t.ints("CSRP", ranges.starts, "CSVRP - start and number of range restrictions");
  t.letters("CSRT", ranges.texts, "CSVRST - range restrictions");
  t.one("NUCS", size_of(m.coefficients.size()), "Number of user coefficients");
  t.letters("CSPI", cspi, "CSPOSTSIM - post-simulation coefficients");
  t.chars("CSMT", csmt, 2, "CSMPTP - mapping types");
  t.letters("CSRC", csrc, "Coefficients whose initial values are range-tested");
}

// Set expressions, when a set has one.
void write_set_expressions(const model& m, table_writer& t) {
  // As soon as one set has an expression, NTSE and NSSG get a row for every set. If only the
  // second of three sets has one, of three terms, NTSE is 0, 3, 0.
  if (std::none_of(m.sets.begin(), m.sets.end(), [](const set_t& s) { return !s.expression.empty(); })) return;
  std::vector<int32_t> ntse, sxpa, nssg;
  std::vector<std::string> ssga;
  for (const auto& s : m.sets) {
    ntse.push_back(size_of(s.expression.size()));
    sxpa.insert(sxpa.end(), s.expression.begin(), s.expression.end());
    nssg.push_back(size_of(s.singletons.size()));
    ssga.insert(ssga.end(), s.singletons.begin(), s.singletons.end());
  }
  t.ints("NTSE", ntse, "NTermsSetExp");
  t.ints("SXPA", sxpa, "SetExpArray");
  t.ints("NSSG", nssg, "NumSetSingleton");
  t.chars("SSGA", ssga, 12, "SetSingletonArray");
}

// Sets, their fixed elements and their expressions, when the model has any.
void write_sets(const model& m, table_writer& t) {
  // The columns have one row per set, except STEL and LSTL, which have one row per element of the
  // listed sets, joined in set order.
  if (m.sets.empty()) return;
  std::vector<std::string> stnm, stlb, steh, sttm;
  std::vector<int32_t> szub, elad, stef, stis, stie, stsi, stei, stzc;
  std::string elst, sttp, stzs, stps;
  std::vector<std::string> stel, lstl;
  for (const auto& s : m.sets) {
    stnm.push_back(s.name);
    szub.push_back(s.size_bound);
    // One-based address in the joined element list, taken before this set's own elements are
    // added. A listed set of three elements, a read set and another listed set get 1, 0 and 4.
    elad.push_back(s.fixed ? size_of(stel.size()) + 1 : 0);
    stlb.push_back(s.label);
    // Only a set that is neither listed nor built at run time has its names on a file. The others
    // get a blank header and file 0 whatever their fields hold.
    const bool read = !s.fixed && s.code == 0;
    steh.push_back(read ? s.header : "");
    stef.push_back(read ? s.file : 0);
    // `fixed` wins over `code`, and 'r' remains for a set with neither, so the letter can be one
    // of the run-time codes as well as f or r.
    elst += s.fixed ? 'f' : (s.code != 0 ? s.code : 'r');
    sttp += s.type;
    sttm.push_back(s.stem);
    // A status given in the model wins. Otherwise listed sets get 'f' and all others 'e',
    // including sets built at run time that were given no status.
    stzs += s.size_status != 0 ? s.size_status : (s.fixed ? 'f' : 'e');
    stps += 'n';
    stis.push_back(s.iscn);
    stie.push_back(s.iecn);
    stsi.push_back(s.isin);
    stei.push_back(s.iein);
    stzc.push_back(s.size_coefficient);
    // Short and long names are added in pairs, so one address in ELAD serves both STEL and LSTL.
    for (const auto& [shortname, longname] : s.elements) {
      stel.push_back(shortname);
      lstl.push_back(longname);
    }
  }
  t.chars("STNM", stnm, 12, "STNAM - set names");
  t.ints("SZUB", szub, "STSZUB - size or its upper bound");
  t.ints("ELAD", elad, "STADD - address of the first element in STEL");
  t.chars("STLB", stlb, 80, "STLB - set labels");
  t.chars("STEH", steh, 4, "STELHD - header of the element names");
  t.ints("STEF", stef, "STELFN - file of the element names");
  t.letters("ELST", elst, "STELST - f fixed, r read");
  t.letters("STTP", sttp, "STTP - n ordinary, i intertemporal");
  t.ints("STIS", stis, "STISCN");
  t.ints("STIE", stie, "STIECN");
  t.ints("STSI", stsi, "STISIN");
  t.ints("STEI", stei, "STIEIN");
  t.chars("STTM", sttm, 6, "STISTM - stems of intertemporal elements");
  t.ints("STZC", stzc, "STSZCN - coefficient giving the size");
  t.letters("STZS", stzs, "STSZST - size f fixed, e from the elements");
  t.letters("STPS", stps, "STPOSTSIM - post-simulation sets");
  t.chars("STEL", stel, 12, "Fixed set elements");
  t.chars("LSTL", lstl, 40, "Long names of the fixed set elements");
  write_set_expressions(m, t);
}

// Subsets (always).
void write_subsets(const model& m, table_writer& t) {
  // There is no early return here: a model without subsets still gets these headers, with zero
  // rows.
  std::vector<int32_t> ssls, ssbs, ssef;
  std::vector<std::string> sseh;
  std::string ssps, sstp;
  for (const auto& s : m.subsets) {
    ssls.push_back(s.small);
    ssbs.push_back(s.big);
    // File 0 and a blank header go together: no subset takes element numbers from a file.
    ssef.push_back(0);
    sseh.push_back("");
    ssps += 'n';
    sstp += s.how;
  }
  t.ints("SSLS", ssls, "SSLTSN - small set of each subset");
  t.ints("SSBS", ssbs, "SSBGSN - big set of each subset");
  t.ints("SSEF", ssef, "SSENFN - file of element numbers");
  t.chars("SSEH", sseh, 4, "SSENHD - header of element numbers");
  t.letters("SSPS", ssps, "SSPOSTSIM - post-simulation subsets");
  t.letters("SSTP", sstp, "SSTP - e by elements");
}

// Logical files, when the model has any, and their updated versions (always).
void write_logical_files(const model& m, table_writer& t) {
  // Only the declarations depend on there being a file; FLUS at the end is written in either case.
  if (!m.files.empty()) {
    std::vector<std::string> fltp, flln, flan, flto;
    std::string flsm, flst, flfm, flsp;
    for (const auto& f : m.files) {
      flsm += 'y';
      fltp.push_back(f.origin);
      flst += 'u';
      flfm += f.form;
      flln.push_back(f.name);
      // Actual names stay blank because FLST marks each file 'u', its name coming from the Command
      // file.
      flan.push_back("");
      flto.push_back("");
      flsp += ' ';
    }
    t.letters("FLSM", flsm, "FLSM - declaration accepted");
    t.chars("FLTP", fltp, 3, "FLTYP - old or new");
    t.letters("FLST", flst, "FLSTAT - u actual name from the Command file");
    t.letters("FLFM", flfm, "FLFM - h header-array");
    t.chars("FLLN", flln, 20, "FLLNAM - logical names");
    t.chars("FLAN", flan, 40, "FLANAM - actual names");
    t.chars("FLTO", flto, 3, "FLTOO - order of a new text file");
    t.letters("FLSP", flsp, "FLSPSP - separator of a spreadsheet file");
  }
  // A file gives an updated version when a READ takes from it a coefficient that a
  // simulation updates.
  std::string flus(m.files.size() + 1, 'n');
  // File and coefficient numbers count from 1, so 0 means none, and such a read marks nothing. One
  // updated coefficient is enough to mark the file, and repeated reads change nothing more.
  for (const auto& rd : m.reads)
    if (rd.file >= 1 && static_cast<size_t>(rd.file) <= m.files.size() && rd.coefficient >= 1 &&
        m.coefficients[static_cast<size_t>(rd.coefficient - 1)].updated)
      flus[static_cast<size_t>(rd.file - 1)] = 'y';
  // Has one row more than there are files, and that last row stays 'n', so the header has a row
  // even without files. With two files and an updated coefficient read from the first, it is
  // "ynn".
  t.letters("FLUS", flus, "FLUDST - updated versions produced");
}

// Reads, when the model has any.
void write_reads(const model& m, table_writer& t) {
  if (m.reads.empty()) return;
  const int32_t numrd = size_of(m.reads.size());
  const auto rows = m.reads.size();
  // RDAG and RDEI are matrices of 7 columns and need their full size at once, because
  // `argument_slots` stores by position. RDEI stays zero.
  std::vector<int32_t> rdfn, rdag(rows * 7), rdei(rows * 7, 0);
  std::vector<std::string> rdhd, rdln;
  std::string rdin, rdtp, rdih;
  for (size_t r = 0; r < rows; ++r) {
    const auto& rd = m.reads[r];
    rdfn.push_back(rd.file);
    argument_slots(rd.args, r, rows, rdag);
    rdin += 'y';  // read in the preliminary pass and the first calculation
    rdhd.push_back(rd.header);
    // A coefficient with a domain set is a set mapping, and its read is marked 'e'; any other read
    // gets a blank. The coefficient number must be at least 1, as it is used as an index less one.
    rdtp += m.coefficients[static_cast<size_t>(rd.coefficient - 1)].map_domain > 0 ? 'e' : ' ';  // by elements
    // The long name of the header is the coefficient's label, cut to 70 characters here although
    // CSLB keeps 80.
    rdln.push_back(m.coefficients[static_cast<size_t>(rd.coefficient - 1)].label);
    rdih += 'n';
  }
  t.ints("RDFN", rdfn, "RDFLN - file read from");
  t.ints("RDAG", rdag, numrd, 7, "RDARG - argument sets");
  t.ints("RDEI", rdei, numrd, 7, "RDSETELTISIN - sets of fixed elements");
  t.letters("RDIN", rdin, "RDINIT - initial reads");
  t.chars("RDHD", rdhd, 4, "RDHD - headers read");
  t.letters("RDTP", rdtp, "RDTP - kind of read");
  t.chars("RDLN", rdln, 70, "RDLNM - long names of the headers read");
  t.letters("RDIH", rdih, "RDIFHEADEREXISTS");
}

// Transfers, when the model has any.
void write_transfers(const model& m, table_writer& t) {
  // One row per transfer in model order; both file numbers refer to rows of the logical-file
  // table.
  if (m.transfers.empty()) return;
  std::vector<int32_t> f1, f2;
  std::vector<std::string> hd;
  for (const auto& tr : m.transfers) {
    f1.push_back(tr.from);
    f2.push_back(tr.to);
    hd.push_back(tr.header);
  }
  t.ints("TRF1", f1, "TRFLN1 - file transferred from");
  t.ints("TRF2", f2, "TRFLN2 - file transferred to");
  t.chars("TRHD", hd, 4, "TRHD - headers transferred");
  t.letters("TRIH", std::string(m.transfers.size(), 'n'), "TRIFHEADEREXISTS");
}

// Writes, when the model has any.
void write_writes(const model& m, table_writer& t) {
  if (m.writes.empty()) return;
  const int32_t numwr = size_of(m.writes.size());
  const auto rows = m.writes.size();
  std::vector<int32_t> wrfn, wrag(rows * 7), wrei(rows * 7, 0), wrcn, wrtn;
  std::vector<std::string> wrhd, wrln, wrlb;
  std::string wrvl, wrtb, wrvr, wrtp, wrmt;
  for (size_t w = 0; w < rows; ++w) {
    const auto& wr = m.writes[w];
    const auto& c = m.coefficients[static_cast<size_t>(wr.coefficient - 1)];
    wrfn.push_back(wr.file);
    wrhd.push_back(wr.header);
    wrvl += 'c';
    // The same label serves as the long name of the header, cut to 70 characters, and as the label
    // of the write, cut to 80.
    wrln.push_back(c.label);
    wrlb.push_back(c.label);
    argument_slots(wr.args, w, rows, wrag);
    wrcn.push_back(wr.coefficient);
    wrtb += 'n';
    // No write is a table write: WRTB is 'n' and this count 0 in each row, which is why WRCV, the
    // joined list it would split, has no rows.
    wrtn.push_back(0);
    wrvr += 'n';
    wrtp += 'c';
    wrmt += ' ';
  }
  t.ints("WRFN", wrfn, "WRFLN - file written to");
  t.chars("WRHD", wrhd, 4, "WRHD - headers written");
  t.letters("WRVL", wrvl, "WRVLTP - c coefficient");
  t.chars("WRLN", wrln, 70, "WRLN - long names of the headers written");
  t.chars("WRLB", wrlb, 80, "WRLB - labels of the writes");
  t.ints("WRAG", wrag, numwr, 7, "WRARG - argument sets");
  t.ints("WREI", wrei, numwr, 7, "WRSETELTISIN - sets of fixed elements");
  t.ints("WRCN", wrcn, "WRCSN - coefficient written");
  t.letters("WRTB", wrtb, "WRTABLETYPE - n not a table");
  t.ints("WRTN", wrtn, "NUMCVWRITETABLE");
  t.ints("WRCV", {}, "CVWRITETABLE - coefficients of table writes");
  t.letters("WRVR", wrvr, "WRVAR - a variable is written");
  t.letters("WRTP", wrtp, "WRTP - kind of write");
  t.letters("WRMT", wrmt, "WRMAPTP");
}

// Displays, when the model has any.
void write_displays(const model& m, table_writer& t) {
  // The label comes from the coefficient displayed, while the argument sets come from the display
  // itself.
  if (m.displays.empty()) return;
  const int32_t numds = size_of(m.displays.size());
  const auto rows = m.displays.size();
  std::vector<std::string> dslb;
  std::vector<int32_t> dsag(rows * 7), dsei(rows * 7, 0), dscn;
  for (size_t d = 0; d < rows; ++d) {
    const auto& ds = m.displays[d];
    dslb.push_back(m.coefficients[static_cast<size_t>(ds.coefficient - 1)].label);
    argument_slots(ds.args, d, rows, dsag);
    dscn.push_back(ds.coefficient);
  }
  t.chars("DSLB", dslb, 80, "DSLB - labels of the displays");
  t.ints("DSAG", dsag, numds, 7, "DSARG - argument sets");
  t.ints("DSEI", dsei, numds, 7, "DSSETELTISIN - sets of fixed elements");
  t.ints("DSCN", dscn, "DSCSN - coefficient displayed");
}

// Variables, when the model has any.
void write_variables(const model& m, table_writer& t) {
  if (m.variables.empty()) return;
  std::vector<std::string> vcnm, vclb, vclc;
  std::vector<int32_t> vnin, vstn, ncsv, csmv, vclv, vcbe;
  std::string vcst, vcpg, vcvt, vctp, vcho, cvtp, bvtp;
  // One list per variable, in variable order. NCSV holds their lengths and CSMV the lists joined,
  // so a variable in no submatrix has a 0 and adds nothing.
  const auto csmvc = coefficients_of_variables(m);
  for (size_t v = 0; v < m.variables.size(); ++v) {
    const variable_t& x = m.variables[v];
    vcnm.push_back(x.name);
    vcst += x.status;
    vnin.push_back(size_of(x.args.size()));
    vstn.insert(vstn.end(), x.args.begin(), x.args.end());
    vcpg += 'y';
    vclb.push_back(x.label);
    ncsv.push_back(size_of(csmvc[v].size()));
    csmv.insert(csmv.end(), csmvc[v].begin(), csmvc[v].end());
    vclv.push_back(x.levels);
    // The test comes first because levels 0 means there is no such coefficient, and indexing with
    // it less one would leave the table. Such a variable gets a blank name.
    vclc.push_back(x.levels > 0 ? m.coefficients[static_cast<size_t>(x.levels - 1)].name : "");
    vcvt += x.vpq;
    vcbe.push_back(x.backsolve_equation);
    vctp += x.change;
    vcho += 'n';
    // These two columns skip variables, so their rows are not variable numbers. Variables with
    // status c, b, c and change p, c, p give CVTP "pp" and BVTP "pcp". A variable with another
    // status appears in neither.
    if (x.status == 'c') cvtp += x.change;
    if (x.status == 'c' || x.status == 'b') bvtp += x.change;
  }
  t.chars("VCNM", vcnm, 15, "VCNAM - variable names");
  t.letters("VCST", vcst, "VCSTAT - c condensed, b backsolved, s substituted, o omitted");
  t.ints("VNIN", vnin, "VCNIND - number of arguments");
  t.ints("VSTN", vstn, "VCSTN - argument sets, joined");
  t.letters("VCPG", vcpg, "VCPGCH - in the equations system");
  t.chars("VCLB", vclb, 80, "VCLB - variable labels");
  t.ints("NCSV", ncsv, "NCSMVC - coefficients of the variable's submatrices");
  t.ints("CSMV", csmv, "CSMVC - coefficients of the submatrices, joined");
  t.ints("VCLV", vclv, "VCLEV - coefficient of the levels values");
  t.chars("VCLC", vclc, 16, "VCLEVC - name of the levels coefficient");
  t.letters("VCVT", vcvt, "VCVPQTYPE - value, price or quantity");
  t.ints("VCBE", vcbe, "VCBSEQ - equation backsolved for the variable");
  t.letters("VCTP", vctp, "VCTP - p percentage change, c change");
  t.letters("VCHO", vcho, "VCHASIOS");
  t.letters("CVTP", cvtp, "CVCTP - kind of change of the condensed variables");
  t.letters("BVTP", bvtp, "BVCTP - kind of change of the kept variables");
}

// Equations and the occurrence lists, when the model has equations. Submatrices are numbered
// in the order of the equations and, within one, of its variables. "EOIN": per equation,
// the variables of its submatrices (ENSB of them); "VOIN" and "VOSI": the same occurrences
// by variable, then by equation: the equation and the submatrix.
void write_equations(const model& m, table_writer& t) {
  // Equations and both occurrence lists are left out together when there is no equation.
  if (m.equations.empty()) return;
  std::vector<std::string> eqnm, eqlb;
  std::vector<int32_t> enin, estn, ensb, eoin;
  std::string eqst, eqpg;
  struct occurrence {
    int32_t variable, equation, submatrix;
  };
  std::vector<occurrence> by_variable;
  for (size_t e = 0; e < m.equations.size(); ++e) {
    const equation_t& q = m.equations[e];
    eqnm.push_back(q.name);
    eqlb.push_back(q.label);
    eqst += q.status;
    enin.push_back(size_of(q.args.size()));
    estn.insert(estn.end(), q.args.begin(), q.args.end());
    eqpg += 'y';
    ensb.push_back(size_of(q.submatrices.size()));
    for (const auto& sm : q.submatrices) {
      eoin.push_back(sm.variable);
      // Both numbers count from 1. The submatrix number is the length of `eoin` just after the
      // variable was added, so it runs through the whole model and does not restart with each
      // equation.
      by_variable.push_back({sm.variable, size_of(e + 1), size_of(eoin.size())});
    }
  }
  // The sort must be stable to keep the equations of one variable in order. If equation 1 uses
  // variables 2 and 1 and equation 2 uses variable 2, EOIN is 2, 1, 2; after sorting, VOIN is 1,
  // 1, 2 and VOSI is 2, 1, 3.
  std::stable_sort(by_variable.begin(), by_variable.end(),
                   [](const occurrence& a, const occurrence& b) { return a.variable < b.variable; });
  std::vector<int32_t> voin, vosi;
  for (const auto& o : by_variable) {
    voin.push_back(o.equation);
    vosi.push_back(o.submatrix);
  }
  t.chars("EQNM", eqnm, 20, "EQNAM - equation names");
  t.chars("EQLB", eqlb, 80, "EQLB - equation labels");
  t.letters("EQST", eqst, "EQSTAT - c in the condensed system");
  t.ints("ENIN", enin, "EQNIND - number of arguments");
  t.ints("ESTN", estn, "EQSTN - argument sets, joined");
  t.letters("EQPG", eqpg, "EQPGCH - in the equations system");
  t.ints("ENSB", ensb, "EQNSUBMAT - submatrices of each equation");
  t.ints("EOIN", eoin, "EQOCCINFO - variable of each submatrix, equation after equation");
  t.ints("VOIN", voin, "VCOCCINFO - equations of each variable, variable after variable");
  t.ints("VOSI", vosi, "VCOCCSINFO - submatrix of each occurrence in VCOCCINFO");
}

// Updates, when the model has any: "UDCV" holds what each update uses, its coefficients as
// their numbers and then its variables as minus their numbers.
void write_updates(const model& m, table_writer& t) {
  if (m.updates.empty()) return;
  std::string udtp;
  std::vector<int32_t> udlc, udnc, udcp, udcv;
  for (const auto& u : m.updates) {
    udtp += u.kind;
    udlc.push_back(u.coefficient);
    udnc.push_back(size_of(u.coefficients.size() + u.variables.size()));
    // The start is taken before the entries are added and counts from 1. An update using
    // coefficient 5 and variables 2 and 3, followed by one using variable 4, gives UDNC 3, 1, UDCP
    // 1, 4 and UDCV 5, -2, -3, -4.
    udcp.push_back(size_of(udcv.size()) + 1);
    udcv.insert(udcv.end(), u.coefficients.begin(), u.coefficients.end());
    // The sign is the only thing that separates a variable from a coefficient in the joined list,
    // which works because numbers start at 1.
    for (int32_t v : u.variables) udcv.push_back(-v);
  }
  t.letters("UDTP", udtp, "UDTP - p product update, c change update");
  t.ints("UDLC", udlc, "UDLSCN - coefficient updated");
  t.ints("UDNC", udnc, "UDNCVI - coefficients and variables used");
  t.ints("UDCP", udcp, "UDCVIP - start in UDCVI");
  t.ints("UDCV", udcv, "UDCVI - coefficients and (negative) variables used, joined");
}

// Complementarities: a column of 11 integers each (layout at complementarity_t) and a
// 63-character description, its name in characters 4 to 23 and its label after them; with
// complementarities a column of 2 reals each, the bound first.
void write_complementarities(const model& m, table_writer& t) {
  std::vector<int32_t> cpin;
  std::vector<std::string> cpch;
  std::vector<float> cpre;
  for (const auto& c : m.complementarities) {
    // Matrices are stored by column, so appending complementarity after complementarity builds
    // them directly. The bound is narrowed to a 4-byte real, and the second real is unused and 0.
    cpre.insert(cpre.end(), {static_cast<float>(c.bound), 0.0f});
    // Must hold exactly 11 values, or the shape check in `matrix` throws. Variable 3 with a lower
    // bound over set 2, releasing variable 7, gives 3, 1, 7, 1, 2 and six zeros; without a set the
    // fourth and fifth are 0.
    const std::vector<int32_t> column{c.variable, c.kind, c.released, c.set == 0 ? 0 : 1, c.set, 0, 0, 0, 0, 0, 0};
    cpin.insert(cpin.end(), column.begin(), column.end());
    // Three blanks and the name are brought to 23 characters first, so the label starts at
    // character 24 however short the name is. Of the 63 characters, 40 are left for the label.
    cpch.push_back(padded("   " + c.name, 23) + c.label);
  }
  t.ints("CPIN", cpin, 11, size_of(m.complementarities.size()), "CPINT - complementarities");
  t.chars("CPCH", cpch, 63, "CPCHAR - complementarities");
  // CPIN and CPCH are written even when empty, but CPRE is left out when there is no
  // complementarity.
  if (!m.complementarities.empty())
    t.reals("CPRE", cpre, 2, size_of(m.complementarities.size()), "CPREAL - bound of each complementarity");
}

// The compiled formulas and assertions, one header of token records each (read by the
// arithmetic-error report); each is checked by printing it back first.
void write_statement_texts(const model& m, table_writer& t) {
  for (size_t k = 0; k < m.formulas.size(); ++k) {
    const formula_t& f = m.formulas[k];
    // A formula without text is skipped but keeps its number: the header name is made from the
    // position among all formulas and assertions, so if only the third has text, its header is
    // that of number 3.
    if (f.text.empty()) continue;
    const auto number = static_cast<int32_t>(k + 1);
    const std::vector<std::string> records = statement_records(m, number);
    check_render_back(m, number, records);
    // An assertion has left side 0, so this test also keeps the coefficient table from being
    // indexed with -1.
    const std::string what = f.lhs > 0 ? "formula for " + m.coefficients[static_cast<size_t>(f.lhs - 1)].name
                                       : "assertion \"" + f.label + "\"";
    t.chars(statement_header(number), records, 4, "Token records of the " + what);
  }
}

// The table file: every table family in the order the reader expects.
void write_tables(const model& m, table_writer& t) {
  // Some families leave themselves out when empty, others write zero rows; each function below
  // decides that for itself.
  write_creation(m, t);
  const range_restrictions ranges = restrictions_of(m);
  write_counts_and_settings(m, ranges, t);
  write_statement_groups(m, t);
  write_formulas(m, t);
  write_loops(m, t);
  write_coefficients(m, ranges, t);
  write_sets(m, t);
  write_subsets(m, t);
  write_logical_files(m, t);
  write_reads(m, t);
  write_transfers(m, t);
  write_writes(m, t);
  write_displays(m, t);
  write_variables(m, t);
  write_equations(m, t);
  write_updates(m, t);
  write_complementarities(m, t);
  write_statement_texts(m, t);
}


}  // namespace

// Writes the file as a sequence of records: a marker record of four characters opens each group,
// and the data records after it start with four blanks. Values carry no names, so the order and
// width of the fields are the format.
void write_statement_file(const model& m, const std::filesystem::path& axs) {
  const int32_t unit = free_unit();
  unit_io::open_options o;
  o.status = "replace";
  o.form = "unformatted";
  o.action = "write";
  std::string iomsg;
  if (unit_io::open(unit, axs.string(), o, iomsg) != 0) throw std::runtime_error("cannot write " + axs.string() + ": " + iomsg);
  auto put = [&](const record& r) {
    if (unit_io::write_record(unit, r.bytes()) != 0) {
      // The unit is closed before the exception leaves, since nothing further up knows its number;
      // left open, it would be lost to `free_unit`.
      unit_io::close(unit, true);
      throw std::runtime_error("write error on " + axs.string());
    }
  };
  // A marker has its name where data records have the four blanks, so the first four characters
  // tell the two kinds of record apart.
  auto marker = [&](const char* name) { put(record().text(name, 4)); };
  const std::string_view lead = "    ";  // the four characters before each group record
  const auto numst = size_of(m.sets.size());
  const simulation_counts sc = simulation_counts_of(m);
  const auto numeq = size_of(m.equations.size());

  marker("XSVN");
  put(record().text(lead, 4).i32(m.id.version));

  marker("BENF");
  put(record().text(lead, 4).i32(sc.numcvc).i32(sc.xcvcsn).i32(sc.numbvc).i32(sc.xbvcsn));
  put(record().text(lead, 4).i32(size_of(m.statements.size())).i32(total_csr(m)).i32(sc.tcsmvc));
  put(record().text(lead, 4).i32(size_of(m.index_names.size())));
  put(record().text(lead, 4).i32(size_of(m.formulas.size())));
  // The count is given twice because EOIN and VOIN hold the same occurrences in two orders and so
  // have the same length.
  put(record().text(lead, 4).i32(sc.submatrices).i32(sc.submatrices));  // the two occurrence lists

  marker("KVEN");
  {
    record r;
    r.text(lead, 4);
    // In the order of `limit_names`. Nine integers after the lead make a record of 40 bytes.
    for (int32_t v : m.limits) r.i32(v);
    put(r);
  }

  marker("BPNF");
  {
    record r;
    r.text(lead, 4);
    // In the order of `flag_names`. Seventeen logicals of four bytes after the lead make 72 bytes.
    for (bool f : m.flags) r.logical(f);
    put(r);
  }
  // Fifteen counts known by position only, 64 bytes with the lead. The order differs from that of
  // PGCN in the table file, so a change to one cannot simply be copied to the other.
  put(record()
          .text(lead, 4)
          .i32(size_of(m.coefficients.size()))
          .i32(size_of(m.variables.size()))
          .i32(numeq)
          .i32(size_of(m.files.size()))
          .i32(numst)
          .i32(size_of(m.subsets.size()))
          .i32(size_of(m.reads.size()))
          .i32(size_of(m.writes.size()))
          .i32(size_of(m.displays.size()))
          .i32(sc.nvcstn)
          .i32(sc.neqstn)
          .i32(total_arguments(m))
          .i32(m.assertions)
          .i32(size_of(m.transfers.size()))
          .i32(size_of(m.complementarities.size())));
  // The equation count is repeated as NEQPG because `write_equations` marks each equation 'y' in
  // EQPG; `tnumce` counts only those of the condensed system.
  put(record()
          .text(lead, 4)
          .i32(numeq)  // NEQPG
          .i32(size_of(m.displays.size()))
          .i32(size_of(m.writes.size()))
          .i32(sc.tnumce)
          .i32(0));  // NEQSTP
  put(record().text(lead, 4).text(m.id.information_file, 512));
  put(record().text(lead, 4).text(m.id.date, 40));

  // The statements, each an 11-byte record: four blanks, kind, number, qualifier.
  marker("BCBC");
  for (size_t g = 0; g < m.statements.size(); ++g) {
    const auto& s = m.statements[g];
    // The number is the one-based position among all statements, the same as the row in IGTP and
    // its companions, and not the number within the kind, which only IGTN holds.
    put(record().text(lead, 4).text(s.kind, 2).i32(static_cast<int32_t>(g + 1)).text(std::string(1, s.qualifier), 1));
  }
  // Closing can fail after every write has succeeded, and the file may then be incomplete, so this
  // counts as an error too.
  if (unit_io::close(unit, false) != 0) throw std::runtime_error("cannot close " + axs.string());
}

// Prepares a header-array file, lets `write_headers` fill it and then undoes the preparation. The
// callback receives the unit only while it is open and must not close it or keep it.
void write_har_file(const std::filesystem::path& path, const std::function<void(int32_t unit)>& write_headers) {
  const int32_t unit = free_unit();
  unit_io::open_options o;
  o.status = "replace";
  o.form = "unformatted";
  o.access = "stream";
  std::string iomsg;
  if (unit_io::open(unit, path.string(), o, iomsg) != 0) throw std::runtime_error("cannot write " + path.string() + ": " + iomsg);
  // Positions on a stream count from 1, so this is the start of the file.
  har_stream::set_pos(unit, 1);
  // The index belongs to the unit and is removed again in `restore_t`, so that none stays behind
  // under a number `free_unit` may hand out again.
  har_files::ensure_har_file_index(unit);
  // No echo line per header.
  std::string errmes, echo(5, ' ');
  // The present setting has to be fetched before it is turned off; in the other order "off" would
  // be what gets restored.
  qdeha(echo, errmes);
  qdseha("off", errmes);
  // Its destructor runs on a normal return and when `write_headers` throws, so the echo setting,
  // the unit and the index are put back in both cases. It is created only after the open has
  // succeeded, so a failed open leaves nothing to undo.
  struct restore_t {
    int32_t unit;
    std::string echo;
    ~restore_t() {
      // Receives the message of the restoring call and is dropped, since a destructor must not
      // throw while another exception may be on its way.
      std::string e;
      qdseha(echo, e);
      unit_io::close(unit, false);
      har_files::remove_har_file_index(unit);
    }
  } restore{unit, echo};
  write_headers(unit);
}

void write_table_file(const model& m, const std::filesystem::path& axt) {
  write_har_file(axt, [&](int32_t unit) {
    // Built inside the callback because the unit number does not exist before the file is open. An
    // exception from any table passes through `write_har_file`, which still closes the file.
    table_writer t(unit);
    write_tables(m, t);
  });
}

void write_aux_files(const model& m, const std::filesystem::path& root) {
  // The suffix is appended to the whole root rather than replacing an extension, so "run.1" gives
  // "run.1.axs". If the statement file fails, the exception leaves here and the table file is not
  // touched.
  write_statement_file(m, std::filesystem::path(root.string() + ".axs"));
  write_table_file(m, std::filesystem::path(root.string() + ".axt"));
}

}  // namespace auxwriter
