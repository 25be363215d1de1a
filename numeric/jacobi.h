#pragma once
// All eigenvalues and eigenvectors of a real symmetric matrix by the cyclic
// Jacobi method with a threshold, over 1-based vectors and matrices.

#include "numeric/one_based.h"

#include <cstdint>

namespace kwx {

inline constexpr int kJacobiMaxSweeps = 50;

enum class JacobiOutcome {
    Converged,      // the off-diagonal sum reached zero
    TooManySweeps,  // it did not within kJacobiMaxSweeps sweeps
};

// a: the n x n symmetric input; only its diagonal and strict upper triangle are
// read, and the strict upper triangle is destroyed. Results: d[1..n] the
// eigenvalues, column k of v (v[1..n][k]) the unit eigenvector of d[k], nrot
// the rotations done. After TooManySweeps, d and v stay as the last sweep left
// them; telling the user is the caller's business.
// The containers must hold at least n (+1) elements per dimension.
[[nodiscard]] JacobiOutcome jacobi(OneBasedMatrix& a, int n, OneBasedVector& d, OneBasedMatrix& v,
                                   int32_t& nrot);

}  // namespace kwx
