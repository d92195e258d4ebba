#include "Lv2StateString.h"

#include <cstring>

namespace Lv2StateString
{
    namespace
    {
        /** The value of one character of the framework's alphabet (".A-Za-z0-9+"), or -1. */
        int sixBits (char c) noexcept
        {
            if (c == '.')
                return 0;
            if (c >= 'A' && c <= 'Z')
                return 1 + (c - 'A');
            if (c >= 'a' && c <= 'z')
                return 27 + (c - 'a');
            if (c >= '0' && c <= '9')
                return 53 + (c - '0');
            if (c == '+')
                return 63;
            return -1;
        }

        /** Characters the encoder writes for a blob of this many bytes. */
        size_t encodedLength (size_t bytes) noexcept { return (bytes * 8 + 5) / 6; }
    } // namespace

    bool decode (const char* text, size_t size, juce::MemoryBlock& result)
    {
        if (text == nullptr)
            return false;

        const auto* terminator = static_cast<const char*> (std::memchr (text, 0, size));
        const auto length = terminator != nullptr ? (size_t) (terminator - text) : size;

        const auto* dot = static_cast<const char*> (std::memchr (text, '.', length));
        // The encoder writes no sign, no space and no leading zero.
        if (dot == nullptr || dot == text || (text[0] == '0' && dot - text > 1))
            return false;

        const auto* payload = dot + 1;
        const auto payloadLength = length - (size_t) (payload - text);

        // The count may not exceed what the payload can hold, so it never overflows and never
        // asks for more memory than the text itself takes.
        size_t count = 0;
        for (const auto* c = text; c != dot; ++c)
        {
            if (*c < '0' || *c > '9')
                return false;

            count = count * 10 + (size_t) (*c - '0');

            if (count > payloadLength)
                return false;
        }

        if (encodedLength (count) != payloadLength)
            return false;

        juce::MemoryBlock bytes (count, false);
        auto* out = static_cast<juce::uint8*> (bytes.getData());
        size_t written = 0;
        juce::uint32 pending = 0;
        int pendingBits = 0;

        // Six bits per character, least significant first, as the encoder takes them.
        for (size_t i = 0; i < payloadLength; ++i)
        {
            const auto value = sixBits (payload[i]);
            if (value < 0)
                return false;

            pending |= (juce::uint32) value << pendingBits;
            pendingBits += 6;

            if (pendingBits >= 8)
            {
                if (written < count)
                    out[written++] = (juce::uint8) (pending & 0xff);

                pending >>= 8;
                pendingBits -= 8;
            }
        }

        if (written != count)
            return false;

        result = std::move (bytes);
        return true;
    }
} // namespace Lv2StateString
