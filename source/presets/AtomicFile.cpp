/*
 * Writes a complete file under a hidden temporary name in the destination's own folder, then moves
 * it to the final name in one step. The data and XML writers all end in writeThrough, which opens
 * the temporary, writes and syncs it, takes over the old permissions when replacing, closes it,
 * moves it and syncs the folder. The move comes only after the content is synced, and a failure up
 * to and including the move removes the temporary. The destination's folder must already exist;
 * createFolder can make it.
 */
#include "AtomicFile.h"

#include <atomic>
#include <cerrno>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile
{
    namespace
    {
        // Linux file systems allow 255 bytes per name component.
        constexpr int nameLimit = 255;

        // Adds whole characters until the next one would pass the limit, so a multi-byte character
        // is never split. With maxBytes 4, "aéé" (1 + 2 + 2 bytes) becomes "aé", 3 bytes long. A
        // limit of zero or less gives an empty text.
        juce::String cutToBytes (const juce::String& text, int maxBytes)
        {
            if ((int) text.getNumBytesAsUTF8() <= maxBytes)
                return text;

            juce::String result;
            int bytes = 0;

            for (auto p = text.getCharPointer(); ! p.isEmpty();)
            {
                const auto c = p.getAndAdvance();
                const auto size = (int) juce::CharPointer_UTF8::getBytesRequiredFor (c);

                if (bytes + size > maxBytes)
                    break;

                result += juce::String::charToString (c);
                bytes += size;
            }

            return result;
        }

        juce::String randomDigits()
        {
            // Seeded per call from the clock and a counter: two threads or two processes asking
            // at the same moment still differ, and O_EXCL settles any clash that remains.
            static std::atomic<juce::uint64> counter { 0 };
            const auto seed = (juce::uint64) juce::Time::getHighResolutionTicks()
                              ^ (counter.fetch_add (1) * 0x9e3779b97f4a7c15ull) ^ ((juce::uint64)::getpid() << 32);
            juce::Random random ((juce::int64) seed);
            return juce::String::toHexString (random.nextInt64()).paddedLeft ('0', 16);
        }

        // The temporary beside destination, created and opened for writing; -1 on failure.
        int openTemporaryBeside (const juce::File& destination, const juce::String& kind, juce::File& temporary)
        {
            const auto folder = destination.getParentDirectory();

            for (int attempt = 0; attempt < 64; ++attempt)
            {
                // The suffix stays whole and only the destination's part is cut, because the
                // digits at the end are what make the name unique. With kind "part" and process id
                // 1234 the suffix takes 27 bytes (1 + 4 + 1 + 4 + 1 + 16), which leaves 228 for
                // the dot and the name.
                const auto suffix = "." + kind + "-" + juce::String (::getpid()) + "-" + randomDigits();
                const auto name =
                    cutToBytes ("." + destination.getFileName(), nameLimit - (int) suffix.getNumBytesAsUTF8()) + suffix;
                const auto candidate = folder.getChildFile (name);
                const auto descriptor =
                    ::open (candidate.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

                if (descriptor >= 0)
                {
                    temporary = candidate;
                    return descriptor;
                }

                // A name clash or an interrupted call gets another try with new digits. Other
                // errors, such as a missing folder, would most likely just repeat, so they end the
                // loop at once.
                if (errno != EEXIST && errno != EINTR)
                    break;
            }

            temporary = juce::File();
            return -1;
        }

        bool writeAll (int descriptor, const char* data, size_t size)
        {
            // write() may take fewer bytes than asked, so the loop advances by what was taken
            // until nothing is left. A size of 0 succeeds without a call.
            while (size > 0)
            {
                const auto written = ::write (descriptor, data, size);

                if (written < 0 && errno == EINTR)
                    continue;

                // Zero counts as failure too, since the loop would otherwise repeat without making
                // progress.
                if (written <= 0)
                    return false;

                data += written;
                size -= (size_t) written;
            }

            return true;
        }

        void syncFolder (const juce::File& folder)
        {
            // Makes the rename itself durable; a file system that can't do this loses nothing.
            const auto descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

            if (descriptor >= 0)
            {
                ::fsync (descriptor);
                ::close (descriptor);
            }
        }
    } // namespace

    juce::String limitNameBytes (const juce::String& fileName, int maxBytes)
    {
        if ((int) fileName.getNumBytesAsUTF8() <= maxBytes)
            return fileName;

        // A dot at index 0 marks a hidden file rather than an extension, so such a name is cut as
        // plain text.
        const auto dot = fileName.lastIndexOfChar ('.');
        const auto extension = dot > 0 ? fileName.substring (dot) : juce::String();

        // With maxBytes 200 and ".xml" the stem may keep 196 bytes. An ending longer than 16
        // bytes, or one that would fill the limit by itself, is cut along with the rest of the
        // name. Spaces left at the cut are trimmed so that none stand before the dot.
        if (extension.isNotEmpty() && (int) extension.getNumBytesAsUTF8() <= 16
            && (int) extension.getNumBytesAsUTF8() < maxBytes)
            return cutToBytes (fileName.substring (0, dot), maxBytes - (int) extension.getNumBytesAsUTF8()).trimEnd()
                   + extension;

        return cutToBytes (fileName, maxBytes);
    }

    juce::File createTemporaryBeside (const juce::File& destination, const juce::String& kind)
    {
        juce::File temporary;
        const auto descriptor = openTemporaryBeside (destination, kind, temporary);

        if (descriptor < 0)
            return {};

        ::close (descriptor);
        // The closed file stays on disk, so the caller has to move or delete it.
        return temporary;
    }

    namespace
    {
        // Moves the finished temporary to destination in one step; without replacing, it fails
        // when destination exists.
        bool moveIntoPlace (const juce::File& temporary, const juce::File& destination, bool replace)
        {
            const auto* from = temporary.getFullPathName().toRawUTF8();
            const auto* to = destination.getFullPathName().toRawUTF8();

            // rename() swaps the name in one step only within one file system, which is why the
            // temporary sits in the destination's folder.
            if (replace)
                return ::rename (from, to) == 0;

            // The kernel checks and moves in a single step here. A separate existence test before
            // a plain rename could overwrite a file created in between.
            if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
                return true;

            // A file system without RENAME_NOREPLACE: link() refuses an existing name too.
            if (errno != EINVAL && errno != ENOSYS)
                return false;

            // link() gives the finished content its second name, and removing the first one then
            // completes the move.
            if (::link (from, to) != 0)
                return false;

            ::unlink (from);
            return true;
        }

        bool writeThrough (const juce::File& destination, const void* data, size_t size, bool replace)
        {
            if (destination == juce::File() || destination.isDirectory())
                return false;

            juce::File temporary;
            const auto descriptor = openTemporaryBeside (destination, "part", temporary);

            if (descriptor < 0)
                return false;

            // The sync has to precede the move, or a crash could leave the final name on content
            // that never reached the disk.
            bool ok = writeAll (descriptor, static_cast<const char*> (data), size) && ::fsync (descriptor) == 0;

            // A replaced file keeps its permissions (a private preset stays private).
            struct stat existing;
            if (ok && replace && ::stat (destination.getFullPathName().toRawUTF8(), &existing) == 0
                && S_ISREG (existing.st_mode))
                ::fchmod (descriptor, existing.st_mode & 07777);

            // close() stands first so that it runs even after a failed write; its own error also
            // counts as a failure.
            ok = ::close (descriptor) == 0 && ok;
            ok = ok && moveIntoPlace (temporary, destination, replace);

            if (! ok)
            {
                ::unlink (temporary.getFullPathName().toRawUTF8());
                return false;
            }

            // The new file is already in place, so the outcome of this sync doesn't change the
            // result.
            syncFolder (destination.getParentDirectory());
            return true;
        }
    } // namespace

    bool replaceWithData (const juce::File& destination, const void* data, size_t size)
    {
        return writeThrough (destination, data, size, true);
    }

    bool createWithData (const juce::File& destination, const void* data, size_t size)
    {
        return writeThrough (destination, data, size, false);
    }

    bool replaceWithXml (const juce::File& destination, const juce::XmlElement& xml)
    {
        juce::MemoryOutputStream text;
        xml.writeTo (text);
        // The document is complete in memory before the destination is touched.
        return replaceWithData (destination, text.getData(), text.getDataSize());
    }

    bool createFolder (const juce::File& folder)
    {
        if (folder.isDirectory())
            return true;

        const auto parent = folder.getParentDirectory();

        // The recursion climbs to the first existing folder and creates downwards from there: for
        // /a/b/c with only /a present, /a/b is made before /a/b/c. A folder that is its own parent
        // is the root, which ends the climb.
        if (parent == folder || ! createFolder (parent))
            return false;

        // EEXIST is fine: another process may have made it a moment ago.
        ::mkdir (folder.getFullPathName().toRawUTF8(), 0777);
        return folder.isDirectory();
    }
} // namespace AtomicFile
