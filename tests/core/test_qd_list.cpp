/*
 * Checks three growable lists, of str values, of integers and of references to 32-character texts,
 * through creation, growth, positional edits, stack use and destruction. A list is a handle whose
 * elements sit behind list_p, so copies of a handle work on the same elements. Positions run from
 * 1 to the size, and a size of -1 marks a list that was not created or was destroyed. Tests reach
 * into list_p->slots to tell capacity from size. Misuse runs inside run_captured, because it ends
 * in a halt whose text and exit code are then compared.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/qd_list.h"
#include "core/run_stop.h"
#include "core/unit_io.h"
#include "../support/stops.h"

using namespace qd_list_str;
using namespace qd_list_int;
using namespace qd_list_ch32;
using m_str::s2c;
using m_str::str;

namespace {

using kopa_test::run_captured;
using halt_seen = kopa_test::outcome;

// Right-aligns a number in 11 columns, as the lists print it: 4 becomes ten blanks and "4". The
// value must print in at most 11 characters, since the padding count is unsigned; "-2147483648"
// just fits.
std::string num(int64_t v) {
  std::string d = std::to_string(v);
  return std::string(11 - d.size(), ' ') + d;
}

// Copies the elements out in order. A list that is not created has size -1, so the loop does not
// run and the result looks like that of an empty list.
std::vector<std::string> contents(const list_str& l) {
  std::vector<std::string> v;
  for (int32_t k = 1; k <= list_str_size(l); ++k) v.push_back(s2c(list_str_get(l, k)));
  return v;
}

std::vector<int32_t> contents(const list_int& l) {
  std::vector<int32_t> v;
  for (int32_t k = 1; k <= list_int_size(l); ++k) v.push_back(list_int_get(l, k));
  return v;
}

}  // namespace

TEST(ListStr, CreateGrowAndDestroy) {
  list_str l;
  EXPECT_EQ(list_str_size(l), -1);
  l = create_list_str();
  EXPECT_EQ(s2c(l.list_name), "UKNOWN");
  EXPECT_EQ(l.list_p->slots.size(), 20u);
  EXPECT_EQ(list_str_size(l), 0);
  // The default capacity is 20, so the 21st append doubles it to 40; the read-back afterwards
  // shows that growth kept the elements.
  for (int k = 1; k <= 21; ++k) list_str_append(l, m_str::str_from_int(k));
  EXPECT_EQ(l.list_p->slots.size(), 40u);
  EXPECT_EQ(list_str_size(l), 21);
  for (int k = 1; k <= 21; ++k) EXPECT_EQ(s2c(list_str_get(l, k)), std::to_string(k));

  list_str_destroy(l);
  EXPECT_EQ(list_str_size(l), -1);
  EXPECT_FALSE(l.list_name.initialised());
  // Destroying a str list twice is silent, whereas the integer and ch32 lists print a warning.
  const halt_seen again = run_captured([&] { list_str_destroy(l); });
  EXPECT_FALSE(again.stopped);
  EXPECT_EQ(again.out, "");

  l = create_list_str(3, "named");
  EXPECT_EQ(s2c(l.list_name), "named");
  EXPECT_EQ(l.list_p->slots.size(), 3u);
  list_str_destroy(l);
}

TEST(ListStr, InsertDeleteSetAndStackUse) {
  list_str l = create_list_str(2, "ops");
  list_str_append(l, str("b"));
  list_str_insert(l, str("a"), 1);
  list_str_insert(l, str("d"), 3);  // size + 1: as append, grows 2 -> 4
  // Goes in before "d", which has to shift from 3 to 4. This fills the four slots without growing
  // again.
  list_str_insert(l, str("c"), 3);
  EXPECT_EQ(contents(l), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(l.list_p->slots.size(), 4u);

  list_str_delete(l, 1);
  EXPECT_EQ(contents(l), (std::vector<std::string>{"b", "c", "d"}));
  // Lands directly behind "d" only if the deletion closed the gap and reduced the size.
  list_str_append(l, str("e"));
  EXPECT_EQ(contents(l), (std::vector<std::string>{"b", "c", "d", "e"}));
  list_str_set(l, str("C"), 2);
  EXPECT_EQ(s2c(list_str_get(l, 2)), "C");

  EXPECT_EQ(s2c(list_str_top(l)), "e");
  EXPECT_EQ(s2c(list_str_pop(l)), "e");
  EXPECT_EQ(list_str_size(l), 3);
  EXPECT_EQ(s2c(join_list_str(l, ',')), "b,C,d");

  list_str_clear(l);
  EXPECT_EQ(list_str_size(l), 0);
  EXPECT_EQ(l.list_p->slots.size(), 4u);  // clear keeps the capacity
  // Four appends fill the kept slots exactly, so the capacity must still be 4 afterwards.
  for (const char* s : {"1", "2", "3", "4"}) list_str_append(l, str(s));
  EXPECT_EQ(l.list_p->slots.size(), 4u);
  list_str_destroy(l);
}

TEST(ListStr, EmptyTopPopAndJoin) {
  list_str l = create_list_str(5, "empty");
  // On an empty str list, top and pop return a text of length 0 and leave the size at 0; the
  // integer and ch32 lists halt on an empty pop.
  const str top = list_str_top(l);
  const str pop = list_str_pop(l);
  EXPECT_EQ(ilen(top), 0);
  EXPECT_EQ(ilen(pop), 0);
  EXPECT_EQ(list_str_size(l), 0);
  const str joined = join_list_str(l, ',');
  // Joining nothing still gives an initialised text, so callers can tell it from an unset one.
  EXPECT_TRUE(joined.initialised());
  EXPECT_EQ(ilen(joined), 0);
  list_str_append(l, str("only"));
  EXPECT_EQ(s2c(join_list_str(l, ',')), "only");
  list_str_destroy(l);
}

TEST(ListStr, ElementsAreCopiesHandlesShare) {
  list_str l = create_list_str(4, "copies");
  str mine("abc");
  list_str_append(l, mine);
  // The list stored its own copy, so changing the caller's text does not reach it; the same holds
  // for a text returned by get.
  m_str::char_to_str(mine, "changed");
  EXPECT_EQ(s2c(list_str_get(l, 1)), "abc");
  str got = list_str_get(l, 1);
  m_str::char_to_str(got, "other");
  EXPECT_EQ(s2c(list_str_get(l, 1)), "abc");

  // A copied handle sees the same elements, also after growth through the other handle.
  list_str second = l;
  // Eleven elements exceed the capacity of 4, so the slots are replaced during the loop. The first
  // handle must follow, and must also notice the destruction through the second.
  for (int k = 0; k < 10; ++k) list_str_append(second, str("x"));
  EXPECT_EQ(list_str_size(l), 11);
  list_str_destroy(second);
  EXPECT_EQ(list_str_size(l), -1);
  const halt_seen h = run_captured([&] { list_str_append(l, str("late")); });
  EXPECT_EQ(h.exit_code, exit_internal);
  EXPECT_EQ(h.err, "STOP list is not initialized\n");
}

TEST(ListStr, OutOfBoundsWritesLineAndHalts) {
  // One faulty call on a list of three elements, with the text expected on each output stream.
  struct Case {
    const char* what;
    std::function<void(list_str&)> op;
    std::string line;  // empty: no line
    std::string err;
  };
  const std::string tail = "  size= " + num(3) + "\n";  // a text after a number gets a blank
  const Case cases[] = {
      {"get", [](list_str& l) { list_str_get(l, 4); },
       " Get List 'L' out of bounds at pos  " + num(4) + tail, ""},
      {"get 0", [](list_str& l) { list_str_get(l, 0); },
       " Get List 'L' out of bounds at pos  " + num(0) + tail, ""},
      {"set", [](list_str& l) { list_str_set(l, str("x"), 4); },
       " Set List 'L' out of bounds at pos  " + num(4) + tail, "STOP entry out of bounds\n"},
      {"insert", [](list_str& l) { list_str_insert(l, str("x"), 5); },
       " Insert List 'L' out of bounds at pos  " + num(5) + tail, ""},
      {"insert -1", [](list_str& l) { list_str_insert(l, str("x"), -1); },
       " Insert List 'L' out of bounds at pos  " + num(-1) + tail, ""},
      {"delete", [](list_str& l) { list_str_delete(l, 4); },
       " Delete List 'L' out of bounds at pos  " + num(4) + tail, ""},
  };
  // Position 4 is out of bounds for get, set and delete, but insert also accepts size + 1, so its
  // first bad position is 5. Only set adds a STOP text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list_str l = create_list_str(10, "L");
    for (const char* s : {"a", "b", "c"}) list_str_append(l, str(s));
    const halt_seen h = run_captured([&] { c.op(l); });
    EXPECT_TRUE(h.stopped);
    EXPECT_EQ(h.exit_code, exit_internal);
    EXPECT_EQ(h.out, c.line);
    EXPECT_EQ(h.err, c.err);
    // The bounds check comes before any change, so the elements survive the halt.
    EXPECT_EQ(contents(l), (std::vector<std::string>{"a", "b", "c"}));
    list_str_destroy(l);
  }
  // Get at the size is the last element.
  list_str l = create_list_str(10, "L");
  list_str_append(l, str("z"));
  EXPECT_EQ(s2c(list_str_get(l, 1)), "z");
  list_str_destroy(l);
}

TEST(ListInt, StackAndPositions) {
  list_int l = create_list_int(2, "unit_stack");
  for (int32_t v : {10, 20, 30}) list_int_append(l, v);
  EXPECT_EQ(l.list_p->slots.size(), 4u);
  // With 5 in front the list is 5, 10, 20, 30, so deleting position 2 removes the 10.
  list_int_insert(l, 5, 1);
  list_int_delete(l, 2);
  EXPECT_EQ(contents(l), (std::vector<int32_t>{5, 20, 30}));
  list_int_set(l, 25, 2);
  EXPECT_EQ(list_int_top(l), 30);
  EXPECT_EQ(list_int_pop(l), 30);
  EXPECT_EQ(contents(l), (std::vector<int32_t>{5, 25}));
  list_int_delete(l, 1);
  list_int_append(l, 7);
  EXPECT_EQ(contents(l), (std::vector<int32_t>{25, 7}));
  list_int_clear(l);
  EXPECT_EQ(list_int_size(l), 0);
  EXPECT_EQ(l.list_p->slots.size(), 4u);
  list_int_destroy(l);
  EXPECT_EQ(list_int_size(l), -1);
}

TEST(ListInt, MisuseHaltsWithText) {
  struct Case {
    const char* what;
    std::function<void(list_int&)> op;
    const char* err;
  };
  // The list holds two elements, so 3 is the first bad position for get, set and delete, and 4 for
  // insert. Top and pop need an empty list and therefore clear it first.
  const Case cases[] = {
      {"get", [](list_int& l) { list_int_get(l, 3); }, "STOP list_get out of bounds\n"},
      {"get 0", [](list_int& l) { list_int_get(l, 0); }, "STOP list_get out of bounds\n"},
      {"set", [](list_int& l) { list_int_set(l, 1, 3); }, "STOP entry out of bounds\n"},
      {"insert", [](list_int& l) { list_int_insert(l, 1, 4); }, "STOP entry out of bounds\n"},
      {"delete", [](list_int& l) { list_int_delete(l, 3); }, "STOP entry out of bounds\n"},
      {"top of empty", [](list_int& l) { list_int_clear(l); list_int_top(l); },
       "STOP list out of bounds\n"},
      {"pop of empty", [](list_int& l) { list_int_clear(l); list_int_pop(l); },
       "STOP list out of bounds\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list_int l = create_list_int(5, "ints");
    list_int_append(l, 1);
    list_int_append(l, 2);
    const halt_seen h = run_captured([&] { c.op(l); });
    EXPECT_TRUE(h.stopped);
    EXPECT_EQ(h.exit_code, exit_internal);
    // Integer lists write no line to standard output, in contrast to the bounds errors of str
    // lists.
    EXPECT_EQ(h.out, "");
    EXPECT_EQ(h.err, c.err);
    list_int_destroy(l);
  }
}

TEST(ListCh32, HoldsReferencesToCallerTexts) {
  // The list keeps the addresses of these strings, so they have to outlive it.
  std::string a(32, 'a'), b(32, 'b'), c(32, 'c');
  list_ch32 l = create_list_ch32(1, "refs");
  EXPECT_EQ(l.list_p->list_vol, 1);
  list_ch32_append(l, &a);
  list_ch32_append(l, &b);  // grows 1 -> 2
  list_ch32_append(l, &c);  // grows 2 -> 4
  EXPECT_EQ(l.list_p->list_vol, 4);
  EXPECT_EQ(l.list_p->slots.size(), 4u);
  // Changes the caller's string after it was appended; the list shows the new letter because it
  // holds a reference.
  b[0] = 'B';
  EXPECT_EQ((*list_ch32_get(l, 2))[0], 'B');
  list_ch32_delete(l, 1);
  EXPECT_EQ(list_ch32_get(l, 1), &b);
  EXPECT_EQ(list_ch32_get(l, 2), &c);
  list_ch32_insert(l, &a, 3);
  // The order is now c, c, a: the same address may appear twice.
  list_ch32_set(l, &c, 1);
  EXPECT_EQ(list_ch32_top(l), &a);
  EXPECT_EQ(list_ch32_pop(l), &a);
  EXPECT_EQ(list_ch32_size(l), 2);
  const halt_seen h = run_captured([&] { list_ch32_get(l, 3); });
  EXPECT_EQ(h.err, "STOP list_get out of bounds\n");
  list_ch32_clear(l);
  const halt_seen empty = run_captured([&] { list_ch32_pop(l); });
  EXPECT_EQ(empty.err, "STOP list out of bounds\n");
  list_ch32_destroy(l);
  EXPECT_EQ(list_ch32_size(l), -1);
}

TEST(Lists, NotCreatedAndBadVolume) {
  // Each call gets a handle that was never created. That check must come before those of position
  // and value, or the text would differ, as for the null element given to list_ch32_set.
  const std::function<void()> ops[] = {
      [] { list_str l; list_str_append(l, str("a")); },
      [] { list_str l; list_str_get(l, 1); },
      [] { list_str l; list_str_top(l); },
      [] { list_str l; join_list_str(l, ','); },
      [] { list_str l; list_str_clear(l); },
      [] { list_int l; list_int_insert(l, 1, 1); },
      [] { list_int l; list_int_pop(l); },
      [] { list_int l; list_int_clear(l); },
      [] { list_ch32 l; list_ch32_set(l, nullptr, 1); },
      [] { list_ch32 l; list_ch32_delete(l, 1); },
  };
  for (const auto& op : ops) {
    const halt_seen h = run_captured(op);
    EXPECT_EQ(h.exit_code, exit_internal);
    EXPECT_EQ(h.err, "STOP list is not initialized\n");
  }
  // A capacity must be at least 1; creation halts on zero as well as on negative values.
  for (int32_t volume : {0, -3}) {
    EXPECT_EQ(run_captured([&] { create_list_str(volume); }).exit_code, exit_internal);
    EXPECT_EQ(run_captured([&] { create_list_int(volume); }).exit_code, exit_internal);
    EXPECT_EQ(run_captured([&] { create_list_ch32(volume); }).exit_code, exit_internal);
  }
}

TEST(Lists, DestroyOfUncreatedIntAndCh32Warns) {
  const std::string warning = " WARNING: list is not in use check code for destructor \n";
  list_int li;
  // This handle was never created, while the ch32 one below was destroyed before. Both cases warn
  // and carry on.
  halt_seen h = run_captured([&] { list_int_destroy(li); });
  EXPECT_FALSE(h.stopped);
  EXPECT_EQ(h.out, warning);
  list_ch32 lc = create_list_ch32(2, "c");
  list_ch32_destroy(lc);
  h = run_captured([&] { list_ch32_destroy(lc); });
  EXPECT_FALSE(h.stopped);
  EXPECT_EQ(h.out, warning);
  EXPECT_EQ(list_ch32_size(lc), -1);
  // A destroyed list can be created again.
  li = create_list_int();
  list_int_append(li, 3);
  EXPECT_EQ(list_int_get(li, 1), 3);
  list_int_destroy(li);
}
