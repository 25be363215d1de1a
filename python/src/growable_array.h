#pragma once
// A buffer of numbers that grows while a walk appends to it and is then
// handed to numpy as it stands, without a copy.
//
// Held in malloc'd memory and grown by realloc: a large buffer lives in its
// own mapping, which the system grows by moving pages rather than copying
// them, and pages reserved beyond what was appended are never touched. What
// the process holds at the end is about what was appended, not twice that.

#include <pybind11/numpy.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace kwx::python {

template <class T>
class GrowableArray {
public:
    GrowableArray() = default;
    GrowableArray(const GrowableArray&) = delete;
    GrowableArray& operator=(const GrowableArray&) = delete;
    ~GrowableArray() { std::free(data_); }

    size_t size() const { return size_; }
    T* data() { return data_; }

    void push(T value) { *append(1) = value; }
    // Room for n more values at the end, uninitialised.
    T* append(size_t n) {
        if (size_ + n > capacity_) grow(size_ + n);
        T* at = data_ + size_;
        size_ += n;
        return at;
    }
    // Capacity for `total` values in all, keeping the size.
    void reserve(size_t total) {
        if (total > capacity_) grow(total);
    }

    // The values as a numpy array of the given shape (whose product is size()),
    // which then owns the memory.
    pybind11::array_t<T> toNumpy(std::vector<pybind11::ssize_t> shape) {
        if (size_ == 0) return pybind11::array_t<T>(shape);
        T* values = data_;
        if (size_ < capacity_) {
            // Giving back the unused tail; a shrinking realloc never fails in place.
            if (void* smaller = std::realloc(data_, size_ * sizeof(T))) {
                values = static_cast<T*>(smaller);
            }
        }
        data_ = nullptr;
        size_ = capacity_ = 0;
        pybind11::capsule owner(values, [](void* p) { std::free(p); });
        return pybind11::array_t<T>(shape, values, owner);
    }

private:
    void grow(size_t atLeast) {
        const size_t capacity = std::max({atLeast, 2 * capacity_, 4096 / sizeof(T)});
        void* bigger = std::realloc(data_, capacity * sizeof(T));
        if (bigger == nullptr) throw std::bad_alloc();
        data_ = static_cast<T*>(bigger);
        capacity_ = capacity;
    }

    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace kwx::python
