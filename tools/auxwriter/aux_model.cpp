// The model builder: each kind of set, subset, file, coefficient and statement appended with its
// names checked and numbers kept consistent, and the model read from its JSON description.
#include "auxwriter/aux_model.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

namespace auxwriter {

namespace {

// Compares names without regard to case, so "Coef" and "COEF" are the same name in every lookup
// that goes through here. The length test comes first because std::equal walks b for as many
// characters as a has. The casts to unsigned char are needed because std::tolower is undefined for
// negative char values.
bool same_name(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Returns the position of the first match counted from 1, not the vector index: the second item
// gives 2. Callers that index a vector with the result subtract 1, and 0 stays free to mean
// "none", as in a variable without levels or a complementarity without a set. An unknown name
// throws, so the result never needs testing.
template <typename T>
int32_t find_named(const std::vector<T>& items, const std::string& name, const char* what) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (same_name(items[i].name, name)) return static_cast<int32_t>(i + 1);
  }
  throw std::invalid_argument(std::string("unknown ") + what + " '" + name + "'");
}

// The width is counted in bytes of the std::string, so a character that takes several bytes in
// UTF-8 uses up several places. An empty name is refused as well as a long one.
void require_name(const std::string& name, size_t width, const char* what) {
  if (name.empty() || name.size() > width) {
    throw std::invalid_argument(std::string(what) + " name '" + name + "' must have 1 to " + std::to_string(width) +
                                " characters");
  }
}

void require_header(const std::string& header) {
  if (header.empty() || header.size() > 4) throw std::invalid_argument("header '" + header + "' must have 1 to 4 characters");
}

// A name the model does not use yet among `items`.
template <typename T>
void require_new(const std::vector<T>& items, const std::string& name, const char* what) {
  // The comparison ignores case, so a name that differs from an earlier one only in its capitals
  // counts as declared twice.
  if (std::any_of(items.begin(), items.end(), [&](const T& i) { return same_name(i.name, name); }))
    throw std::invalid_argument(std::string(what) + " '" + name + "' is declared twice");
}

// The position of the name in flag_names is also its index in m.flags, so the two must stay in the
// same order. The position is used without a test: name has to be one of flag_names, which the
// literals passed in this file rely on.
void set_flag(model& m, std::string_view name, bool value) {
  const auto it = std::find(flag_names.begin(), flag_names.end(), name);
  m.flags[static_cast<size_t>(it - flag_names.begin())] = value;
}

// The flags of a model with equations: it does equations and simulations, and the flags the
// main program checks against PGDOEQ agree with it.
constexpr std::array<std::pair<std::string_view, bool>, 8> equation_flags{{{"PGDOEQ", true},
                                                                          {"PGDSIM", true},
                                                                          {"SKPSMD", true},
                                                                          {"PCSHM", true},
                                                                          {"NDEWK", false},
                                                                          {"UCSHM", false},
                                                                          {"PGDOST", false},
                                                                          {"LOWMEM", false}}};

// Appends n to list unless it is there already.
void add_once(std::vector<int32_t>& list, int32_t n) {
  // Keeps the order in which numbers were first seen, which becomes the order of an equation's
  // coefficient list. Adding 4, 7, 4 leaves 4, 7.
  if (std::find(list.begin(), list.end(), n) == list.end()) list.push_back(n);
}

}  // namespace

model_builder::model_builder(std::string name) { m_.name = std::move(name); }

// Moves the model out, so this is the last call on a builder: a reference obtained earlier through
// get() then refers to a moved-from model. An open loop is refused because its begin entry would
// still lack the number of its matching end.
model model_builder::take() {
  if (!open_loops_.empty()) throw std::invalid_argument("a loop is still open");
  return std::move(m_);
}

// Appends the statement record that every declaring method ends with. tbn is the entry's number
// within its own kind, while the statement's own number is its position in m_.statements. The
// returned reference lets the caller fill in csr or qualifier, and holds only until the next
// statement is appended, since the vector may then reallocate.
statement_t& model_builder::add(const std::string& kind, int32_t tbn, int32_t line) {
  statement_t s;
  s.kind = kind;
  s.tbn = tbn;
  const int32_t previous = m_.statements.empty() ? 0 : m_.statements.back().line;
  s.line = line > 0 ? line : previous + 1;
  if (s.line <= previous) {
    throw std::invalid_argument("MXI line " + std::to_string(s.line) + " of statement " +
                                std::to_string(m_.statements.size() + 1) + " does not follow line " +
                                std::to_string(previous));
  }
  m_.statements.push_back(std::move(s));
  return m_.statements.back();
}

int32_t model_builder::file_number(const std::string& name) const { return find_named(m_.files, name, "file"); }
int32_t model_builder::set_number(const std::string& name) const { return find_named(m_.sets, name, "set"); }
int32_t model_builder::coefficient_number(const std::string& name) const {
  return find_named(m_.coefficients, name, "coefficient");
}

int32_t model_builder::variable_number(const std::string& name) const {
  return find_named(m_.variables, name, "variable");
}

// The new file starts as form 'h' with an empty label; model_from_json fills the label in
// afterwards. The number returned is the list's size after the append, so it agrees with what
// file_number finds for the name, counted from 1.
int32_t model_builder::file(const std::string& name, const std::string& origin, int32_t line) {
  require_name(name, 20, "file");
  if (origin != "old" && origin != "new") throw std::invalid_argument("file origin must be old or new: " + origin);
  m_.files.push_back({name, origin, 'h', ""});
  const auto n = static_cast<int32_t>(m_.files.size());
  add("fl", n, line);
  return n;
}

int32_t model_builder::read_set(const std::string& name, const std::string& label, int32_t maximum_size,
                                const std::string& file, const std::string& header, int32_t line) {
  require_name(name, 12, "set");
  require_header(header);
  set_t s;
  s.name = name;
  s.label = label;
  s.size_bound = maximum_size;
  // The file must already be declared, as the lookup throws on an unknown name. This happens
  // before the set is appended, so a failed lookup leaves the list of sets as it was.
  s.file = file_number(file);
  s.header = header;
  m_.sets.push_back(std::move(s));
  const auto n = static_cast<int32_t>(m_.sets.size());
  add("st", n, line);
  return n;
}

