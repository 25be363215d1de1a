#include "numeric/jacobi.h"

#include <cmath>
#include <stdexcept>

namespace kwx {
namespace {

// One plane rotation of the pair (x, y), both taken from before the step.
inline void rotate(double& x, double& y, double s, double tau) {
    const double oldX = x;
    const double oldY = y;
    x = oldX - s * (oldY + oldX * tau);
    y = oldY + s * (oldX - oldY * tau);
}

double offDiagonalSum(const OneBasedMatrix& a, int n) {
    double sm = 0.0;
    for (int p = 1; p <= n - 1; ++p) {
        for (int q = p + 1; q <= n; ++q) sm += std::fabs(a[p][q]);
    }
    return sm;
}

// The state of one decomposition between its rotations: b holds the diagonal
// at the start of the sweep, z the changes made to it during the sweep.
struct Sweeping {
    OneBasedMatrix& a;
    int n;
    OneBasedVector& d;
    OneBasedMatrix& v;
    OneBasedVector b;
    OneBasedVector z;

    // Rotates a[p][q] (g = 100 |a[p][q]|) to zero.
    void rotateAway(int p, int q, double g) {
        double h = d[q] - d[p];
        double t;
        if (std::fabs(h) + g == std::fabs(h)) {
            t = a[p][q] / h;
        } else {
            const double theta = 0.5 * h / a[p][q];
            t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
            if (theta < 0.0) t = -t;
        }
        const double c = 1.0 / std::sqrt(1.0 + t * t);
        const double s = t * c;
        const double tau = s / (1.0 + c);
        h = t * a[p][q];
        z[p] -= h;
        z[q] += h;
        d[p] -= h;
        d[q] += h;
        a[p][q] = 0.0;
        for (int j = 1; j <= p - 1; ++j) rotate(a[j][p], a[j][q], s, tau);
        for (int j = p + 1; j <= q - 1; ++j) rotate(a[p][j], a[j][q], s, tau);
        for (int j = q + 1; j <= n; ++j) rotate(a[p][j], a[q][j], s, tau);
        for (int j = 1; j <= n; ++j) rotate(v[j][p], v[j][q], s, tau);
    }

    // One sweep over the strict upper triangle; returns the rotations done.
    int32_t sweep(int number, double tresh) {
        int32_t rotations = 0;
        for (int p = 1; p <= n - 1; ++p) {
            for (int q = p + 1; q <= n; ++q) {
                const double g = 100.0 * std::fabs(a[p][q]);
                // From sweep 5 on, an element negligible against both diagonal
                // values is simply dropped.
                if (number > 4 && std::fabs(d[p]) + g == std::fabs(d[p]) &&
                    std::fabs(d[q]) + g == std::fabs(d[q])) {
                    a[p][q] = 0.0;
                    continue;
                }
                if (!(std::fabs(a[p][q]) > tresh)) continue;
                rotateAway(p, q, g);
                ++rotations;
            }
        }
        for (int r = 1; r <= n; ++r) {
            b[r] += z[r];
            d[r] = b[r];
            z[r] = 0.0;
        }
        return rotations;
    }
};

}  // namespace

JacobiOutcome jacobi(OneBasedMatrix& a, int n, OneBasedVector& d, OneBasedMatrix& v,
                     int32_t& nrot) {
    if (n < 0 || a.size() < n || v.size() < n || d.size() < static_cast<size_t>(n) + 1) {
        throw std::invalid_argument("jacobi: containers smaller than n");
    }
    for (int r = 1; r <= n; ++r) {
        for (int c = 1; c <= n; ++c) v[r][c] = 0.0;
        v[r][r] = 1.0;
    }
    // Scratch vectors sized for this n.
    Sweeping state{a, n, d, v, makeOneBasedVector(n), makeOneBasedVector(n)};
    for (int r = 1; r <= n; ++r) {
        state.b[r] = d[r] = a[r][r];
        state.z[r] = 0.0;
    }
    nrot = 0;
    const double elementCount = static_cast<double>(static_cast<int64_t>(n) * n);

    for (int sweep = 1; sweep <= kJacobiMaxSweeps; ++sweep) {
        const double sm = offDiagonalSum(a, n);
        if (sm == 0.0) return JacobiOutcome::Converged;
        const double tresh = sweep < 4 ? 0.2 * sm / elementCount : 0.0;
        nrot += state.sweep(sweep, tresh);
    }
    return JacobiOutcome::TooManySweeps;
}

}  // namespace kwx
