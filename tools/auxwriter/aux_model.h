// A model as the model compiler describes it to the model program: its identity, flags,
// sets, subsets, logical files, coefficients, variables, equations and statements in source
// order, with the per-kind tables (reads, writes, displays, transfers, formulas, loops,
// updates) that the statements refer to. `model_builder` appends statements and keeps every count, number
// and cross-reference consistent; `model_from_json` reads a readable model description
// (models/<name>/<name>.json) through the same builder.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace auxwriter {

// What ties the auxiliary files to one run of the model compiler and to the runtime.
struct identity_t {
  int32_t version = 62;                           // statement-file version the runtime requires
  std::string date = "at 01:06:01 on 31-DEC-2019"; // creation date on both files (40 characters)
  int32_t release = 120004;                       // release of the compiler (second value of XXPR)
  int32_t release_first = 62;                     // first value of XXPR
  std::string compiler = "GF64";                  // compiler code (XXCP)
  std::string creator = "MERIX";                  // creation information (XXCR, XXCD): program,
  std::string release_text = "<QUORLAN Release 12.0.004   March 2019>";  // its release, and the date
  char current_edition = 'y';                     // 90CD
  std::string mxi_file = "model.mxi";             // TSFN element 1
  std::string sti_file;                           // TSFN element 2 (blank: none)
  std::string information_file = "model.inf";     // INFFIL of the statement file
  int32_t precision = 4;                          // COPR: bytes of a real coefficient value
  int32_t max_storage_rank = 7;                   // MXDP
  char converted_ifs = 'n';                       // CITS
  char stack_evaluation = 'n';                    // SVFM
};

// The seventeen model-wide flags of the statement file, in file order.
inline constexpr std::array<const char*, 17> flag_names = {
    "PGDODS", "PGDOEQ", "PGDOUD", "SKPSMD", "PGDSIM", "PGDOST", "LOWMEM", "PGDOWR", "NDEWK",
    "EXTUF",  "EXTIF",  "ANYINU", "UCSHM",  "PCSHM",  "OLDTX",  "PGDOAS", "ALLEXS"};
// The nine interpreter limits of the statement file, in file order.
inline constexpr std::array<const char*, 9> limit_names = {"MXKVRS", "MXKVIS", "MXKVLG", "MXKVOP", "MXKVIN",
                                                          "MXKVRC", "MXKVIC", "MXKVNS", "MXKVSTR"};

struct file_t {
  std::string name;          // logical name (20 characters)
  std::string origin = "old"; // "old" or "new"
  char form = 'h';           // 'h' header-array, 't' text
  std::string label;         // for the reader of the description only
};

struct set_t {
  std::string name, label;
  bool fixed = false;        // elements fixed in the table file ('f'), else read from a file ('r')
  int32_t size_bound = 0;    // the fixed size, or the declared maximum of a read set
  int32_t file = 0;          // logical file of the element names (read sets)
  std::string header;        // header of the element names on that file
  std::vector<std::pair<std::string, std::string>> elements; // fixed sets: short and long names
  // Sets built at run time (0 / empty for listed and read sets).
  char type = 'n';           // 'n' ordinary, 'i' intertemporal
  char code = 0;             // element code other than 'f' / 'r': 'i', '=', 'E', 'p', 'R', 'F', 'u'
  char size_status = 0;      // 'f', 'c' or 'e' (default: 'f' for listed sets, 'e' for read ones)
  int32_t size_coefficient = 0;
  int32_t iscn = 0, iecn = 0, isin = 0, iein = 0;  // STIS, STIE, STSI, STEI
  std::string stem;          // STTM: stem of intertemporal names, or "d" / "u" of a ranked set
  std::vector<int32_t> expression;       // terms of its set expression
  std::vector<std::string> singletons;   // the expression's singleton elements
};

struct subset_t {
  int32_t small = 0, big = 0;
  char how = 'e';            // 'e' by elements
};

struct coefficient_t {
  std::string name, label;
  std::vector<int32_t> args; // argument set numbers
  std::string range;         // restriction text, e.g. "GE0LE1"; empty for none
  bool computed = false;     // some formula of the model writes it
  char type = 'r';           // 'r' real, 'i' integer
  int32_t map_domain = 0, map_codomain = 0;  // a set mapping: its domain and codomain sets
  bool updated = false;      // changed during a simulation (an UPDATE, or a levels variable's values)
};

