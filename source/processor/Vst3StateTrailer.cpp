#include "Vst3StateTrailer.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>

namespace Vst3StateTrailer
{
    namespace
    {
        constexpr char identifier[] = "JUCEPrivateData";
        constexpr size_t identifierSize = sizeof (identifier) - 1;
        constexpr size_t sizeFieldSize = sizeof (juce::uint64);

        // The wrapper writes one property; a handful leaves room for a newer one without
        // letting a crafted count run the loop for long.
        constexpr int maxProperties = 8;

        // The value markers of juce::var's stream format.
        constexpr juce::uint8 intMarker = 1, trueMarker = 2, falseMarker = 3, int64Marker = 6;

        /** Steps over a zero-terminated string and tells whether it is the expected one; false
            also when the string runs off the end. */
        bool readString (const juce::uint8*& cursor, const juce::uint8* end, const char* expected,
                         bool& matches) noexcept
        {
            const auto* terminator = std::find (cursor, end, juce::uint8 { 0 });

            if (terminator == end)
                return false;

            const auto length = (size_t) (terminator - cursor);
            matches = length == std::strlen (expected) && std::memcmp (cursor, expected, length) == 0;
            cursor = terminator + 1;
            return true;
        }

        /** The stream format's compressed int: a byte count (at most four), then the bytes. */
        bool readCompressedInt (const juce::uint8*& cursor, const juce::uint8* end, int& result) noexcept
        {
            if (cursor == end)
                return false;

            const auto sizeByte = *cursor++;
            const auto numBytes = (size_t) (sizeByte & 0x7f);

            if (numBytes > 4 || (size_t) (end - cursor) < numBytes)
                return false;

            juce::uint32 value = 0;

            for (size_t i = 0; i < numBytes; ++i)
                value |= (juce::uint32) cursor[i] << (8 * i);

            cursor += numBytes;

            if (value > 0x7fffffffu)
                return false;

            result = (sizeByte & 0x80) != 0 ? -(int) value : (int) value;
            return true;
        }

        bool truthOf (const juce::uint8* value, size_t size) noexcept
        {
            if (size == 1)
                return value[0] == trueMarker;

            if (value[0] == intMarker && size == 5)
                return juce::ByteOrder::littleEndianInt (value + 1) != 0;

            if (value[0] == int64Marker && size == 9)
                return juce::ByteOrder::littleEndianInt64 (value + 1) != 0;

            return false;
        }
    } // namespace

    Parts split (const void* data, size_t size) noexcept
    {
        Parts parts;
        parts.stateSize = data != nullptr ? size : 0;

        // state | int64 0 | private tree | int64 size of the tree | identifier
        constexpr auto framing = sizeFieldSize + sizeFieldSize + identifierSize;

        if (data == nullptr || size < framing)
            return parts;

        const auto* bytes = static_cast<const char*> (data);

        if (std::memcmp (bytes + size - identifierSize, identifier, identifierSize) != 0)
            return parts;

        const auto storedSize = juce::ByteOrder::littleEndianInt64 (bytes + size - identifierSize - sizeFieldSize);

        if (storedSize > size - framing)
            return parts;

        parts.privateSize = (size_t) storedSize;
        parts.privateData = bytes + size - identifierSize - sizeFieldSize - parts.privateSize;
        parts.stateSize = size - framing - parts.privateSize;
        return parts;
    }

    bool readBypass (const void* data, size_t size) noexcept
    {
        if (data == nullptr || size == 0)
            return false;

        const auto* cursor = static_cast<const juce::uint8*> (data);
        const auto* end = cursor + size;

        bool isPrivateTree = false;
        int numProperties = 0;

        if (! readString (cursor, end, identifier, isPrivateTree) || ! isPrivateTree
            || ! readCompressedInt (cursor, end, numProperties) || numProperties < 0 || numProperties > maxProperties)
            return false;

        for (int i = 0; i < numProperties; ++i)
        {
            bool isBypass = false;
            int valueSize = 0;

            if (! readString (cursor, end, "Bypass", isBypass) || ! readCompressedInt (cursor, end, valueSize)
                || valueSize <= 0 || (size_t) valueSize > (size_t) (end - cursor))
                return false;

            if (isBypass)
                return truthOf (cursor, (size_t) valueSize);

            cursor += valueSize;
        }

        return false;
    }
} // namespace Vst3StateTrailer