// The elements are all checked before the set is built. A short name needs 1 to 12 characters,
// while a long name may be empty but not over 40. The size bound is simply the number of elements,
// so an empty list gives a set of size 0.
int32_t model_builder::fixed_set(const std::string& name, const std::string& label,
                                 const std::vector<std::pair<std::string, std::string>>& elements, int32_t line) {
  require_name(name, 12, "set");
  for (const auto& [shortname, longname] : elements) {
    require_name(shortname, 12, "element");
    if (longname.size() > 40) throw std::invalid_argument("long element name '" + longname + "' is over 40 characters");
  }
  set_t s;
  s.name = name;
  s.label = label;
  s.fixed = true;
  s.size_bound = static_cast<int32_t>(elements.size());
  s.elements = elements;
  m_.sets.push_back(std::move(s));
  const auto n = static_cast<int32_t>(m_.sets.size());
  add("st", n, line);
  return n;
}

int32_t model_builder::subset(const std::string& small, const std::string& big, int32_t line) {
  // Both sets must be declared before the subset statement. The 'e' records a subset established
  // by elements, the one way that model_from_json accepts.
  m_.subsets.push_back({set_number(small), set_number(big), 'e'});
  const auto n = static_cast<int32_t>(m_.subsets.size());
  add("ss", n, line);
  return n;
}

// Common last step of the sets that are derived instead of read or listed. The callers resolve the
// sets and coefficients they refer to before coming here, so a set can't refer to itself: its own
// name is still unknown at that point. The check of the set's name also happens here, after those
// lookups.
int32_t model_builder::built_set(set_t s, int32_t line) {
  require_name(s.name, 12, "set");
  m_.sets.push_back(std::move(s));
  const auto n = static_cast<int32_t>(m_.sets.size());
  add("st", n, line);
  return n;
}

int32_t model_builder::intertemporal_set(const std::string& name, const std::string& label, const std::string& stem,
                                         int32_t start, int32_t end, const std::string& start_coefficient,
                                         const std::string& end_coefficient, int32_t line) {
  require_name(stem, 6, "stem");
  set_t s;
  s.name = name;
  s.label = label;
  s.type = 'i';
  s.code = 'i';
  s.size_status = 'e';
  // Both ends count: 3 to 7 gives 7 - 3 + 1 = 5 elements. A range that runs backwards, such as 5
  // to 2, gives -2 and is held at 0.
  s.size_bound = std::max(0, end - start + 1);
  s.isin = start;
  s.iein = end;
  // A coefficient number here says that the end of the range is tied to a coefficient, and 0 that
  // none was named. The numbers in isin and iein are stored in either case.
  s.iscn = start_coefficient.empty() ? 0 : coefficient_number(start_coefficient);
  s.iecn = end_coefficient.empty() ? 0 : coefficient_number(end_coefficient);
  s.stem = stem;
  return built_set(std::move(s), line);
}

// Translates the words of a set expression, in the order given, into one list of integers whose
// ranges tell the kinds of word apart. Positive numbers are sets, -1 to -7 are operators and
// brackets, and -21 downwards are quoted single elements. The words must already be split; no
// check is made here that the brackets balance or that operators stand between operands.
int32_t model_builder::expression_set(const std::string& name, const std::string& label,
                                      const std::vector<std::string>& words, bool undetermined, int32_t line) {
  static const std::string ops = "()ui+-\\";
  set_t s;
  s.name = name;
  s.label = label;
  s.code = undetermined ? 'u' : 'E';
  s.size_status = 'e';
  // iscn and iecn hold a code for the kind of set here, not coefficient numbers as in
  // intertemporal_set. The other derived sets below use the same two fields in the same way, each
  // with its own negative value.
  s.iscn = s.iecn = undetermined ? -100 : -150;
  for (const auto& w : words) {
    // The operators are tried first, so a one-letter word "u" or "i" in lower case is always an
    // operator and never the name of a set.
    if (w.size() == 1 && ops.find(w[0]) != std::string::npos) {
      // The code is the place in ops, counted from 1 and negated: "(" is -1, "u" is -3 and the
      // backslash is -7. Reordering ops would change the codes written to the model.
      s.expression.push_back(-static_cast<int32_t>(ops.find(w[0])) - 1);
    } else if (w.size() >= 2 && w.front() == '"' && w.back() == '"') {
      s.singletons.push_back(w.substr(1, w.size() - 2));
      // The element is stored first, so the size is already its number: the first quoted element
      // becomes -21, the second -22. With A as set 3, the words A, u, "x" give 3, -3, -21.
      s.expression.push_back(-20 - static_cast<int32_t>(s.singletons.size()));
    } else {
      s.expression.push_back(set_number(w));
    }
  }
  return built_set(std::move(s), line);
}

int32_t model_builder::product_set(const std::string& name, const std::string& label, const std::string& first,
                                   const std::string& second, int32_t line) {
  set_t s;
  s.name = name;
  s.label = label;
  s.code = 'p';
  s.size_status = 'e';
  s.iscn = s.iecn = -140;
  // isin and iein, which hold the ends of an intertemporal range, carry the numbers of the two
  // factor sets here. What they mean therefore depends on the set's code.
  s.isin = set_number(first);
  s.iein = set_number(second);
  return built_set(std::move(s), line);
}

int32_t model_builder::ranked_set(const std::string& name, const std::string& label, const std::string& source,
                                  const std::string& by, bool down, int32_t line) {
  set_t s;
  s.name = name;
  s.label = label;
  s.code = 'R';
  s.size_status = 'e';
  s.iscn = s.iecn = -210;
  // isin is the set being ranked, iein the coefficient that ranks it, and stem holds the direction
  // in place of a name stem: "d" for down, "u" for up. Both names must already be declared.
  s.isin = set_number(source);
  s.iein = coefficient_number(by);
  s.stem = down ? "d" : "u";
  return built_set(std::move(s), line);
}

int32_t model_builder::equal_set(const std::string& name, const std::string& label, const std::string& source,
                                 bool intertemporal, int32_t line) {
  set_t s;
  s.name = name;
  s.label = label;
  // The type is given by the caller and is not compared with the type of the source set.
  s.type = intertemporal ? 'i' : 'n';
  s.code = '=';
  s.size_status = 'e';
  s.iscn = s.iecn = -130;
  s.isin = set_number(source);
  return built_set(std::move(s), line);
}

