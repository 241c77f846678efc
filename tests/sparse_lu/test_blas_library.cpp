// The BLAS routines loaded at their first call: a product large enough for the library to
// share out among its threads comes out right, and a library that cannot be used is named
// with the reason.
#include <gmock/gmock.h>

#include <cstddef>
#include <string>
#include <vector>

#include "sparse_lu/blas_library.h"

using testing::HasSubstr;

namespace {

TEST(BlasLibrary, ProductSharedOutAmongThreadsComesOutRight) {
  constexpr int n = 384;
  std::vector<float> a(n * n), b(n * n, 2.0f);
  for (size_t k = 0; k < a.size(); ++k) a[k] = static_cast<float>(k % 7);
  for (int round = 0; round < 2; ++round) {
    std::vector<float> c(n * n, -1.0f);
    blas_library::sgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, n, n, n, 1.0f, a.data(), n, b.data(), n, 0.0f,
                        c.data(), n);
    EXPECT_TRUE(blas_library::loaded());
    for (const int i : {0, 1, 200, n - 1}) {
      float row = 0.0f;
      for (int l = 0; l < n; ++l) row += 2.0f * a[static_cast<size_t>(i + l * n)];
      for (const int j : {0, 7, n - 1}) EXPECT_EQ(c[static_cast<size_t>(i + j * n)], row) << i << "," << j;
    }
  }
  const std::vector<float> x{1.0f, -5.0f, 3.0f, 5.0f};
  EXPECT_EQ(blas_library::isamax(4, x.data(), 1), 1u);
  EXPECT_EQ(blas_library::sdot(4, x.data(), 1, x.data(), 1), 60.0f);
}

TEST(BlasLibrary, LibraryThatCannotBeUsedIsNamedWithTheReason) {
  EXPECT_EQ(blas_library::cannot_use(blas_library::library_name()), "");
  EXPECT_THAT(blas_library::cannot_use("libkopa_no_such_blas.so"), HasSubstr("libkopa_no_such_blas.so"));
  EXPECT_EQ(blas_library::cannot_use("libm.so.6"), "it has no routine cblas_isamax");
}

}  // namespace