struct variable_t {
  std::string name, label;   // name up to 15 characters
  std::vector<int32_t> args; // argument set numbers
  char change = 'p';         // 'p' percentage change, 'c' ordinary change
  int32_t levels = 0;        // coefficient holding a levels variable's levels values, else 0
  char status = 'c';         // 'c' condensed: in the system the program solves; 'b' backsolved
  char vpq = 'u';            // 'v' value, 'p' price, 'q' quantity, 'n' none, 'u' unspecified
  int32_t backsolve_equation = 0;  // a backsolved variable's equation (that equation is not condensed)
};

// The block of an equation's matrix that belongs to one variable, and the coefficients its
// entries are made of.
struct submatrix_t {
  int32_t variable = 0;
  std::vector<int32_t> coefficients;
};

struct equation_t {
  std::string name, label;   // name up to 20 characters
  std::vector<int32_t> args; // argument set numbers
  std::vector<submatrix_t> submatrices;  // the variables occurring in it, in order
  char status = 'c';         // 'c' in the condensed system
};

struct update_t {
  int32_t coefficient = 0;   // the coefficient updated
  char kind = 'p';           // 'p' product update, 'c' change update
  std::vector<int32_t> coefficients, variables;  // what its right side uses
};

// One statement group: kind code, number within its kind, MXI position, coefficient list.
struct statement_t {
  std::string kind;          // "fl", "st", "ss", "cs", "rd", "wr", "ds", "tr", "fm", "zd", "lp"
  int32_t tbn = 0;
  int32_t line = 0, column = 1;
  std::vector<int32_t> csr;
  char qualifier = ' ';      // 'b' / 'e' for a loop begin / end
};

struct read_t {
  int32_t coefficient = 0, file = 0;
  std::string header;
  std::vector<int32_t> args; // argument sets (the coefficient's own unless given)
};
struct write_t {
  int32_t coefficient = 0, file = 0;
  std::string header;
  std::vector<int32_t> args;
};
struct display_t {
  int32_t coefficient = 0;
  std::vector<int32_t> args;
};
struct transfer_t {
  int32_t from = 0, to = 0;
  std::string header;
};
struct formula_t {
  int32_t lhs = 0;           // 0 for an assertion
  std::string label;         // assertion label
  // The statement in the model language (statement_text.h), for its token records; empty:
  // none are written. An assertion's text is its quantifiers and condition.
  std::string text;
};
struct loop_t {
  int32_t ig = 0, index = 0, set = 0, matching = 0, level = 0;
  char type = 'b';
  std::string name;
};

// A complementarity: the levels variable `variable` held at or above (lower) or at or below
// (upper) the levels value `bound`, component by component over its argument set; while a
// component is at its bound it is exogenous and the same component of `released` (the
// variable that gives way) is endogenous. Its table column (CPINT) holds 1 the bounded
// variable, 2 the bound's kind (1 lower, 2 upper), 3 the released variable, 4 the number of
// argument sets (0 or 1), 5 the argument set (0 none), 6 to 11 zero; CPREAL holds 1 the bound.
struct complementarity_t {
  std::string name, label;   // name up to 10 characters
  int32_t variable = 0, released = 0, set = 0;
  int32_t kind = 1;          // 1 lower bound, 2 upper bound
  double bound = 0.0;
};

struct model {
  std::string name = "model";
  identity_t id;
  std::array<bool, 17> flags{};
  std::array<int32_t, 9> limits{};
  std::vector<std::string> index_names;
  std::vector<file_t> files;
  std::vector<set_t> sets;
  std::vector<subset_t> subsets;
  std::vector<coefficient_t> coefficients;
  std::vector<statement_t> statements;
  std::vector<read_t> reads;
  std::vector<write_t> writes;
  std::vector<display_t> displays;
  std::vector<transfer_t> transfers;
  std::vector<formula_t> formulas;
  std::vector<loop_t> loops;
  std::vector<variable_t> variables;
  std::vector<equation_t> equations;
  std::vector<update_t> updates;
  std::vector<complementarity_t> complementarities;
  int32_t assertions = 0;
};

