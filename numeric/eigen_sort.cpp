/*
 * Finds the largest remaining eigenvalue on each pass and swaps it, with its vector column, to the
 * front.
 */
#include "numeric/eigen_sort.h"

#include <stdexcept>
#include <utility>

namespace kwx {

void eigenSort(OneBasedVector& d, OneBasedMatrix& v, int n) {
    // For n = 3, d needs four elements, since index 0 goes unused.
    if (n < 0 || v.size() < n || d.size() < static_cast<size_t>(n) + 1) {
        throw std::invalid_argument("eigenSort: containers smaller than n");
    }
    for (int i = 1; i <= n - 1; ++i) {
        int k = i;
        double largest = d[i];
        for (int j = i + 1; j <= n; ++j) {
            if (d[j] >= largest) {
                k = j;
                largest = d[j];
            }
        }
        if (k != i) {
            // No temporary is needed: largest still holds the old d[k].
            d[k] = d[i];
            d[i] = largest;
            for (int j = 1; j <= n; ++j) std::swap(v[j][i], v[j][k]);
        }
    }
}

}  // namespace kwx
