#pragma once

#include "Interruption.h"

#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

namespace render
{
    /** Every file and folder one run writes, handled so that a run either delivers all of its
        results or leaves the file system as it found it. Folders are made at once; files are
        written as hidden temporaries beside their destinations, and no existing file is
        replaced until commit() moves all of them into place. Destroyed without a successful
        commit (a failure, a full disk, Ctrl-C), it removes its temporaries and the folders it
        made. Everything it creates is also on the list that a hard stop clears. Used on the
        tool's one thread. */
    class OutputFiles
    {
    public:
        OutputFiles() = default;
        ~OutputFiles();

        /** Makes the folder and any missing parents; returns an error text. */
        juce::String makeFolder (const juce::File& folder);

        /** A new empty temporary file beside destination, which commit() moves there; an
            invalid file (and the error text in problem) when it cannot be made. */
        juce::File add (const juce::File& destination, juce::String& problem);

        /** A temporary file in the system's temporary folder, removed when this is destroyed
            (for a WAV that ends up on standard output). */
        juce::File addScratch (juce::String& problem);

        /** Leaves destination alone after all: its temporary file goes now. */
        void drop (const juce::File& destination);

        /** Moves every temporary file onto its destination. When one of them cannot be moved,
            the destinations already replaced get their earlier files back and an error text
            is returned. */
        juce::String commit();

        /** The destinations, in the order they were added (dropped ones left out). */
        juce::Array<juce::File> destinations() const;

    private:
        struct Staged
        {
            juce::File destination, temporary;
            std::unique_ptr<ScopedRemovalEntry> listing;
        };

        struct MadeFolder
        {
            juce::File folder;
            std::unique_ptr<ScopedRemovalEntry> listing;
        };

        std::vector<Staged> staged, scratch;
        std::vector<MadeFolder> folders;
        bool committed = false;

        void removeUncommitted();

        JUCE_DECLARE_NON_COPYABLE (OutputFiles)
    };

    /** True when both name the same existing file (also through links), or the same path. */
    bool isSameFile (const juce::File& a, const juce::File& b);
} // namespace render
