#pragma once

/** Counts heap traffic (every operator new and delete, and malloc, calloc, realloc and free) made
    by the calling thread while counting is switched on. The replacement allocation functions
    live in AllocationCounter.cpp, so only this test program is affected. */
namespace allocation_counter
{
    struct Counts
    {
        long allocations = 0;
        long deallocations = 0;
    };

    /** Counts on this thread from now until the scope ends. */
    class ScopedCount
    {
    public:
        ScopedCount();
        ~ScopedCount();

        Counts counts() const;
    };
} // namespace allocation_counter
