#pragma once

#include <cstddef>

/*  The VST3 wrapper appends its own private data to the processor's state blob: a zero int64,
    a small value tree holding the wrapper's bypass switch, that tree's size as an int64 and
    the text "JUCEPrivateData". The framework's reader trusts the stored size and parses the
    tree with a recursive reader that also believes every count in it, so a crafted project
    could crash or hang the host. The plug-in's VST3 build reads the trailer through these
    functions instead (cmake/Vst3Wrapper.cmake). Called on the host's state thread; pure
    functions of the bytes they are given, never reading outside them. */
namespace Vst3StateTrailer
{
    /** Where the processor's state ends and the wrapper's private data lies. */
    struct Parts
    {
        size_t stateSize = 0;
        const void* privateData = nullptr;
        size_t privateSize = 0;
    };

    /** Splits a blob as the wrapper wrote it. A blob without the identifier at its end, or
        whose stored size does not fit inside it, has no trailer: all of it is state. */
    Parts split (const void* data, size_t size) noexcept;

    /** The "Bypass" property of the wrapper's private tree; false for anything that isn't the
        one flat tree the wrapper writes. */
    bool readBypass (const void* data, size_t size) noexcept;
} // namespace Vst3StateTrailer
