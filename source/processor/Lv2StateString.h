#pragma once

#include <juce_core/juce_core.h>

/*  The LV2 wrapper keeps the processor's state blob in the host's session as one string: the
    blob's byte count, a dot, then the bytes six bits to a character in the framework's own
    alphabet (juce::MemoryBlock::toBase64Encoding). The framework's decoder believes the count
    and allocates that many bytes before it looks at the rest, so an edited session made it
    throw out of the host's restore call. The plug-in's LV2 build decodes through this function
    instead (cmake/Lv2Wrapper.cmake). Called on the host's state thread; a pure function of the
    characters it is given, never reading past them. */
namespace Lv2StateString
{
    /** Decodes the text up to its first zero byte or its size, whichever comes first. True and
        the bytes in result only when the text is exactly what the encoder writes for some
        blob: a count of plain decimal digits, a dot, and as many characters of the alphabet as
        that count needs. Anything else is a broken state: false, result left as it was. Never
        allocates more than the text's own length. */
    bool decode (const char* text, size_t size, juce::MemoryBlock& result);
} // namespace Lv2StateString
