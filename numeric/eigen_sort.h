#pragma once
// Orders eigenvalues from largest to smallest, moving the eigenvector columns along.

#include "numeric/one_based.h"

namespace kwx {

// Reorders d[1..n] into decreasing order and swaps the columns of v with it,
// so that column k stays the eigenvector of d[k]. A selection sort: of several
// equal largest values the last one comes to the front.
void eigenSort(OneBasedVector& d, OneBasedMatrix& v, int n);

}  // namespace kwx
