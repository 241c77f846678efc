// Growable 1-based lists that also serve as stacks (modules qd_list_str, qd_list_int,
// qd_list_ch32). A list value is a handle: copies share the slot array and its elements
// (only the name is duplicated); only destroy releases them. Misuse halts the run
// (exit 4); diagnostics go straight to standard output, never to the LOG file.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/m_str.h"

namespace qd_list_detail {

// Slot storage shared by every handle of one list. The capacity is slots.size(); slots
// 1..list_size (indices 0..list_size-1) hold the elements, the rest are empty.
template <typename T>
struct list_store {
  std::vector<T> slots;
  int32_t list_size = -1;  // -1: not created
  int32_t list_vol = 0;    // the capacity as recorded by create and by each growth
};

// One diagnostic line of the containers: it begins with one blank; text pieces join
// without gaps; a number is preceded by one blank and right-aligned in its field; a text
// piece that follows a number is preceded by one blank.
class message_line {
 public:
  message_line& text(std::string_view piece);
  message_line& number(int64_t value, int width = 11);
  // Writes the line to standard output (after the terminal buffer, to keep the order).
  void write() const;
  const std::string& line() const { return line_; }

 private:
  std::string line_ = " ";
  bool first_ = true;
  bool after_number_ = false;
};

// A halt without a text: nothing reaches standard error; the run ends with exit code 4.
[[noreturn]] void halt_without_text(std::string_view what);

}  // namespace qd_list_detail

namespace qd_list_str {

struct list_str {
  std::shared_ptr<qd_list_detail::list_store<m_str::str>> list_p;
  m_str::str list_name;
};

// capacity `volume` (20 when absent, at least 1); name "UKNOWN" when absent.
list_str create_list_str(std::optional<int32_t> volume = {},
                         std::optional<std::string_view> lname = {});
void list_str_append(list_str& list, const m_str::str& val);
void list_str_insert(list_str& list, const m_str::str& val, int32_t pos);
void list_str_set(list_str& list, const m_str::str& val, int32_t pos);
m_str::str list_str_get(const list_str& list, int32_t pos);
void list_str_delete(list_str& list, int32_t pos);
// The last element, or an empty text when the list is empty.
m_str::str list_str_top(const list_str& list);
m_str::str list_str_pop(list_str& list);
int32_t list_str_size(const list_str& list);  // -1 when not created
m_str::str join_list_str(const list_str& list, char separator);
void list_str_clear(list_str& list);
void list_str_destroy(list_str& list);

}  // namespace qd_list_str

namespace qd_list_int {

struct list_int {
  std::shared_ptr<qd_list_detail::list_store<int32_t>> list_p;
  m_str::str list_name;
};

list_int create_list_int(std::optional<int32_t> volume = {},
                         std::optional<std::string_view> lname = {});
void list_int_append(list_int& list, int32_t val);
void list_int_insert(list_int& list, int32_t val, int32_t pos);
void list_int_set(list_int& list, int32_t val, int32_t pos);
int32_t list_int_get(const list_int& list, int32_t pos);
void list_int_delete(list_int& list, int32_t pos);
// Top and pop of an empty list halt with "list out of bounds".
int32_t list_int_top(const list_int& list);
int32_t list_int_pop(list_int& list);
int32_t list_int_size(const list_int& list);
void list_int_clear(list_int& list);
void list_int_destroy(list_int& list);

}  // namespace qd_list_int

namespace qd_list_ch32 {

// The elements are references to 32-character texts that the caller owns and keeps alive
// while they are in the list; changes to a text show through the list.
using ch32_ref = std::string*;

struct list_ch32 {
  std::shared_ptr<qd_list_detail::list_store<ch32_ref>> list_p;
  m_str::str list_name;
};

list_ch32 create_list_ch32(std::optional<int32_t> volume = {},
                           std::optional<std::string_view> lname = {});
void list_ch32_append(list_ch32& list, ch32_ref val);
void list_ch32_insert(list_ch32& list, ch32_ref val, int32_t pos);
void list_ch32_set(list_ch32& list, ch32_ref val, int32_t pos);
ch32_ref list_ch32_get(const list_ch32& list, int32_t pos);
void list_ch32_delete(list_ch32& list, int32_t pos);
ch32_ref list_ch32_top(const list_ch32& list);
ch32_ref list_ch32_pop(list_ch32& list);
int32_t list_ch32_size(const list_ch32& list);
void list_ch32_clear(list_ch32& list);
void list_ch32_destroy(list_ch32& list);

}  // namespace qd_list_ch32
