// Memory the system hands out zeroed (calloc), for a surface's pixels: a
// surface is sized black without a write to it, so sizing a window does
// not touch each page of its picture before the window can be shown; the
// pages are touched when they are painted.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

namespace w16::gdi {

template <class T>
struct ZeroedAllocator {
    using value_type = T;

    ZeroedAllocator() = default;
    template <class U>
    constexpr ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (void* memory = std::calloc(n, sizeof(T))) return static_cast<T*>(memory);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }

    // An element made without a value is left as calloc made it: zero. That
    // holds only for memory never used since its allocation, so a container
    // of these must be sized once, by making it (Surface::resize does).
    template <class U>
    void construct(U*) noexcept {}
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) { return true; }
};

}  // namespace w16::gdi
