// Header descriptions built in memory: name subheaders, set and element subheaders shared between
// headers through friend links, data targets, and subheaders read back from a file.
#include "core/qdbas1.h"
#include "header_array/create_header_methods.h"

#include <algorithm>
#include <vector>

#include "core/qd_output.h"
#include "core/run_stop.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "core/fixed_field.h"
#include "header_array/har_data_read.h"
#include "header_array/har_files.h"
#include "header_array/har_stream.h"
#include "header_array/header_info_types.h"
#include "header_array/read_write_error_handler.h"

namespace create_header_methods {

namespace {

using data_container_types::data_args;
using header_index_types::header_index;
using header_info_types::header_info;
using termination::error_class;
using termination::routine;

// Names come blank-padded from callers, so lengths and comparisons here work on the text alone:
// "REG   " counts as 3 characters when a name is measured against the version 1 limits.
m_str::str trimmed(std::string_view s) { return m_str::str(fixed_field::rtrim(s)); }


// The subheader `name` of the header, or null.
header_info* subheader_of(header_index* h, const m_str::str& name) { return h->hinfo_dict.get(name.view()); }

// The strings a subheader holds (empty when it holds none).
std::span<m_str::str> list_of(const header_info* hi) {
  // No subheader and a subheader without strings both give an empty span. Where an empty list must
  // be told apart from no list, holds_list is asked as well.
  if (hi == nullptr || hi->in_data.str_dat == nullptr) return {};
  return {hi->in_data.str_dat, static_cast<std::size_t>(hi->in_data.dat_size)};
}

// A list of zero strings still passes, because attach_strings gives it room for one string and so
// a non-null array.
bool holds_list(const header_info* hi) { return hi != nullptr && hi->in_data.str_dat != nullptr; }

int32_t longest(std::span<const m_str::str> v) {
  int32_t n = 0;
  for (const auto& s : v) n = std::max(n, s.length());
  return n;
}

// Attaches copies of `values`, held by the subheader, with the given sizes, as its data.
std::span<m_str::str> attach_strings(header_info* hi, std::span<const m_str::str> values, std::vector<int32_t> dims) {
  // The returned span is the subheader's own storage, so a caller may go on changing the strings
  // through it, as set_header_setel_info_via_hindex does with its "NONE" entries.
  data_args a;
  // Never a null array, so that an empty list still counts as a list.
  a.strdat = data_container_types::owned_array<m_str::str>(std::max<std::size_t>(values.size(), 1), a.owner)
                 .first(values.size());
  std::copy(values.begin(), values.end(), a.strdat->begin());
  a.data_dim = std::move(dims);
  header_info_types::set_header_data(hi, true, a);
  // Measured on the values as they are now, 0 for an empty list. Whoever changes the strings later
  // through the returned span has to set c_len again.
  hi->in_data.c_len = longest(values);
  return *a.strdat;
}

// A new generic subheader of type 'c' and role `role` owning the strings `values`.
m_str::str new_string_subheader(header_index* h, std::string_view role, const std::vector<m_str::str>& values,
                                std::vector<int32_t> dims, header_info** keep = nullptr) {
  m_str::str name;
  header_info& hi = header_index_types::add_generic_subheader(*h, name);
  header_info_types::info_args ia;
  ia.data_type = "c";
  ia.role = role;
  header_info_types::set_header_info(hi, ia);
  attach_strings(&hi, values, std::move(dims));
  // Hands the new subheader back directly, for a caller that has more to attach to it, such as a
  // friend link.
  if (keep != nullptr) *keep = &hi;
  return name;
}

// Stores a long or short name in one of two ways. With v3choice 'a' the text is kept whole apart
// from trailing blanks, and a text over v1_limit moves the header to version 3. Otherwise the text
// is cut to v1_limit and the version is left alone. An 80-character text with limit 70 is stored
// as 80 characters in version 3 in the first case, as its first 70 in the second.
void set_name_subheader(header_index* hindex, std::string_view text, std::size_t v1_limit, std::string_view role,
                        std::string_view rname, char v3choice, m_str::str& subhead) {
  subhead = m_str::str();
  if (hindex == nullptr) termination::stop(routine{rname}, "hindex not associated", error_class::program);
  m_str::str stored = v3choice == 'a' ? trimmed(text) : m_str::str(text.substr(0, std::min(text.size(), v1_limit)));
  if (static_cast<std::size_t>(stored.length()) > v1_limit) hindex->headerversion = 3;
  subhead = new_string_subheader(hindex, role, {stored}, {1});
}

// Element name k (1-based) of the element list, without trailing blanks.
m_str::str element_name(std::string_view elements, int32_t len, int64_t k) {
  // Element k starts at (k - 1) * len: with len 12, element 3 starts at offset 24. The callers
  // check k against the number of names first, since substr throws when the start lies past the
  // end of the text.
  const std::size_t at = static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(len);
  return trimmed(elements.substr(at, static_cast<std::size_t>(len)));
}

// The set subheader for set N with role R: an existing one of the header's structures,
// or a new one. E is the element list for "ElementSet".
m_str::str generate_set_match(header_index* h, const m_str::str& setname, std::string_view role,
                              const std::vector<m_str::str>& e) {
  // Looks through the (set name, subheader name) pairs of every structure of the header, in order,
  // and hands back the subheader of the first usable match, so arguments over the same set share
  // one subheader. The structure now being built is in the list too, which lets a set used twice
  // in one array, such as REG x REG, find the subheader made for its first use.
  const int32_t nstruct = qd_list_str::list_str_size(h->sestructs);
  for (int32_t s = 1; s <= nstruct; ++s) {
    header_info* sh = subheader_of(h, qd_list_str::list_str_get(h->sestructs, s));
    if (!holds_list(sh)) {
      termination::stop(routine{"generate_set_match"}, "E-BASD: a set structure of the header holds no list",
                        error_class::program);
    }
    const std::span<m_str::str> d = list_of(sh);
    for (std::size_t k = 0; k + 1 < d.size(); k += 2) {
      if (!m_str::equals(d[k], setname)) continue;
      // "NONE" marks an argument not yet filled in. Arguments are filled from left to right, so
      // nothing after this pair in the structure is filled either.
      if (d[k + 1] == "NONE") break;
      header_info* p = subheader_of(h, d[k + 1]);
      // A pair that leads to "ElementInd" describes one element of the set, not the set itself, so
      // the search goes on to later pairs.
      if (p == nullptr || p->role == "ElementInd") continue;
      // A differing role gives a warning and no more at this point. When an integer set is asked
      // for, the subheader found is returned even if it is an element set; when an element set is
      // asked for, the comparison below still has to succeed.
      if (!(p->role == role)) {
        qd_output::qd_to_out('t', 0, " Set '", setname, "' on File was defined multiple times but elements status is inconsistent");
        qd_output::qd_to_out('t', 0, " Program will continue but you might want to investigate Header '",
                             h->header_name, "'.");
      }
      if (role == "ElementSet") {
        const std::span<m_str::str> pl = list_of(p);
        // The elements asked for must agree, place by place, with the start of the list held,
        // which may be longer: {A, B} agrees with {A, B, C}, while {A, C} and {A, B, C, D} stop
        // the run. A set that holds no list stops it too.
        bool same = holds_list(p) && e.size() <= pl.size();
        for (std::size_t j = 0; same && j < e.size(); ++j) same = m_str::equals(e[j], pl[j]);
        if (!same) termination::stop(routine{"generate_set_match"}, "Elements in set do not match", error_class::program);
      }
      return d[k + 1];
    }
  }
  if (role == "ElementSet") {
    return new_string_subheader(h, "ElementSet", e, {static_cast<int32_t>(e.size())});
  }
  // A set whose elements are not known gets a subheader of type 'v' with the single dimension 0
  // and no strings.
  m_str::str name;
  header_info& hi = header_index_types::add_generic_subheader(*h, name);
  header_info_types::info_args ia;
  ia.data_type = "v";
  ia.role = "IntegerSet";
  header_info_types::set_header_info(hi, ia);
  data_args a;
  a.data_dim = std::vector<int32_t>{0};
  header_info_types::set_header_data(&hi, false, a);
  return name;
}

// The "ElAddress" and "ElementInd" subheaders of one element argument; returns the
// name of the "ElementInd" one.
m_str::str generate_element_match(header_index* h, const m_str::str& setname, const m_str::str& el, int32_t number) {
  // This search returns nothing; it refuses an element argument over a set already described as an
  // integer set, whose elements have no names. When it passes, two new subheaders are made on each
  // call, without the sharing that generate_set_match does for sets.
  const int32_t nstruct = qd_list_str::list_str_size(h->sestructs);
  for (int32_t s = 1; s <= nstruct; ++s) {
    header_info* sh = subheader_of(h, qd_list_str::list_str_get(h->sestructs, s));
    const std::span<m_str::str> d = list_of(sh);
    for (std::size_t k = 0; k + 1 < d.size(); k += 2) {
      // Tested before the names are compared: in the structure being built, the pairs from the
      // first "NONE" on hold nothing to check.
      if (d[k + 1] == "NONE") break;
      if (!m_str::equals(d[k], setname)) continue;
      header_info* p = subheader_of(h, d[k + 1]);
      if (p != nullptr && p->role == "IntegerSet") {
        termination::stop(routine{"generate_set_match"}, "Can not have element of IntegerSet", error_class::program);
      }
    }
  }
  m_str::str xname;
  header_info& x = header_index_types::add_generic_subheader(*h, xname);
  header_info_types::info_args ia;
  ia.data_type = "i";
  ia.role = "ElAddress";
  header_info_types::set_header_info(x, ia);
  data_args a;
  // The number goes into an array that the data owns, so it does not depend on the argument after
  // the return.
  a.idat = data_container_types::owned_array<int32_t>(1, a.owner);
  (*a.idat)[0] = number;
  a.data_dim = std::vector<int32_t>{1};
  header_info_types::set_header_data(&x, true, a);
  header_info* y = nullptr;
  const m_str::str yname = new_string_subheader(h, "ElementInd", {el}, {1}, &y);
  // The structure names the "ElementInd" subheader alone; the element's number is reached from
  // there through this friend link. For an element "food" with number 3, the first holds "food"
  // and its friend holds 3.
  qd_list_str::list_str_append(y->friends_list, xname);
  return yname;
}

// get_header_index returns a reference, so the pointer is not null and the callers use it
// untested.
header_index* existing_header(int32_t unitnr, std::string_view header) {
  return &har_files::get_header_index(unitnr, header, false);
}

}  // namespace

char run_v3_choice() { return qdbas1_variables.writehav3char; }

// Builds the description of a header to be written: the "HNAM" subheader when there is none yet,
// then "DATA". The version is decided on the way and, apart from the fresh start below, is only
// ever raised to 3, so whichever of name, type, v3choice or number of dimensions asks for version
// 3 settles it.
void set_header_data_obj(int32_t unitnr, std::string_view header, char data_type,
                         std::optional<std::string_view> role, const data_args& data, char v3choice) {
  header_index* h = &har_files::get_header_index(unitnr, header, true);
  if (h->pos > 0) {
    // The header is on the file already: this is a second write of the same name (in any
    // letter case). It starts a fresh description; the file then holds the name twice and
    // closing the file applies the run's duplicate-header policy.
    h->hinfo_dict.clear();
    if (qd_list_str::list_str_size(h->sestructs) > 0) qd_list_str::list_str_clear(h->sestructs);
    h->nsubhead = 0;
    h->headerversion = 1;
    // The description no longer counts as being on file, so one more call before it is written
    // meets the "DATA already present" stop instead of starting afresh again.
    h->pos = -1;
    h->max_rec_len = 0;
    // The name record carries this write's spelling.
    const m_str::str again = trimmed(header);
    if (again.length() <= 4) h->header_name = again;
  }
  if (v3choice == 'a' || data_type == 'l' || data_type == 'q') h->headerversion = 3;
  if (!h->hinfo_dict.haskey("HNAM")) {
    const m_str::str name = trimmed(header);
    // A header name over 4 characters needs version 3: "ABCD" leaves the version as it is, "ABCDE"
    // raises it.
    if (name.length() > 4) h->headerversion = 3;
    auto hi = std::make_unique<header_info>();
    header_info_types::info_args ia;
    ia.data_type = "c";
    ia.role = "HeaderName";
    header_info_types::set_header_info(*hi, ia);
    attach_strings(hi.get(), std::span<const m_str::str>(&name, 1), {1});
    h->hinfo_dict.set("HNAM", std::move(hi));
  }
  // One description holds one "DATA". Describing the same header twice with no write in between
  // ends here, because the fresh start above is taken only for a header with a position on file.
  if (h->hinfo_dict.haskey("DATA")) {
    termination::stop(routine{"set_header_data"},
                      " DATA already present at Header \"" + std::string(fixed_field::rtrim(header)) + "\"",
                      error_class::program);
  }
  auto hi = std::make_unique<header_info>();
  header_info_types::info_args ia;
  // Cut to 10 characters, the width of the role field that read_subheader_records takes from a
  // file.
  const std::string r = role ? std::string(role->substr(0, 10)) : std::string("DATA");
  ia.role = r;
  char stored = data_type;
  // Double values are described as reals unless v3choice is 'a', so on their own they do not force
  // version 3.
  if (data_type == 'd' && v3choice != 'a') stored = 'r';
  // Character data held as string values are character data on file.
  if (data_type == 's') stored = 'c';
  if (stored == 'd') h->headerversion = 3;
  const std::string t(1, stored);
  ia.data_type = t;
  header_info_types::set_header_info(*hi, ia);
  data_args a = data;
  // The copy gives up its share in the owner, so this description does not keep the caller's array
  // alive. Lists made by attach_strings differ: they hand their owner over with the data.
  a.owner.reset();
  header_info_types::set_header_data(hi.get(), true, a);
  const std::size_t nd = hi->in_data.data_dim ? hi->in_data.data_dim->size() : 0;
  // Version 1 is left for more than 1 dimension of strings, 2 of integers or 7 of reals. A 10 x 5
  // integer matrix can stay in version 1; a 10 x 5 x 2 integer array cannot.
  if (((stored == 'c' || stored == 's') && nd > 1) || (stored == 'i' && nd > 2) || (stored == 'r' && nd > 7)) {
    h->headerversion = 3;
  }
  h->hinfo_dict.set("DATA", std::move(hi));
}

// Names the arrays a later read is to fill, for a subheader that must exist already; without a
// subheader name it is "DATA".
void register_header_data_obj(int32_t unitnr, std::string_view header, std::optional<std::string_view> subheader,
                              const data_args& data) {
  header_index* h = existing_header(unitnr, header);
  const m_str::str sub = subheader ? trimmed(*subheader) : m_str::str("DATA");
  header_info* hi = subheader_of(h, sub);
  if (hi == nullptr) termination::stop(routine{"register_header_data_obj"}, "Subheader does not exist", error_class::program);
  // A target left from an earlier read of the same subheader is let go first.
  if (hi->in_data.thisdata != ' ') data_container_types::data_container_destroy(hi->in_data);
  data_args a = data;
  a.owner.reset();
  header_info_types::set_header_data(hi, false, a);
}

// A long name has a version 1 limit of 70 characters; set_name_subheader decides between cutting
// it and raising the version.
void set_header_lname_via_hindex(header_index* hindex, std::string_view lname, m_str::str& subhead, char v3choice) {
  set_name_subheader(hindex, lname, 70, "LongName", "set_header_lname_via_hindex", v3choice, subhead);
}

// Works as for the long name, with a version 1 limit of 12 characters.
void set_header_sname_via_hindex(header_index* hindex, std::string_view sname, m_str::str& subhead, char v3choice) {
  set_name_subheader(hindex, sname, 12, "SymName", "set_header_sname_via_hindex", v3choice, subhead);
}

void set_header_lname_via_hname(int32_t unitnr, std::string_view header, std::string_view lname, m_str::str& subhead,
                                char v3choice) {
  subhead = m_str::str();
  header_index* h = existing_header(unitnr, header);
  set_header_lname_via_hindex(h, lname, subhead, v3choice);
}

void set_header_sname_via_hname(int32_t unitnr, std::string_view header, std::string_view sname, m_str::str& subhead,
                                char v3choice) {
  subhead = m_str::str();
  header_index* h = existing_header(unitnr, header);
  set_header_sname_via_hindex(h, sname, subhead, v3choice);
}

// Describes the sets and elements behind an array's arguments. Argument i has a status: 'k' for a
// set with known elements, arraydims[i] names from elemaddr[i] on; 'u' for a set with unknown
// elements; 'e' for one element, named at elemaddr[i] and numbered elementnums[i]. For sets {REG,
// COM} with statuses {k, e} the list becomes REG, its "ElementSet" subheader, COM, its
// "ElementInd" subheader. subhead returns the name of the structure, new or shared.
void set_header_setel_info_via_hindex(header_index* hindex, std::span<const std::string> setnames,
                                      std::span<const char> argstatus, std::string_view elements,
                                      int32_t lenelements, std::span<const int32_t> elemaddr,
                                      std::span<const int32_t> arraydims, std::span<const int32_t> elementnums,
                                      m_str::str& subhead) {
  static constexpr std::string_view rname = "set_header_setel_info";
  subhead = m_str::str();
  if (hindex == nullptr) termination::stop(routine{rname}, "hindex not associated", error_class::program);
  const std::size_t n = setnames.size();
  if (argstatus.size() < n || elemaddr.size() < n || arraydims.size() < n || elementnums.size() < n) {
    termination::stop(routine{rname}, "Argument arrays shorter than the set names", error_class::program);
  }
  // A length below 1 counts as 1, which also keeps the division below from dividing by zero.
  const int32_t len = std::max(lenelements, 1);
  // Whole names only: 50 characters with length 12 hold 4 names, and the 2 left over cannot be
  // addressed.
  const int64_t nel = static_cast<int64_t>(elements.size()) / len;
  // The structure list: set name and, once known, the argument's subheader per argument.
  std::vector<m_str::str> names(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    names[2 * i] = trimmed(setnames[i]);
    if (names[2 * i].length() > 12) hindex->headerversion = 3;
    names[2 * i + 1] = m_str::str("NONE");
  }
  m_str::str sname;
  // s, and the list l taken from it, stay in use while the loop below adds more subheaders to the
  // same header, so adding a subheader must not move those already there.
  header_info* s = &header_index_types::add_generic_subheader(*hindex, sname);
  header_info_types::info_args ia;
  ia.data_type = "c";
  ia.role = "SetElStruc";
  header_info_types::set_header_info(*s, ia);
  // The list the subheader holds; its argument entries are filled in below.
  const std::span<m_str::str> l = attach_strings(s, names, {2, static_cast<int32_t>(n)});
  // Added before the arguments are worked out, so that the searches in generate_set_match and
  // generate_element_match also see the pairs already filled in for this array.
  qd_list_str::list_str_append(hindex->sestructs, sname);
  subhead = sname;

  for (std::size_t i = 0; i < n; ++i) {
    switch (argstatus[i]) {
      case 'k': {
        // The last name used is elemaddr + arraydims - 1, worked out in 64 bits so that the sum
        // cannot overflow. With 5 names in the text, start 3 and size 4 end at 6 and stop the run;
        // start 2 and size 4 end at 5 and pass.
        if (elemaddr[i] < 1 || static_cast<int64_t>(elemaddr[i]) + arraydims[i] - 1 > nel) {
          termination::stop(routine{rname}, "Bad Dim for elements", error_class::program);
        }
        std::vector<m_str::str> e;
        e.reserve(static_cast<std::size_t>(std::max(arraydims[i], 0)));
        for (int32_t j = 0; j < arraydims[i]; ++j) {
          e.push_back(element_name(elements, len, static_cast<int64_t>(elemaddr[i]) + j));
          if (e.back().length() > 12) hindex->headerversion = 3;
        }
        l[2 * i + 1] = generate_set_match(hindex, l[2 * i], "ElementSet", e);
        break;
      }
      case 'u':
        // elemaddr and arraydims play no part for an unknown set, so their values are not checked.
        l[2 * i + 1] = generate_set_match(hindex, l[2 * i], "IntegerSet", {});
        break;
      case 'e': {
        // The element's position must lie in the list, as for a known set.
        if (elemaddr[i] < 1 || elemaddr[i] > nel) termination::stop(routine{rname}, "Bad Dim for elements", error_class::program);
        // elemaddr finds the name in the text, while the number stored with it is elementnums; the
        // two need not be equal.
        l[2 * i + 1] = generate_element_match(hindex, l[2 * i], element_name(elements, len, elemaddr[i]),
                                              elementnums[i]);
        break;
      }
      default:
        termination::stop(routine{rname}, std::string("Unknown Argument status ") + argstatus[i], error_class::program);
    }
  }
  // The first measurement was made with "NONE" in every second place, so the length is taken again
  // now that the subheader names are in.
  s->in_data.c_len = longest(l);

  // An identical structure described before takes the place of the new one.
  const int32_t nstruct = qd_list_str::list_str_size(hindex->sestructs);
  // Structures are equal when all their pairs are, subheader names included. This works because
  // generate_set_match gives back the same subheader name for a set described before.
  for (int32_t k = 1; k <= nstruct; ++k) {
    const m_str::str m = qd_list_str::list_str_get(hindex->sestructs, k);
    if (m_str::equals(m, sname)) continue;
    header_info* other = subheader_of(hindex, m);
    const std::span<m_str::str> d = list_of(other);
    bool same = holds_list(other) && d.size() == 2 * n;
    for (std::size_t j = 0; same && j < 2 * n; ++j) same = m_str::equals(d[j], l[j]);
    if (!same) continue;
    // From here on s and l point into a deleted subheader and must not be used. The subheaders the
    // pairs name are left in place, since the structure kept refers to them as well.
    hindex->hinfo_dict.del(sname.view());
    // Searched from the end because the new structure was the last one added; the search stops
    // once it is removed, before the changed list is indexed again.
    for (int32_t j = qd_list_str::list_str_size(hindex->sestructs); j >= 1; --j) {
      if (m_str::equals(qd_list_str::list_str_get(hindex->sestructs, j), sname)) {
        qd_list_str::list_str_delete(hindex->sestructs, j);
        break;
      }
    }
    subhead = m;
    return;
  }
}

void set_header_setel_info_via_hname(int32_t unitnr, std::string_view header, std::span<const std::string> setnames,
                                     std::span<const char> argstatus, std::string_view elements, int32_t lenelements,
                                     std::span<const int32_t> elemaddr, std::span<const int32_t> arraydims,
                                     std::span<const int32_t> elementnums, m_str::str& subhead) {
  subhead = m_str::str();
  header_index* h = existing_header(unitnr, header);
  set_header_setel_info_via_hindex(h, setnames, argstatus, elements, lenelements, elemaddr, arraydims, elementnums,
                                   subhead);
}

void add_header_friend(int32_t unitnr, std::string_view header, const m_str::str& parent, const m_str::str& friend_) {
  header_index* h = existing_header(unitnr, header);
  header_info* p = subheader_of(h, parent);
  if (p == nullptr) {
    termination::stop(routine{"add_header_friend"},
                      "Parent " + std::string(parent.view()) + " not in header " + std::string(header),
                      error_class::program);
  }
  // Both ends are checked before the link is made, so a friends list gains no name that the header
  // lacks.
  if (!h->hinfo_dict.haskey(friend_.view())) {
    termination::stop(routine{"add_header_friend"},
                      "Friend " + std::string(friend_.view()) + " not in header " + std::string(header),
                      error_class::program);
  }
  qd_list_str::list_str_append(p->friends_list, friend_);
}

// The number of values to make room for, checked against the size of the file. A negative answer
// from stored_elements stops the run, so callers can turn the result into an unsigned size before
// allocating.
int64_t stored_size(int32_t unitnr, std::span<const int32_t> dims, bool issparse) {
  const int64_t n = stored_elements(har_stream::file_size(unitnr), dims, issparse);
  if (n < 0) {
    read_write_error_handler::stop_damaged("store_data_from_file", "Dimensions on file do not fit the file (corrupted file)");
  }
  return n;
}

// Reads the data of a subheader whose description is in memory into arrays made here. The order
// matters: the sizes are checked, the array is made, an earlier target is let go, the new one is
// attached, and only then is the file positioned and read according to the header's version.
void store_data_from_file(int32_t unitnr, header_index* hindex, std::string_view subhead) {
  static constexpr std::string_view rname = "store_data_from_file";
  header_info* hi = subheader_of(hindex, trimmed(subhead));
  if (hi == nullptr) termination::stop(routine{rname}, "Subheader does not exist", error_class::program);
  const std::vector<int32_t> dims = hi->onfile_dim.value_or(std::vector<int32_t>{});
  // For strings the dimensions leave out the string length, so n counts strings and not
  // characters: sizes 12 and 5 on file give 5 strings here and a c_len of 12 below.
  const int64_t n = stored_size(unitnr, dims, hi->issparse);
  const std::size_t un = static_cast<std::size_t>(n);
  data_args a;
  a.data_dim = dims;
  using data_container_types::owned_array;
  switch (hi->data_type) {
    case 'c': a.strdat = owned_array<m_str::str>(un, a.owner); break;
    case 'd': a.ddat = owned_array<double>(un, a.owner); break;
    case 'i': a.idat = owned_array<int32_t>(un, a.owner); break;
    case 'l': a.ldat = owned_array<logical4>(un, a.owner); break;
    case 'q': a.qdat = owned_array<int64_t>(un, a.owner); break;
    case 'r': a.rdat = owned_array<float>(un, a.owner); break;
    default: break;
  }
  if (hi->in_data.thisdata != ' ') data_container_types::data_container_destroy(hi->in_data);
  header_info_types::set_header_data(hi, false, a);
  if (hi->data_type == 'c') hi->in_data.c_len = hi->onfile_clen;
  // replicate_header_from_file notes where the data start. Without such a position, reading goes
  // on from where the unit stands.
  if (hi->data_pos > 0) har_stream::set_pos(unitnr, hi->data_pos);
  if (hindex->headerversion == 1) {
    har_data_read::read_data_v1(unitnr, hi, hindex->max_rec_len);
  } else if (hindex->headerversion == 3) {
    har_data_read::read_data_v3(unitnr, hi);
  }
  // Once the name subheader has been read, its text replaces the name held so far for the header.
  if (m_str::str(trimmed(subhead)) == "HNAM" && hi->in_data.str_dat != nullptr && hi->in_data.dat_size > 0) {
    hindex->header_name = hi->in_data.str_dat[0];
  }
}

// Reads the two records that open a subheader, from the unit's present position: first type,
// transfer, storage, role and sizes, then the names of its friends. Each record lies between two
// copies of its length. Counts are checked before anything is sized by them, and on return the
// unit stands just after the second record.
void read_subheader_records(int32_t unitnr, subheader_records& out) {
  using read_write_error_handler::check_read;
  static constexpr std::string_view rname = "replicate_header_from_file";
  using read_write_error_handler::filler_seen;
  har_stream::cursor fr(unitnr);
  int32_t len = fr.i32();
  std::string_view filler = filler_seen(fr.text(8));
  out.type = fr.text(1);
  out.transfer = fr.text(1);
  out.storage = fr.text(4);
  out.role = fr.text(10);
  const std::string& type = out.type;
  const std::string& storage = out.storage;
  const int32_t m = fr.i32();
  // The trailing length has not been read yet, so len is passed for both lengths; the real
  // comparison comes after the sizes.
  check_read(rname, 67, fr.ios(), len, len, filler);
  // The count must agree with the record's length before the sizes are read (a record too
  // short for its count field gives the trailing length as the count).
  if (m < 0 || 28 + 4 * static_cast<int64_t>(m) != len) read_write_error_handler::stop_bad_length(rname, 68, len);
  // The sizes and the trailing length must be in the file before room is made for them.
  if (4 * static_cast<int64_t>(m) + 4 > har_stream::remaining(unitnr)) {
    check_read(rname, 69, unit_io::iostat_end, len, len, "");
  }
  std::vector<int32_t>& sizes = out.sizes;
  sizes.clear();
  sizes.reserve(static_cast<std::size_t>(m));
  for (int32_t k = 0; k < m; ++k) sizes.push_back(fr.i32());
  int32_t len1 = fr.i32();
  check_read(rname, 70, fr.ios(), len, len1, "");
  for (int32_t d : sizes) {
    if (d < 0) read_write_error_handler::stop_damaged(rname, "Negative size on file (corrupted file)");
  }
  // Done while the unit stands after the first record, so the declared data are held against what
  // is left of the file. An empty type is passed as a blank.
  if (!declared_sizes_fit(type.empty() ? ' ' : type[0], storage == "SPSE", sizes, har_stream::remaining(unitnr),
                          har_stream::file_size(unitnr))) {
    read_write_error_handler::stop_damaged(rname, "Dimensions on file do not fit the file (corrupted file)");
  }
  len = fr.i32();
  filler = filler_seen(fr.text(8));
  const int32_t f = fr.i32();
  check_read(rname, 74, fr.ios(), len, len, filler);
  // Here the fixed part is the 8-character filler and the 4-byte count, 12 in all, and each
  // friend's name takes 4: two friends need a length of 20.
  if (f < 0 || 12 + 4 * static_cast<int64_t>(f) != len) read_write_error_handler::stop_bad_length(rname, 75, len);
  if (4 * static_cast<int64_t>(f) + 4 > har_stream::remaining(unitnr)) {
    check_read(rname, 76, unit_io::iostat_end, len, len, "");
  }
  out.friends.resize(static_cast<std::size_t>(f));
  for (std::string& name : out.friends) name = fr.text(4);
  len1 = fr.i32();
  check_read(rname, 77, fr.ios(), len, len1, "");
}

// Turns the two records at the unit's present position into a description in memory without
// reading the data; store_data_from_file does that later. ipos is noted as the subheader's own
// position.
void replicate_header_from_file(int32_t unitnr, header_index* hindex, std::string_view subhead, int64_t ipos) {
  subheader_records r;
  read_subheader_records(unitnr, r);
  const std::string& type = r.type;
  const std::vector<int32_t>& sizes = r.sizes;
  auto hi = std::make_unique<header_info>();
  header_info_types::info_args ia;
  ia.data_type = type;
  ia.role = r.role;
  ia.transfer = r.transfer;
  // For strings the first size on file is the string length and the rest are the dimensions: {12,
  // 5} becomes length 12 and dimensions {5}. With no sizes at all, the length is 0 and there are
  // no dimensions.
  if (type == "c") {
    ia.onfile_clen = sizes.empty() ? 0 : sizes[0];
    ia.onfile_dim = sizes.empty() ? std::vector<int32_t>{} : std::vector<int32_t>(sizes.begin() + 1, sizes.end());
  } else {
    ia.onfile_dim = sizes;
  }
  header_info_types::set_header_info(*hi, ia);
  // Kept because stored_size needs it, together with the dimensions, to work out how many values
  // are stored.
  hi->issparse = r.storage == "SPSE";
  hi->onfile_storage = r.storage;
  hi->pos = ipos;
  hi->onfile_dtype = "03";
  for (const auto& name : r.friends) qd_list_str::list_str_append(hi->friends_list, m_str::str(name));
  // Must be taken after both records have been read and before anything else moves the unit: this
  // is where the data begin.
  hi->data_pos = har_stream::current_pos(unitnr);
  hindex->hinfo_dict.set(fixed_field::rtrim(subhead), std::move(hi));
}

}  // namespace create_header_methods
