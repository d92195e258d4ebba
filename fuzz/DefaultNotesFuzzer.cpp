// Feeds arbitrary bytes as "DefaultNotes.xml" and starts a new processor, which reads that file
// in its constructor, then checks the new processor.

#include "FuzzSupport.h"

namespace
{
    juce::File defaultNotesFile()
    {
        static const auto file = KitProcessor().defaultNotesFile();
        return file;
    }
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialise();
    defaultNotesFile();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzz::writeBytes (defaultNotesFile(), data, size);

    KitProcessor fresh;
    fuzz::checkConsistent (fresh);
    return 0;
}