int32_t model_builder::undetermined_set(const std::string& name, const std::string& label, int32_t size,
                                        int32_t line) {
  set_t s;
  s.name = name;
  s.label = label;
  s.code = 'u';
  // Status 'f' goes with a size given by the caller, where the other derived sets use 'e'. The
  // size is stored as given, with no test of its range.
  s.size_status = 'f';
  s.size_bound = size;
  return built_set(std::move(s), line);
}

int32_t model_builder::integer_coefficient(const std::string& name, const std::string& label,
                                           const std::vector<std::string>& args, int32_t line) {
  const int32_t n = coefficient(name, label, args, "", line);
  // coefficient() has just appended the new entry, so back() is that entry. Nothing may append
  // another coefficient between the two lines.
  m_.coefficients.back().type = 'i';
  return n;
}

// A mapping is an integer coefficient over one set, the domain, whose values refer to elements of
// the codomain. A map_domain above 0 is what marks a coefficient as a mapping, and with_text_data
// uses it to pick out the reads of mappings.
int32_t model_builder::mapping(const std::string& name, const std::string& label, const std::string& domain,
                               const std::string& codomain, int32_t line) {
  const int32_t n = integer_coefficient(name, label, {domain}, line);
  m_.coefficients.back().map_domain = set_number(domain);
  m_.coefficients.back().map_codomain = set_number(codomain);
  return n;
}

int32_t model_builder::coefficient(const std::string& name, const std::string& label,
                                   const std::vector<std::string>& args, const std::string& range, int32_t line) {
  require_name(name, 12, "coefficient");
  if (args.size() > 7) throw std::invalid_argument("coefficient '" + name + "' has more than 7 arguments");
  coefficient_t c;
  c.name = name;
  c.label = label;
  // The arguments keep their order, and the same set may appear more than once. All of them are
  // looked up before the coefficient is appended, so an unknown set adds nothing to the list.
  for (const auto& a : args) c.args.push_back(set_number(a));
  c.range = range;
  m_.coefficients.push_back(std::move(c));
  const auto n = static_cast<int32_t>(m_.coefficients.size());
  add("cs", n, line);
  return n;
}

// A READ takes a coefficient and a file that are both already declared, and the file must be of
// origin "old". The coefficient's argument list is copied into the entry, and its number is the
// one member of the statement's coefficient list.
int32_t model_builder::read(const std::string& coefficient, const std::string& file, const std::string& header,
                            int32_t line) {
  require_header(header);
  const int32_t c = coefficient_number(coefficient);
  const int32_t f = file_number(file);
  if (m_.files[static_cast<size_t>(f - 1)].origin != "old") throw std::invalid_argument("READ from new file " + file);
  m_.reads.push_back({c, f, header, m_.coefficients[static_cast<size_t>(c - 1)].args});
  const auto n = static_cast<int32_t>(m_.reads.size());
  add("rd", n, line).csr = {c};
  return n;
}

int32_t model_builder::write(const std::string& coefficient, const std::string& file, const std::string& header,
                             int32_t line) {
  require_header(header);
  const int32_t c = coefficient_number(coefficient);
  const int32_t f = file_number(file);
  // The mirror of the test in read(): output goes to a file of origin "new" only. Since a file has
  // exactly one of the two origins, no file can serve both a READ and a WRITE in the same model.
  if (m_.files[static_cast<size_t>(f - 1)].origin != "new") throw std::invalid_argument("WRITE to old file " + file);
  m_.writes.push_back({c, f, header, m_.coefficients[static_cast<size_t>(c - 1)].args});
  const auto n = static_cast<int32_t>(m_.writes.size());
  add("wr", n, line).csr = {c};
  return n;
}

int32_t model_builder::display(const std::string& coefficient, int32_t line) {
  const int32_t c = coefficient_number(coefficient);
  m_.displays.push_back({c, m_.coefficients[static_cast<size_t>(c - 1)].args});
  const auto n = static_cast<int32_t>(m_.displays.size());
  add("ds", n, line).csr = {c};
  return n;
}

int32_t model_builder::transfer(const std::string& from, const std::string& to, const std::string& header,
                                int32_t line) {
  require_header(header);
  m_.transfers.push_back({file_number(from), file_number(to), header});
  const auto n = static_cast<int32_t>(m_.transfers.size());
  add("tr", n, line);
  return n;
}

// Appends a formula and marks its left-hand side as computed. The statement's list starts with
// that coefficient, followed by those read, in the order given. Repeats are kept, so a formula for
// A that reads A and B gives A, A, B.
int32_t model_builder::formula(const std::string& lhs, const std::vector<std::string>& reads, int32_t line,
                               const std::string& text) {
  const int32_t c = coefficient_number(lhs);
  m_.coefficients[static_cast<size_t>(c - 1)].computed = true;
  m_.formulas.push_back({c, "", text});
  const auto n = static_cast<int32_t>(m_.formulas.size());
  auto& s = add("fm", n, line);
  s.csr.push_back(c);
  for (const auto& r : reads) s.csr.push_back(coefficient_number(r));
  return n;
}

// Assertions share the list, the numbering and the statement kind "fm" with formulas: after two
// formulas an assertion gets number 3. Coefficient 0 in the entry tells it from a formula, and
// m_.assertions counts the assertions separately.
int32_t model_builder::assertion(const std::string& label, const std::vector<std::string>& reads, int32_t line,
                                 const std::string& text) {
  m_.formulas.push_back({0, label, text});
  ++m_.assertions;
  const auto n = static_cast<int32_t>(m_.formulas.size());
  auto& s = add("fm", n, line);
  s.csr.push_back(-100);  // the coefficient-list code of an assertion
  for (const auto& r : reads) s.csr.push_back(coefficient_number(r));
  return n;
}