// Appends statements to a model; every add returns the number of the new item within its
// kind (file, set, subset, coefficient, read, ...). Names of files, sets and coefficients
// are looked up case-blind; an unknown name or an inconsistent request throws
// std::invalid_argument. A statement's MXI line is the one given, or the previous
// statement's line plus one when 0.
class model_builder {
 public:
  explicit model_builder(std::string name = "model");
  model& get() { return m_; }
  model take();

  int32_t file(const std::string& name, const std::string& origin = "old", int32_t line = 0);
  int32_t read_set(const std::string& name, const std::string& label, int32_t maximum_size,
                   const std::string& file, const std::string& header, int32_t line = 0);
  int32_t fixed_set(const std::string& name, const std::string& label,
                    const std::vector<std::pair<std::string, std::string>>& elements, int32_t line = 0);
  int32_t subset(const std::string& small, const std::string& big, int32_t line = 0);
  // An intertemporal set named stem[n] for n = start .. end, each end shifted by the value
  // of an integer coefficient when one is named.
  int32_t intertemporal_set(const std::string& name, const std::string& label, const std::string& stem, int32_t start,
                            int32_t end, const std::string& start_coefficient = "",
                            const std::string& end_coefficient = "", int32_t line = 0);
  // A set defined by a set expression. Words: set names, "(", ")", "u" (union), "i"
  // (intersection), "+" (disjoint union), "-" (complement), "\\" (relative complement) and
  // element names in double quotes (singletons). An undetermined set (A - B of a known A
  // and an undetermined B) gets a size only.
  int32_t expression_set(const std::string& name, const std::string& label, const std::vector<std::string>& words,
                         bool undetermined = false, int32_t line = 0);
  int32_t product_set(const std::string& name, const std::string& label, const std::string& first,
                      const std::string& second, int32_t line = 0);
  // The elements of `source` ranked by the values of coefficient `by`, highest first when down.
  int32_t ranked_set(const std::string& name, const std::string& label, const std::string& source,
                     const std::string& by, bool down, int32_t line = 0);
  int32_t equal_set(const std::string& name, const std::string& label, const std::string& source,
                    bool intertemporal = false, int32_t line = 0);
  // A set of a fixed size whose elements are not known (element code 'u').
  int32_t undetermined_set(const std::string& name, const std::string& label, int32_t size, int32_t line = 0);
  int32_t integer_coefficient(const std::string& name, const std::string& label, const std::vector<std::string>& args,
                              int32_t line = 0);
  // A set mapping from domain to codomain (an integer coefficient over the domain).
  int32_t mapping(const std::string& name, const std::string& label, const std::string& domain,
                  const std::string& codomain, int32_t line = 0);
  int32_t coefficient(const std::string& name, const std::string& label, const std::vector<std::string>& args,
                      const std::string& range = "", int32_t line = 0);
  int32_t read(const std::string& coefficient, const std::string& file, const std::string& header, int32_t line = 0);
  int32_t write(const std::string& coefficient, const std::string& file, const std::string& header,
                int32_t line = 0);
  int32_t display(const std::string& coefficient, int32_t line = 0);
  int32_t transfer(const std::string& from, const std::string& to, const std::string& header, int32_t line = 0);
  // A formula writing `lhs` and reading `reads` (in the order given), with its text in
  // the model language when given.
  int32_t formula(const std::string& lhs, const std::vector<std::string>& reads, int32_t line = 0,
                  const std::string& text = "");
  int32_t assertion(const std::string& label, const std::vector<std::string>& reads, int32_t line = 0,
                    const std::string& text = "");
  // A variable ('p' percentage or 'c' ordinary change), with the coefficient of its levels
  // values when it is a levels variable, and its value/price/quantity type ('v', 'p', 'q',
  // 'n' none, 'u' unspecified).
  int32_t variable(const std::string& name, const std::string& label, const std::vector<std::string>& args,
                   char change = 'p', const std::string& levels = "", int32_t line = 0, char vpq = 'u');
  // An equation and its submatrices: each variable occurring in it with the coefficients of
  // its entries. Sets the flags a model with equations needs (PGDOEQ, PGDSIM and those the
  // main program checks with it).
  int32_t equation(const std::string& name, const std::string& label, const std::vector<std::string>& args,
                   const std::vector<std::pair<std::string, std::vector<std::string>>>& submatrices,
                   int32_t line = 0);
  // An UPDATE of `coefficient` ('p' product, 'c' change) using those variables and
  // coefficients; sets PGDOUD.
  int32_t update(const std::string& coefficient, char kind, const std::vector<std::string>& variables,
                 const std::vector<std::string>& coefficients = {}, int32_t line = 0);
  // A complementarity of levels variable `variable` bounded below (lower true) or above by
  // `bound`, releasing `released` while at its bound, over the variables' one argument set
  // (both must have the same arguments, at most one).
  int32_t complementarity(const std::string& name, const std::string& label, const std::string& variable,
                          bool lower, double bound, const std::string& released);
  // ZERODIVIDE with a coefficient's value (or, with an empty name, a constant).
  void zerodivide(const std::string& coefficient, int32_t line = 0);
  // Loop begin over `set` with index `index` (an index name, added when new); loop_end
  // closes the innermost open loop.
  int32_t loop_begin(const std::string& name, const std::string& index, const std::string& set, int32_t line = 0);
  void loop_end(int32_t line = 0);
  int32_t index_name(const std::string& name);

