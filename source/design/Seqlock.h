#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

/** One writer's latest value of a small trivially copyable record, read without waiting.

    The message thread stores a whole record whenever it changes; the audio thread tries to
    read it at the start of a block and keeps its previous copy when a store overlaps. Every
    word travels through an atomic, so there is no data race for the sanitizers to find, and
    neither side allocates or locks. */
template <typename Record>
class Seqlock
{
public:
    static_assert (std::is_trivially_copyable_v<Record>);

    Seqlock() { store (Record {}); }

    /** Writer only (one thread). */
    void store (const Record& record) noexcept
    {
        std::array<std::uint32_t, numWords> words {};
        std::memcpy (words.data(), &record, sizeof (Record));

        const auto sequence = counter.load (std::memory_order_relaxed);
        counter.store (sequence + 1, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);

        for (size_t i = 0; i < numWords; ++i)
            data[i].store (words[i], std::memory_order_relaxed);

        counter.store (sequence + 2, std::memory_order_release);
    }

    /** Copies the record into result unless a store is under way; false leaves result alone. */
    bool tryLoad (Record& result) const noexcept
    {
        const auto before = counter.load (std::memory_order_acquire);

        if ((before & 1u) != 0)
            return false;

        std::array<std::uint32_t, numWords> words {};

        for (size_t i = 0; i < numWords; ++i)
            words[i] = data[i].load (std::memory_order_relaxed);

        std::atomic_thread_fence (std::memory_order_acquire);

        if (counter.load (std::memory_order_relaxed) != before)
            return false;

        std::memcpy (static_cast<void*> (&result), words.data(), sizeof (Record));
        return true;
    }

    /** Changes with every store: a reader that saw this value before has nothing new to load. */
    std::uint32_t version() const noexcept { return counter.load (std::memory_order_acquire); }

private:
    static constexpr size_t numWords = (sizeof (Record) + sizeof (std::uint32_t) - 1) / sizeof (std::uint32_t);

    std::atomic<std::uint32_t> counter { 0 };
    std::array<std::atomic<std::uint32_t>, numWords> data {};
};