// Appends a variable whose name must differ from the variables and coefficients declared so far.
// If a levels coefficient is named, it must already be declared with the same sets in the same
// order, and it is marked as updated because the variable's changes carry over to it. An empty
// levels name leaves the variable without one, which later keeps it out of complementarities.
int32_t model_builder::variable(const std::string& name, const std::string& label,
                                const std::vector<std::string>& args, char change, const std::string& levels,
                                int32_t line, char vpq) {
  require_name(name, 15, "variable");
  require_new(m_.variables, name, "variable");
  require_new(m_.coefficients, name, "coefficient or variable");
  if (args.size() > 7) throw std::invalid_argument("variable '" + name + "' has more than 7 arguments");
  if (change != 'p' && change != 'c') throw std::invalid_argument("variable '" + name + "': change must be p or c");
  if (std::string_view("vpqnu").find(vpq) == std::string_view::npos)
    throw std::invalid_argument("variable '" + name + "': type must be v, p, q, n or u");
  variable_t v;
  v.name = name;
  v.label = label;
  v.change = change;
  v.vpq = vpq;
  for (const auto& a : args) v.args.push_back(set_number(a));
  if (!levels.empty()) {
    v.levels = coefficient_number(levels);
    auto& c = m_.coefficients[static_cast<size_t>(v.levels - 1)];
    if (c.args != v.args) throw std::invalid_argument("variable '" + name + "' and its levels coefficient differ in arguments");
    c.updated = true;
  }
  m_.variables.push_back(std::move(v));
  const auto n = static_cast<int32_t>(m_.variables.size());
  auto& s = add("vc", n, line);
  // v has been moved from, so the number is read back from the stored variable. Without a levels
  // coefficient the statement's list stays empty.
  if (m_.variables.back().levels > 0) s.csr = {m_.variables.back().levels};
  return n;
}

// Appends an equation with one submatrix for each variable it contains. A variable may appear once
// per equation, and its submatrix may have an empty coefficient list. Variables and coefficients
// must be declared before the equation that uses them.
int32_t model_builder::equation(const std::string& name, const std::string& label,
                                const std::vector<std::string>& args,
                                const std::vector<std::pair<std::string, std::vector<std::string>>>& submatrices,
                                int32_t line) {
  require_name(name, 20, "equation");
  require_new(m_.equations, name, "equation");
  if (args.size() > 7) throw std::invalid_argument("equation '" + name + "' has more than 7 arguments");
  if (submatrices.empty()) throw std::invalid_argument("equation '" + name + "' has no variable");
  equation_t e;
  e.name = name;
  e.label = label;
  for (const auto& a : args) e.args.push_back(set_number(a));
  std::vector<int32_t> used;
  for (const auto& [variable, coefficients] : submatrices) {
    submatrix_t sm;
    sm.variable = variable_number(variable);
    if (std::any_of(e.submatrices.begin(), e.submatrices.end(),
                    [&](const submatrix_t& o) { return o.variable == sm.variable; }))
      throw std::invalid_argument("equation '" + name + "' names variable '" + variable + "' twice");
    for (const auto& c : coefficients) {
      sm.coefficients.push_back(coefficient_number(c));
      // Each submatrix keeps its own list, while the statement gets the distinct coefficients of
      // the whole equation. With A, B for one variable and B, C for another, the submatrices hold
      // two each and the statement holds A, B, C.
      add_once(used, sm.coefficients.back());
    }
    e.submatrices.push_back(std::move(sm));
  }
  m_.equations.push_back(std::move(e));
  // Overwrites the flags on every equation, whatever the description said. model_from_json
  // compares the result with the described flags at the end and rejects a difference.
  for (const auto& [flag, value] : equation_flags) set_flag(m_, flag, value);
  const auto n = static_cast<int32_t>(m_.equations.size());
  add("eq", n, line).csr = used;
  return n;
}

// Appends an update and marks its target coefficient as updated. At least one variable is
// required, while the list of coefficients may be empty. The names are all resolved before the
// model is changed.
int32_t model_builder::update(const std::string& coefficient, char kind, const std::vector<std::string>& variables,
                              const std::vector<std::string>& coefficients, int32_t line) {
  if (kind != 'p' && kind != 'c') throw std::invalid_argument("update of '" + coefficient + "': kind must be p or c");
  update_t u;
  u.coefficient = coefficient_number(coefficient);
  u.kind = kind;
  for (const auto& v : variables) u.variables.push_back(variable_number(v));
  for (const auto& c : coefficients) u.coefficients.push_back(coefficient_number(c));
  if (u.variables.empty()) throw std::invalid_argument("update of '" + coefficient + "' uses no variable");
  m_.coefficients[static_cast<size_t>(u.coefficient - 1)].updated = true;
  // The updated coefficient comes first, then those used in the expression; the variables stay in
  // the update entry alone. The list has to be built before u is moved into the model below.
  std::vector<int32_t> csr{u.coefficient};
  csr.insert(csr.end(), u.coefficients.begin(), u.coefficients.end());
  m_.updates.push_back(std::move(u));
  set_flag(m_, "PGDOUD", true);
  const auto n = static_cast<int32_t>(m_.updates.size());
  add("ud", n, line).csr = csr;
  return n;
}

// Ties a bound on one variable to a second variable, the released one. It adds an entry but no
// statement, so it takes no line and no place in the statement numbering. The kind is 1 for a
// lower bound and 2 for an upper bound.
int32_t model_builder::complementarity(const std::string& name, const std::string& label, const std::string& variable,
                                       bool lower, double bound, const std::string& released) {
  if (name.empty() || name.size() > 10) throw std::invalid_argument("complementarity name '" + name + "' must have 1 to 10 characters");
  complementarity_t c;
  c.name = name;
  c.label = label;
  c.variable = variable_number(variable);
  c.released = variable_number(released);
  c.kind = lower ? 1 : 2;
  c.bound = bound;
  const variable_t& v = m_.variables[static_cast<size_t>(c.variable - 1)];
  const variable_t& r = m_.variables[static_cast<size_t>(c.released - 1)];
  if (v.levels == 0) throw std::invalid_argument("complementarity " + name + ": '" + variable + "' is not a levels variable");
  // The two variables must be distinct and run over the same argument list, which holds at most
  // one set. The single number stored in c.set then describes both of them, with 0 standing for a
  // pair without arguments.
  if (c.variable == c.released || v.args != r.args || v.args.size() > 1)
    throw std::invalid_argument("complementarity " + name + ": '" + variable + "' and '" + released +
                                "' must be two variables with the same argument set (at most one)");
  c.set = v.args.empty() ? 0 : v.args.front();
  m_.complementarities.push_back(std::move(c));
  return static_cast<int32_t>(m_.complementarities.size());
}

