#pragma once
// Vectors and square matrices indexed from 1 to n, as the eigen routines are
// written. Element 0 of a vector, and row 0 and column 0 of a matrix, exist
// but are never read or written.

#include <cstddef>
#include <vector>

namespace kwx {

using OneBasedVector = std::vector<double>;

inline OneBasedVector makeOneBasedVector(int n) {
    return OneBasedVector(n > 0 ? static_cast<size_t>(n) + 1 : 1, 0.0);
}

// n x n values of float64, row-major; m[r][c] is row r, column c.
class OneBasedMatrix {
public:
    explicit OneBasedMatrix(int n = 0)
        : n_(n > 0 ? n : 0),
          cells_((static_cast<size_t>(n_) + 1) * (static_cast<size_t>(n_) + 1), 0.0) {}

    int size() const { return n_; }
    double* operator[](int row) { return cells_.data() + rowStart(row); }
    const double* operator[](int row) const { return cells_.data() + rowStart(row); }

private:
    size_t rowStart(int row) const {
        return static_cast<size_t>(row) * (static_cast<size_t>(n_) + 1);
    }

    int n_;
    std::vector<double> cells_;
};

}  // namespace kwx
