#include "FileReading.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileReading
{
    Status read (const juce::File& file, size_t maxSize, Kinds kinds, juce::MemoryBlock& result)
    {
        result.reset();

        // With regularOnly, non-blocking, so that opening a FIFO doesn't wait for a writer. The
        // type is checked on the open descriptor, so the file can't be swapped in between.
        const auto flags = O_RDONLY | O_CLOEXEC | (kinds == Kinds::regularOnly ? O_NONBLOCK : 0);
        int descriptor = -1;
        do
            descriptor = ::open (file.getFullPathName().toRawUTF8(), flags);
        while (descriptor < 0 && errno == EINTR);

        if (descriptor < 0)
            return errno == ENOENT || errno == ENOTDIR ? Status::notFound
                   : errno == EISDIR                   ? Status::isFolder
                                                       : Status::unreadable;

        struct stat info;
        auto status = Status::ok;
        if (::fstat (descriptor, &info) != 0)
            status = Status::unreadable;
        else if (S_ISDIR (info.st_mode))
            status = Status::isFolder;
        else if (kinds == Kinds::regularOnly && ! S_ISREG (info.st_mode))
            status = Status::notRegular;

        // To the end, and one byte past the limit, so that a file longer than it says is refused.
        while (status == Status::ok)
        {
            char buffer[1 << 16];
            const auto wanted = juce::jmin (sizeof (buffer), maxSize + 1 - result.getSize());
            const auto got = ::read (descriptor, buffer, wanted);

            if (got < 0 && errno == EINTR)
                continue;

            if (got == 0)
                break;

            if (got < 0)
            {
                status = Status::unreadable;
                break;
            }

            result.append (buffer, (size_t) got);

            if (result.getSize() > maxSize)
                status = Status::tooLarge;
        }

        ::close (descriptor);

        if (status != Status::ok)
            result.reset();

        return status;
    }
} // namespace FileReading