void model_builder::zerodivide(const std::string& coefficient, int32_t line) {
  // ZERODIVIDE statements are numbered among themselves.
  const auto n = static_cast<int32_t>(
      std::count_if(m_.statements.begin(), m_.statements.end(), [](const statement_t& s) { return s.kind == "zd"; }));
  // The model keeps no list of ZERODIVIDE entries, so the number comes from counting the earlier
  // "zd" statements: the third gets 2 + 1 = 3. An empty coefficient name leaves the statement's
  // list empty.
  auto& s = add("zd", n + 1, line);
  if (!coefficient.empty()) s.csr = {coefficient_number(coefficient)};
}

// Returns the number of an index name and appends the name only if it is new, so a repeated call
// is harmless. The spelling of the first use is kept when a later one differs in case.
int32_t model_builder::index_name(const std::string& name) {
  require_name(name, 12, "index");
  for (size_t i = 0; i < m_.index_names.size(); ++i) {
    if (same_name(m_.index_names[i], name)) return static_cast<int32_t>(i + 1);
  }
  m_.index_names.push_back(name);
  return static_cast<int32_t>(m_.index_names.size());
}

// Opens a loop and remembers its number in open_loops_, which works as a stack, so the innermost
// loop is the one that loop_end closes. The level is the depth counted from 1: a loop begun inside
// one open loop gets level 2. The loop's name may be empty.
int32_t model_builder::loop_begin(const std::string& name, const std::string& index, const std::string& set,
                                  int32_t line) {
  if (name.size() > 32) throw std::invalid_argument("loop name '" + name + "' is over 32 characters");
  loop_t l;
  l.index = index_name(index);
  l.set = set_number(set);
  l.name = name;
  l.level = static_cast<int32_t>(open_loops_.size()) + 1;
  l.type = 'b';
  m_.loops.push_back(l);
  const auto n = static_cast<int32_t>(m_.loops.size());
  auto& s = add("lp", n, line);
  s.qualifier = 'b';
  // ig is the number of the loop's own statement, known only once add() has appended it; the
  // statement count at that moment is that number.
  m_.loops.back().ig = static_cast<int32_t>(m_.statements.size());
  open_loops_.push_back(n);
  return n;
}

// Closes the innermost open loop with an entry of its own. Begin and end then point at each other
// by statement number: for a loop begun at statement 5 and ended at statement 9, the begin entry's
// matching is 9 and the end entry's is 5.
void model_builder::loop_end(int32_t line) {
  if (open_loops_.empty()) throw std::invalid_argument("loop end without an open loop");
  const int32_t b = open_loops_.back();
  open_loops_.pop_back();
  // A copy, not a reference: it carries index, set, name and level over to the end entry, and the
  // push_back below may move the vector's storage. This is also why the begin entry is found again
  // by its number afterwards.
  loop_t e = m_.loops[static_cast<size_t>(b - 1)];
  e.type = 'e';
  m_.loops.push_back(e);
  const auto n = static_cast<int32_t>(m_.loops.size());
  auto& s = add("lp", n, line);
  s.qualifier = 'e';
  const auto ig = static_cast<int32_t>(m_.statements.size());
  m_.loops.back().ig = ig;
  m_.loops.back().matching = m_.loops[static_cast<size_t>(b - 1)].ig;
  m_.loops[static_cast<size_t>(b - 1)].matching = ig;
}

// Length of all the statements' coefficient lists laid end to end, repeats included.
int32_t total_csr(const model& m) {
  int32_t t = 0;
  for (const auto& s : m.statements) t += static_cast<int32_t>(s.csr.size());
  return t;
}

// Counts the arguments of coefficients only; those of variables and equations are totalled in
// simulation_counts_of.
int32_t total_arguments(const model& m) {
  int32_t t = 0;
  for (const auto& c : m.coefficients) t += static_cast<int32_t>(c.args.size());
  return t;
}

// Gathers the totals over variables, equations and updates. Backsolving changes the result through
// the status fields, so call this after model_from_json has set them.
simulation_counts simulation_counts_of(const model& m) {
  simulation_counts c;
  for (const auto& v : m.variables) {
    const auto n = static_cast<int32_t>(v.args.size());
    c.nvcstn += n;
    if (v.status == 'c') {
      ++c.numcvc;
      c.xcvcsn += n;
    }
    // Status 'b' marks a backsolved variable, which counts here but not in the group above. A 'c'
    // variable with two arguments and a 'b' variable with one give numcvc 1 and xcvcsn 2, but
    // numbvc 2 and xbvcsn 3; nvcstn is 3.
    if (v.status == 'c' || v.status == 'b') {
      ++c.numbvc;
      c.xbvcsn += n;
    }
  }
  for (const auto& e : m.equations) {
    c.neqstn += static_cast<int32_t>(e.args.size());
    c.submatrices += static_cast<int32_t>(e.submatrices.size());
    // The comparison adds 1 or 0, so backsolved equations are left out of tnumce, though their
    // arguments and submatrices are still counted above.
    c.tnumce += e.status == 'c';
  }
  // Counts distinct pairs of variable and coefficient: a coefficient that multiplies the same
  // variable in two equations adds 1, not 2.
  for (const auto& list : coefficients_of_variables(m)) c.tcsmvc += static_cast<int32_t>(list.size());
  // The coefficient being updated is not part of this count, only the coefficients and variables
  // its update uses.
  for (const auto& u : m.updates) c.udcvi += static_cast<int32_t>(u.coefficients.size() + u.variables.size());
  return c;
}

// Lists, for each variable, the distinct coefficients that multiply it in any equation, in order
// of first use. Entry 0 belongs to variable 1, and a variable that no equation contains gets an
// empty list.
std::vector<std::vector<int32_t>> coefficients_of_variables(const model& m) {
  std::vector<std::vector<int32_t>> lists(m.variables.size());
  for (const auto& e : m.equations)
    for (const auto& sm : e.submatrices)
      for (int32_t c : sm.coefficients) add_once(lists[static_cast<size_t>(sm.variable - 1)], c);
  return lists;
}

