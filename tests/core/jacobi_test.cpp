// The Jacobi eigen routine and the eigen sort, over 1-based containers.

#include "numeric/jacobi.h"
#include "numeric/eigen_sort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace kwx {
namespace {

OneBasedMatrix matrixOf(const std::vector<std::vector<double>>& rows) {
    const int n = static_cast<int>(rows.size());
    OneBasedMatrix m(n);
    for (int r = 1; r <= n; ++r) {
        for (int c = 1; c <= n; ++c) m[r][c] = rows[r - 1][c - 1];
    }
    return m;
}

struct Decomposition {
    OneBasedVector d;
    OneBasedMatrix v;
    int32_t nrot = -1;
    JacobiOutcome outcome = JacobiOutcome::TooManySweeps;
};

Decomposition decompose(OneBasedMatrix& a) {
    const int n = a.size();
    Decomposition result{makeOneBasedVector(n), OneBasedMatrix(n)};
    result.outcome = jacobi(a, n, result.d, result.v, result.nrot);
    return result;
}

TEST(Jacobi, TwoByTwoTakesOneRotation) {
    OneBasedMatrix a = matrixOf({{2, 1}, {1, 2}});
    Decomposition r = decompose(a);
    EXPECT_EQ(r.nrot, 1);
    EXPECT_EQ(r.outcome, JacobiOutcome::Converged);
    EXPECT_NEAR(r.d[1], 1.0, 1e-12);
    EXPECT_NEAR(r.d[2], 3.0, 1e-12);
    const double h = std::sqrt(0.5);
    EXPECT_NEAR(r.v[1][1], h, 1e-12);
    EXPECT_NEAR(r.v[2][1], -h, 1e-12);
    EXPECT_NEAR(r.v[1][2], h, 1e-12);
    EXPECT_NEAR(r.v[2][2], h, 1e-12);
    // The strict upper triangle is zeroed; the diagonal and lower triangle stay.
    EXPECT_EQ(a[1][2], 0.0);
    EXPECT_EQ(a[1][1], 2.0);
    EXPECT_EQ(a[2][2], 2.0);
    EXPECT_EQ(a[2][1], 1.0);

    eigenSort(r.d, r.v, 2);
    EXPECT_NEAR(r.d[1], 3.0, 1e-12);
    EXPECT_NEAR(r.d[2], 1.0, 1e-12);
    EXPECT_NEAR(r.v[1][1], h, 1e-12);
    EXPECT_NEAR(r.v[2][1], h, 1e-12);
    EXPECT_NEAR(r.v[1][2], h, 1e-12);
    EXPECT_NEAR(r.v[2][2], -h, 1e-12);
}

TEST(Jacobi, DiagonalAndOneByOneReturnAtOnce) {
    for (const auto& rows :
         std::vector<std::vector<std::vector<double>>>{{{4, 0, 0}, {0, -2, 0}, {0, 0, 7}}, {{5}}}) {
        OneBasedMatrix a = matrixOf(rows);
        Decomposition r = decompose(a);
        const int n = a.size();
        EXPECT_EQ(r.nrot, 0);
        EXPECT_EQ(r.outcome, JacobiOutcome::Converged);
        for (int i = 1; i <= n; ++i) {
            EXPECT_EQ(r.d[i], rows[i - 1][i - 1]);
            for (int j = 1; j <= n; ++j) EXPECT_EQ(r.v[i][j], i == j ? 1.0 : 0.0);
        }
    }
}

// A random symmetric matrix: every column of v is a unit eigenvector of the
// original matrix (A v = d v), the columns are orthogonal, and the sort puts
// the eigenvalues in decreasing order with their vectors.
TEST(Jacobi, RandomSymmetricMatrixDecomposes) {
    for (const int n : {5, 17, 40, 128}) {
        std::mt19937 random(static_cast<unsigned>(n));
        std::uniform_real_distribution<double> value(-100.0, 100.0);
        OneBasedMatrix original(n);
        for (int r = 1; r <= n; ++r) {
            for (int c = r; c <= n; ++c) original[r][c] = original[c][r] = value(random);
        }
        OneBasedMatrix a = original;
        Decomposition result = decompose(a);
        ASSERT_EQ(result.outcome, JacobiOutcome::Converged) << n;
        eigenSort(result.d, result.v, n);

        double scale = 0.0;
        for (int i = 1; i <= n; ++i) scale = std::max(scale, std::fabs(result.d[i]));
        for (int k = 1; k <= n; ++k) {
            if (k > 1) {
                EXPECT_GE(result.d[k - 1], result.d[k]);
            }
            for (int r = 1; r <= n; ++r) {
                double av = 0.0;
                for (int c = 1; c <= n; ++c) av += original[r][c] * result.v[c][k];
                EXPECT_NEAR(av, result.d[k] * result.v[r][k], 1e-9 * scale) << n << " " << k;
            }
            for (int other = k; other <= n; ++other) {
                double dot = 0.0;
                for (int r = 1; r <= n; ++r) dot += result.v[r][k] * result.v[r][other];
                EXPECT_NEAR(dot, k == other ? 1.0 : 0.0, 1e-12);
            }
        }
        for (int p = 1; p < n; ++p) {
            for (int q = p + 1; q <= n; ++q) EXPECT_EQ(a[p][q], 0.0);
        }
    }
}

TEST(Jacobi, NonConvergenceIsTheOutcomeAfterFiftySweeps) {
    // A NaN never lets the off-diagonal sum reach zero, and is never rotated
    // away: d and v stay as the sweeps left them.
    OneBasedMatrix a = matrixOf({{1, std::numeric_limits<double>::quiet_NaN()}, {0, 3}});
    Decomposition r = decompose(a);
    EXPECT_EQ(r.outcome, JacobiOutcome::TooManySweeps);
    EXPECT_EQ(r.nrot, 0);
    EXPECT_EQ(r.d[1], 1.0);
    EXPECT_EQ(r.d[2], 3.0);
    for (int i = 1; i <= 2; ++i) {
        for (int j = 1; j <= 2; ++j) EXPECT_EQ(r.v[i][j], i == j ? 1.0 : 0.0);
    }
}

TEST(EigenSort, TheLastOfEqualMaximaComesFirst) {
    OneBasedVector d{0, 2, 5, 5, 1};
    OneBasedMatrix v(4);
    // Column k is tagged with 10 x k in every row, so moves are visible.
    for (int r = 1; r <= 4; ++r) {
        for (int c = 1; c <= 4; ++c) v[r][c] = 10.0 * c + r;
    }
    eigenSort(d, v, 4);
    EXPECT_EQ(d, (OneBasedVector{0, 5, 5, 2, 1}));
    const int from[] = {0, 3, 2, 1, 4};  // original column now in column k
    for (int k = 1; k <= 4; ++k) {
        for (int r = 1; r <= 4; ++r) EXPECT_EQ(v[r][k], 10.0 * from[k] + r) << k;
    }
}

}  // namespace
}  // namespace kwx
