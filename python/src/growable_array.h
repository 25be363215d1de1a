#pragma once
// A buffer of numbers that grows while a walk appends to it and is then
// handed to numpy as it stands, without a copy.
//
// Held in malloc'd memory and grown by realloc: a large buffer lives in its
// own mapping, which the system grows by moving pages rather than copying
// them, and pages reserved beyond what was appended are never touched. What
// the process holds at the end is about what was appended, not twice that.

#include "python/src/memory_prefault.h"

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
        if (size_ > prefaulted_) prefaultAhead();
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
            // Giving back the unused tail; should that fail, the larger block stays.
            if (void* smaller = std::realloc(data_, size_ * sizeof(T))) {
                values = static_cast<T*>(smaller);
            }
        }
        data_ = nullptr;
        size_ = capacity_ = prefaulted_ = 0;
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
        // A realloc that copied leaves the pages past the size unmapped.
        prefaulted_ = std::min(prefaulted_, size_);
    }

    // Maps the next stretch of the capacity ahead of the walk, never more than
    // that: the capacity beyond it stays unmapped until it is written.
    void prefaultAhead() {
        if (capacity_ * sizeof(T) < kPrefaultFrom) {
            prefaulted_ = capacity_;  // small: the allocator's pages, mostly mapped already
            return;
        }
        const size_t until = std::min(capacity_, size_ + kPrefaultStretch / sizeof(T));
        prefaultForWriting(data_ + prefaulted_, (until - prefaulted_) * sizeof(T));
        prefaulted_ = until;
    }

    static constexpr size_t kPrefaultFrom = size_t{1} << 20;
    static constexpr size_t kPrefaultStretch = size_t{4} << 20;

    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    size_t prefaulted_ = 0;  // values from the start whose pages are mapped
};

}  // namespace kwx::python