// ---------------------------------------------------------------------------------------
// The description file.

namespace {

// The fallback covers a missing key only. A key that is present with null or another type that is
// not a string makes the JSON library throw.
std::string str_or(const nlohmann::json& j, const char* key, const std::string& fallback) {
  return j.contains(key) ? j.at(key).get<std::string>() : fallback;
}

char char_of(const nlohmann::json& j, const char* key, char fallback) {
  const std::string s = str_or(j, key, std::string(1, fallback));
  if (s.size() != 1) throw std::invalid_argument(std::string(key) + " must be one character");
  return s[0];
}

// The numbered entries of a list must stand in their number's order.
void check_number(const nlohmann::json& item, size_t position, const char* what) {
  if (item.contains("number") && item.at("number").get<size_t>() != position) {
    throw std::invalid_argument(std::string(what) + " number " + std::to_string(item.at("number").get<size_t>()) +
                                " stands at position " + std::to_string(position));
  }
}

// The codes of the words that name a variable's kind of change and an update's kind.
char code_of(const std::vector<std::pair<std::string_view, char>>& words, const std::string& word, const char* what) {
  for (const auto& [w, c] : words)
    if (w == word) return c;
  throw std::invalid_argument(std::string(what) + " '" + word + "'");
}
char change_code(const std::string& word) {
  return code_of({{"percentage", 'p'}, {"ordinary", 'c'}}, word, "kind of change (percentage or ordinary)");
}
char vpq_code(const std::string& word) {
  return code_of({{"value", 'v'}, {"price", 'p'}, {"quantity", 'q'}, {"none", 'n'}, {"unspecified", 'u'}}, word,
                 "value/price/quantity type (value, price, quantity, none or unspecified)");
}
// The letters agree with those update() accepts. Here 'p' stands for a product, whereas for a
// variable's change it stands for a percentage.
char update_code(const std::string& word) {
  return code_of({{"product", 'p'}, {"change", 'c'}}, word, "kind of update (product or change)");
}

}  // namespace

