#include "AllocationCounter.h"

#include <algorithm>
#include <cstdlib>
#include <new>

// glibc's own allocator, under the names it exports for exactly this purpose.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void __libc_free (void*);

namespace
{
    // Constant-initialised thread-locals: safe to touch from inside the allocator.
    thread_local bool counting = false;
    thread_local long allocationCount = 0;
    thread_local long deallocationCount = 0;

    inline void noteAllocation() noexcept
    {
        if (counting)
            ++allocationCount;
    }

    inline void noteDeallocation (void* pointer) noexcept
    {
        if (counting && pointer != nullptr)
            ++deallocationCount;
    }

    void* allocate (std::size_t size)
    {
        noteAllocation();
        if (auto* pointer = __libc_malloc (size == 0 ? 1 : size))
            return pointer;
        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        noteAllocation();
        const auto align = std::max ((std::size_t) alignment, sizeof (void*));
        void* pointer = nullptr;
        if (posix_memalign (&pointer, align, size == 0 ? 1 : size) == 0)
            return pointer;
        throw std::bad_alloc();
    }

    void release (void* pointer) noexcept
    {
        noteDeallocation (pointer);
        __libc_free (pointer);
    }
} // namespace

namespace allocation_counter
{
    ScopedCount::ScopedCount()
    {
        allocationCount = 0;
        deallocationCount = 0;
        counting = true;
    }

    ScopedCount::~ScopedCount() { counting = false; }

    Counts ScopedCount::counts() const { return { allocationCount, deallocationCount }; }
} // namespace allocation_counter

//==============================================================================
extern "C"
{
    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size)
    {
        noteAllocation();
        return __libc_realloc (pointer, size);
    }

    void free (void* pointer)
    {
        noteDeallocation (pointer);
        __libc_free (pointer);
    }
}

//==============================================================================
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAligned (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAligned (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}

void operator delete (void* pointer) noexcept { release (pointer); }
void operator delete[] (void* pointer) noexcept { release (pointer); }
void operator delete (void* pointer, std::size_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::size_t) noexcept { release (pointer); }
void operator delete (void* pointer, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete[] (void* pointer, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete (void* pointer, std::align_val_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::align_val_t) noexcept { release (pointer); }
void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept { release (pointer); }
void operator delete (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { release (pointer); }
