#pragma once
// All eigenvalues and eigenvectors of a real symmetric matrix by the cyclic
// Jacobi method with a threshold, over 1-based vectors and matrices.

#include "numeric/one_based.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kwx {

inline constexpr const char* kJacobiNoConvergenceText = "Too many iterations in routine jacobi";
inline constexpr const char* kJacobiNoConvergenceCaption = "Message";
inline constexpr int kJacobiMaxSweeps = 50;

// How the routine tells the user it did not converge: a box of its own with
// the given caption and an exclamation icon.
using JacobiNotice = std::function<void(const std::string& text, const std::string& caption)>;

// a: the n x n symmetric input; only its diagonal and strict upper triangle are
// read, and the strict upper triangle is destroyed. Results: d[1..n] the
// eigenvalues, column k of v (v[1..n][k]) the unit eigenvector of d[k], nrot
// the rotations done. When 50 sweeps do not bring the off-diagonal sum to zero,
// `notice` gets the message and d and v stay as the last sweep left them.
// The containers must hold at least n (+1) elements per dimension.
void jacobi(OneBasedMatrix& a, int n, OneBasedVector& d, OneBasedMatrix& v, int32_t& nrot,
            const JacobiNotice& notice);

}  // namespace kwx