// Replays the description's statements through the builder in their order, so numbers and line
// checks come out as if the calls had been made by hand. Complementarities follow, then the checks
// that everything declared was used and that the flags agree, and last the backsolved variables.
// Required keys are read with at(), which throws when one is missing.
model model_from_json(const nlohmann::json& j, bool with_complementarities) {
  model_builder b(j.at("model").get<std::string>());
  // A reference into the builder, for fields that no builder method sets. It must not be used
  // after take() below has moved the model out.
  model& m = b.get();
  const auto& id = j.at("identity");
  m.id.version = id.at("statement_file_version").get<int32_t>();
  m.id.date = id.at("date").get<std::string>();
  m.id.release = id.at("release").get<int32_t>();
  m.id.release_first = id.at("release_header_first_value").get<int32_t>();
  m.id.compiler = id.at("compiler").get<std::string>();
  m.id.creator = str_or(id, "creator", m.id.creator);
  m.id.release_text = str_or(id, "release_text", m.id.release_text);
  m.id.current_edition = char_of(id, "generated_for_current_edition", 'y');
  m.id.mxi_file = id.at("mxi_file").get<std::string>();
  m.id.sti_file = str_or(id, "sti_file", "");
  m.id.information_file = id.at("information_file").get<std::string>();
  m.id.precision = id.at("coefficient_precision_bytes").get<int32_t>();
  m.id.max_storage_rank = id.at("max_storage_rank").get<int32_t>();
  m.id.converted_ifs = char_of(id, "converted_ifs_to_sums", 'n');
  m.id.stack_evaluation = char_of(id, "stack_evaluation", 'n');
  if (m.id.date.size() > 40) throw std::invalid_argument("date text is over 40 characters");
  for (size_t i = 0; i < flag_names.size(); ++i) m.flags[i] = j.at("flags").at(flag_names[i]).get<bool>();
  // Kept aside because equation() and update() overwrite flags in m while the statements are
  // replayed; the comparison near the end needs the values as described.
  const std::array<bool, 17> described_flags = m.flags;
  for (size_t i = 0; i < limit_names.size(); ++i) {
    m.limits[i] = j.at("interpreter_limits").at(limit_names[i]).get<int32_t>();
  }
  // Index names are entered before any statement, so their numbers follow this list. A name
  // repeated in the list, even in other capitals, adds nothing.
  for (const auto& n : j.at("index_names")) b.index_name(n.get<std::string>());

  const auto& files = j.at("files");
  const auto& sets = j.at("sets");
  const auto& coefficients = j.at("coefficients");
  // A named empty array, so that a description without variables or equations can be walked like
  // any other. Being a const object like j, it lets the conditional expressions below bind
  // references without copying the list.
  const nlohmann::json none = nlohmann::json::array();
  const auto& variables = j.contains("variables") ? j.at("variables") : none;
  const auto& equations = j.contains("equations") ? j.at("equations") : none;
  size_t next_file = 0, next_set = 0, next_coefficient = 0, next_variable = 0, next_equation = 0;
  const auto& statements = j.at("statements");
  for (size_t k = 0; k < statements.size(); ++k) {
    const auto& s = statements[k];
    if (s.contains("ig") && s.at("ig").get<size_t>() != k + 1) {
      throw std::invalid_argument("statement " + std::to_string(s.at("ig").get<size_t>()) + " stands at position " +
                                  std::to_string(k + 1));
    }
    const std::string kind = s.at("kind").get<std::string>();
    // A missing line becomes 0, which add() turns into the line after the previous statement's.
    const int32_t line = s.value("line", 0);
    // Hands out the next unused entry of a declaration list and insists that the statement names
    // that very entry. The lists must thus stand in the order of their statements, which makes an
    // entry's position equal the number the builder gives it. With files A and B listed, a first
    // file statement naming B throws. The word in what is also the statement's key for the name.
    auto named_next = [&](const nlohmann::json& list, size_t& next, const char* what) -> const nlohmann::json& {
      if (next >= list.size()) throw std::invalid_argument(std::string("more ") + what + " statements than " + what + "s");
      const auto& item = list[next];
      check_number(item, next + 1, what);
      const std::string want = s.at(what).get<std::string>();
      if (!same_name(item.at("name").get<std::string>(), want)) {
        throw std::invalid_argument(std::string(what) + " statement " + std::to_string(k + 1) + " names '" + want +
                                    "' but the next " + what + " is '" + item.at("name").get<std::string>() + "'");
      }
      ++next;
      return item;
    };
    if (kind == "file") {
      const auto& f = named_next(files, next_file, "file");
      b.file(f.at("name").get<std::string>(), f.at("origin").get<std::string>(), line);
      m.files.back().label = str_or(f, "label", "");
      if (str_or(f, "form", "header") != "header") throw std::invalid_argument("only header-array files are written");
    } else if (kind == "set") {
      const auto& st = named_next(sets, next_set, "set");
      const std::string how = st.at("elements").get<std::string>();
      if (how == "fixed") {
        std::vector<std::pair<std::string, std::string>> el;
        for (const auto& e : st.at("fixed_elements")) {
          // An element without a long name takes its short name as the long one.
          el.emplace_back(e.at("name").get<std::string>(), str_or(e, "long_name", e.at("name").get<std::string>()));
        }
        // The size of a fixed set is optional, but if given it must equal the number of elements
        // listed.
        if (st.contains("size") && st.at("size").get<size_t>() != el.size()) {
          throw std::invalid_argument("set " + st.at("name").get<std::string>() + ": size differs from its elements");
        }
        b.fixed_set(st.at("name").get<std::string>(), str_or(st, "label", ""), el, line);
      } else if (how == "read") {
        b.read_set(st.at("name").get<std::string>(), str_or(st, "label", ""), st.at("maximum_size").get<int32_t>(),
                   st.at("file").get<std::string>(), st.at("header").get<std::string>(), line);
      } else {
        throw std::invalid_argument("set elements must be fixed or read: " + how);
      }
    } else if (kind == "subset") {
      if (str_or(s, "by", "elements") != "elements") throw std::invalid_argument("subsets are established by elements");
      b.subset(s.at("small").get<std::string>(), s.at("big").get<std::string>(), line);
    } else if (kind == "coefficient") {
      const auto& c = named_next(coefficients, next_coefficient, "coefficient");
      const auto args = c.at("arguments").get<std::vector<std::string>>();
      if (c.contains("mapping_to")) {
        // The single argument is the mapping's domain; the set in "mapping_to" becomes its
        // codomain.
        if (args.size() != 1) throw std::invalid_argument("mapping " + c.at("name").get<std::string>() + " needs one argument");
        b.mapping(c.at("name").get<std::string>(), str_or(c, "label", ""), args[0],
                  c.at("mapping_to").get<std::string>(), line);
      } else {
        b.coefficient(c.at("name").get<std::string>(), str_or(c, "label", ""), args, str_or(c, "range", ""), line);
      }
    } else if (kind == "variable") {
      const auto& v = named_next(variables, next_variable, "variable");
      b.variable(v.at("name").get<std::string>(), str_or(v, "label", ""), v.at("arguments").get<std::vector<std::string>>(),
                 change_code(v.at("change").get<std::string>()), str_or(v, "levels", ""), line,
                 vpq_code(str_or(v, "type", "unspecified")));
    } else if (kind == "equation") {
      const auto& e = named_next(equations, next_equation, "equation");
      std::vector<std::pair<std::string, std::vector<std::string>>> submatrices;
      for (const auto& sm : e.at("submatrices")) {
        // A submatrix without a "coefficients" key is allowed and gets an empty list; the entries
        // added by with_newton_variable likewise have no coefficients.
        submatrices.emplace_back(sm.at("variable").get<std::string>(),
                                 sm.value("coefficients", std::vector<std::string>{}));
      }
      b.equation(e.at("name").get<std::string>(), str_or(e, "label", ""),
                 e.at("arguments").get<std::vector<std::string>>(), submatrices, line);
    } else if (kind == "update") {
      b.update(s.at("coefficient").get<std::string>(), update_code(s.at("update").get<std::string>()),
               s.at("variables").get<std::vector<std::string>>(),
               s.value("coefficients", std::vector<std::string>{}), line);
    } else if (kind == "read") {
      b.read(s.at("coefficient").get<std::string>(), s.at("file").get<std::string>(), s.at("header").get<std::string>(),
             line);
    } else if (kind == "write") {
      b.write(s.at("coefficient").get<std::string>(), s.at("file").get<std::string>(),
              s.at("header").get<std::string>(), line);
    } else if (kind == "display") {
      b.display(s.at("coefficient").get<std::string>(), line);
    } else if (kind == "transfer") {
      b.transfer(s.at("from").get<std::string>(), s.at("to").get<std::string>(), s.at("header").get<std::string>(),
                 line);
    } else if (kind == "formula") {
      b.formula(s.at("coefficient").get<std::string>(), s.value("reads", std::vector<std::string>{}), line,
                str_or(s, "text", ""));
    } else if (kind == "assertion") {
      b.assertion(s.at("label").get<std::string>(), s.value("reads", std::vector<std::string>{}), line,
                  str_or(s, "text", ""));
    } else if (kind == "zerodivide") {
      b.zerodivide(str_or(s, "coefficient", ""), line);
    } else {
      throw std::invalid_argument("unknown statement kind '" + kind + "' at statement " + std::to_string(k + 1));
    }
  }
  // This waits until all statements are replayed because complementarities refer to variables by
  // name. With with_complementarities false they are skipped without being checked, even if the
  // description has them.
  for (const auto& c : with_complementarities && j.contains("complementarities") ? j.at("complementarities") : none) {
    const bool lower = c.contains("lower_bound");
    // Equal values mean that both bounds are given or neither is, and either case is refused.
    if (lower == c.contains("upper_bound"))
      throw std::invalid_argument("complementarity " + c.at("name").get<std::string>() + " needs one bound, lower_bound or upper_bound");
    b.complementarity(c.at("name").get<std::string>(), str_or(c, "label", ""), c.at("variable").get<std::string>(), lower,
                      c.at(lower ? "lower_bound" : "upper_bound").get<double>(), c.at("released").get<std::string>());
  }
  // Each counter must have reached the end of its list. A surplus statement is already caught in
  // named_next, so this finds the opposite: a declared entry that no statement introduced.
  if (next_file != files.size() || next_set != sets.size() || next_coefficient != coefficients.size() ||
      next_variable != variables.size() || next_equation != equations.size()) {
    throw std::invalid_argument("a declared file, set, coefficient, variable or equation has no statement");
  }
  for (size_t i = 0; i < flag_names.size(); ++i) {
    // Differences can arise only from equations and updates, as nothing else here changes flags. A
    // model with an equation but "PGDSIM" described as false fails with "flag PGDSIM must be
    // true"; without equations or updates, the described values pass as they are.
    if (m.flags[i] != described_flags[i]) {
      throw std::invalid_argument(std::string("flag ") + flag_names[i] + " must be " + (m.flags[i] ? "true" : "false") +
                                  " for the model's equations and updates");
    }
  }
  model out = b.take();
  // A variable "backsolved" by an equation is substituted out of the condensed system with
  // that equation and worked out from the system's solution.
  for (size_t k = 0; k < variables.size(); ++k) {
    // variables[k] and out.variables[k] are the same variable, because named_next enforced the
    // order of the list and the check above made sure that all of it was used.
    const std::string by = str_or(variables[k], "backsolved", "");
    if (by.empty()) continue;
    // The equation's name is compared exactly here, so its case must match the declaration, unlike
    // in the builder's lookups.
    const auto e =
        std::find_if(out.equations.begin(), out.equations.end(), [&](const equation_t& q) { return q.name == by; });
    if (e == out.equations.end()) throw std::invalid_argument("variable backsolved by unknown equation " + by);
    // Both sides are marked 'b', which moves the variable and its equation out of the condensed
    // counts in simulation_counts_of. The equation's number is stored counted from 1.
    out.variables[k].status = 'b';
    out.variables[k].backsolve_equation = static_cast<int32_t>(e - out.equations.begin()) + 1;
    e->status = 'b';
  }
  return out;
}

