#include "InputFile.h"

#include "presets/FileReading.h"

namespace render
{
    juce::String readInputFile (const juce::File& file, size_t maxSize, const juce::String& noun,
                                juce::MemoryBlock& result)
    {
        const auto path = file.getFullPathName();

        switch (FileReading::read (file, maxSize, FileReading::Kinds::anyStream, result))
        {
            case FileReading::Status::ok:
                break;
            case FileReading::Status::notFound:
                return noun + " not found: " + path;
            case FileReading::Status::isFolder:
                return noun + " is a folder: " + path;
            case FileReading::Status::tooLarge:
                return noun + " is larger than " + juce::File::descriptionOfSizeInBytes ((juce::int64) maxSize)
                       + ", more than this tool reads: " + path;
            case FileReading::Status::notRegular:
            case FileReading::Status::unreadable:
                return "cannot read " + noun + ": " + path;
        }

        if (result.isEmpty())
            return noun + " is empty: " + path;

        return {};
    }
} // namespace render