  int32_t file_number(const std::string& name) const;
  int32_t set_number(const std::string& name) const;
  int32_t coefficient_number(const std::string& name) const;
  int32_t variable_number(const std::string& name) const;

 private:
  statement_t& add(const std::string& kind, int32_t tbn, int32_t line);
  int32_t built_set(set_t s, int32_t line);
  model m_;
  std::vector<int32_t> open_loops_;
};

// Reads a model description (the JSON layout of models/kopa/kopa.json). Throws
// std::invalid_argument (or the JSON library's exceptions) on a bad description.
// The description's complementarities only when with_complementarities: a model keeps one
// pair of auxiliary files without them and may have a second pair with them.
model model_from_json(const nlohmann::json& j, bool with_complementarities = false);
model load_model(const std::filesystem::path& description, bool with_complementarities = false);
// The description of the model as written for Newton's method: the ordinary-change variable
// "$del_Newton" (no arguments) declared before the first equation and occurring in every
// equation, whose Newton error terms it carries. Throws as model_from_json on a description
// without variables or equations.
nlohmann::json with_newton_variable(nlohmann::json j);
// The model on a text data file: its first original file becomes a text data file (its
// READs of coefficients take its arrays in their order, headers blank), and the set
// elements and set mappings read from it (the preliminary pass's reads) come from a
// header-array file of their own, the logical file `set_file` added as the last row of
// the file table. No statement declares that row, so every statement keeps its
// number and the model's generated routines serve both forms. Throws
// std::invalid_argument on a model without an original file.
model with_text_data(model m, const std::string& set_file = "SETDATA");

// Counts the statement file carries, derived from the model.
int32_t total_csr(const model& m);      // TCSRIG
int32_t total_arguments(const model& m); // NCSSTN

// Counts of the simulation side (0 for a model without variables and equations).
struct simulation_counts {
  int32_t nvcstn = 0, neqstn = 0;  // argument sets of the variables, of the equations
  int32_t numcvc = 0, xcvcsn = 0;  // condensed variables and their argument sets
  int32_t numbvc = 0, xbvcsn = 0;  // kept (condensed and backsolved) variables and theirs
  int32_t tcsmvc = 0;              // entries of the coefficient-to-variable list
  int32_t submatrices = 0;         // entries of each occurrence list
  int32_t tnumce = 0;              // equations of the condensed system
  int32_t udcvi = 0;               // entries of the joined list of what the updates use
};
simulation_counts simulation_counts_of(const model& m);

// The coefficients the submatrices of each variable use, each once, in the order of the
// equations and of their submatrices (NCSMVC and CSMVC, variable after variable).
std::vector<std::vector<int32_t>> coefficients_of_variables(const model& m);

}  // namespace auxwriter