// Works on its own copy of the description, taken by value, and returns it ready for
// model_from_json. It adds a variable without arguments to the list, a submatrix for it in every
// equation, and its statement. List, statement and numbers have to change together, since
// model_from_json rejects any disagreement between them.
nlohmann::json with_newton_variable(nlohmann::json j) {
  using nlohmann::json;
  auto& variables = j.at("variables");
  auto& equations = j.at("equations");
  auto& statements = j.at("statements");
  if (variables.empty() || equations.empty()) throw std::invalid_argument("Newton's method needs variables and equations");
  constexpr const char* name = "$del_Newton";
  // Its statement comes before the first equation, which names it, after the variable
  // statements there; it takes the number after theirs, and the variables declared later
  // (and every later statement) move up one.
  size_t at = statements.size(), before = 0;
  for (size_t k = 0; k < statements.size() && at == statements.size(); ++k) {
    if (statements[k].at("kind") == "equation") at = k;
    else if (statements[k].at("kind") == "variable") ++before;
  }
  variables.insert(variables.begin() + static_cast<std::ptrdiff_t>(before),
                   json::object({{"number", before + 1},
                                 {"name", name},
                                 {"arguments", json::array()},
                                 {"label", "Newton correction switch (1 on a Newton correction)"},
                                 {"type", "none"},
                                 {"change", "ordinary"}}));
  for (size_t k = before + 1; k < variables.size(); ++k) variables[k]["number"] = k + 1;
  // The new variable enters every equation with an empty coefficient list, so the coefficient
  // lists of the equation statements stay as they were.
  for (auto& e : equations) e.at("submatrices").push_back(json::object({{"variable", name}, {"coefficients", json::array()}}));
  // No "line" is given, so the statement takes the line after the one before it. If the equation
  // that follows has an explicit line, that line must be greater still.
  statements.insert(statements.begin() + static_cast<std::ptrdiff_t>(at),
                    json::object({{"kind", "variable"}, {"variable", name}}));
  for (size_t k = 0; k < statements.size(); ++k)
    if (statements[k].contains("ig") || k == at) statements[k]["ig"] = k + 1;
  return j;
}

// Turns the first file of origin "old" into a text file and adds a header-array file, set_file,
// for what can't be read from text in sequence. It works on a copy of an already built model and
// redirects sets and reads by file number. Other old files and their reads are left alone.
model with_text_data(model m, const std::string& set_file) {
  const auto text = std::find_if(m.files.begin(), m.files.end(), [](const file_t& f) { return f.origin == "old"; });
  if (text == m.files.end()) throw std::invalid_argument("the model has no original data file to hold as text");
  text->form = 't';
  // Taken before the push_back below, which may move the files and leave the iterator text
  // invalid. Only the number is used from then on.
  const auto text_row = static_cast<int32_t>(text - m.files.begin()) + 1;
  m.files.push_back({set_file, "old", 'h', "Set elements of the text data file " + text->name});
  const auto set_row = static_cast<int32_t>(m.files.size());
  for (auto& s : m.sets)
    if (!s.fixed && s.file == text_row) s.file = set_row;
  // A text data file is read from its start in every pass: the preliminary pass's reads,
  // of set mappings, come from the set file too, and the text file holds the arrays of the
  // coefficients the first pass reads, in their order.
  for (auto& r : m.reads) {
    if (r.file != text_row) continue;
    // A read of a mapping keeps its header and changes file. Any other read stays with the text
    // file and has its header replaced by four blanks, since arrays there are found by their order
    // and not by a header.
    if (m.coefficients[static_cast<size_t>(r.coefficient - 1)].map_domain > 0) r.file = set_row;
    else r.header = "    ";
  }
  return m;
}

// Throws std::invalid_argument if the file can't be opened, while malformed JSON surfaces as the
// JSON library's own parse exception, so a caller has to expect both.
model load_model(const std::filesystem::path& description, bool with_complementarities) {
  std::ifstream in(description);
  if (!in) throw std::invalid_argument("cannot read " + description.string());
  return model_from_json(nlohmann::json::parse(in), with_complementarities);
}

}  // namespace auxwriter
