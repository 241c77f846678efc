// Checks on the stops of the model-table allocators, shared by their tests.
#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "../support/stops.h"

namespace kopa_test {

enum class stop_kind { alloc, dealloc, internal };

// f must stop (under routine rname, where the stop names it) with the class of `kind`: 24200 (allocation, exit 1),
// 24300 (freeing something not allocated) or 15300 (internal error, exit 4).
template <typename F>
outcome expect_table_stop(F&& f, const std::string& rname, stop_kind kind) {
  outcome r = expect_captured_stop(std::forward<F>(f));
  const bool named = r.out.find("(ERROR RETURN FROM ROUTINE:" + rname + ")") != std::string::npos ||
                     r.out.find("(ERROR RETURN FROM ROUTINE: " + rname + ")") != std::string::npos;
  // Freeing something not allocated ends in a nested internal stop that names QDDERR only.
  if (kind != stop_kind::dealloc) {
    EXPECT_TRUE(named) << r.out;
  }
  switch (kind) {
    case stop_kind::alloc:
      EXPECT_THAT(r.out, testing::HasSubstr("allocate")) << r.out;
      EXPECT_THAT(r.out, testing::Not(testing::HasSubstr("deallocate"))) << r.out;
      EXPECT_EQ(r.exit_code, 1);
      break;
    case stop_kind::dealloc:
      EXPECT_THAT(r.out, testing::HasSubstr("deallocate something not allocated")) << r.out;
      break;
    case stop_kind::internal:
      EXPECT_EQ(r.exit_code, 4);
      break;
  }
  return r;
}

}  // namespace kopa_test
