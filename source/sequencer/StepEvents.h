#pragma once

#include <array>
#include <cstddef>

/** One hit the sequencer plays in a block: the sound, the sample it starts on and the velocity
    (0..1, as a note-on's velocity / 127). */
struct StepEvent
{
    int offset = 0;
    int sound = 0;
    float velocity = 1.0f;
};

/** The hits of one block in time order, in a fixed array: filling it never allocates. Hits
    beyond the capacity (far more than any tempo and block size give) are dropped. */
class StepEvents
{
public:
    static constexpr int capacity = 1024;

    void clear() noexcept { count = 0; }

    void add (const StepEvent& event) noexcept
    {
        if (count < capacity)
            events[(std::size_t) count++] = event;
    }

    int size() const noexcept { return count; }
    bool isEmpty() const noexcept { return count == 0; }
    const StepEvent& operator[] (int index) const noexcept { return events[(std::size_t) index]; }

    const StepEvent* begin() const noexcept { return events.data(); }
    const StepEvent* end() const noexcept { return events.data() + count; }

private:
    std::array<StepEvent, capacity> events {};
    int count = 0;
};
