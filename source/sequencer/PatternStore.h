#pragma once

#include "sequencer/Pattern.h"
#include "design/Seqlock.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

/** How the sequencer plays: the "sequencer" switch, off or on (with the host). */
enum class SequencerMode
{
    off = 0, // the default: a project made without the sequencer plays exactly as before
    host = 1 // plays while the host's transport runs
};

/** The patterns and the own clock (the Standalone app's play button and tempo) of one plug-in
    instance; the play mode is the "sequencer" parameter.

    The message thread edits the bank here and every edit publishes the whole bank to the audio
    thread; the tempo and the play button are atomics that either thread may read. The bank and
    the tempo travel with the plug-in state as a "SEQUENCER" element; presets never touch them.
*/
class PatternStore
{
public:
    static constexpr double minTempo = 40.0, maxTempo = 240.0, defaultTempo = 120.0;

    /** Starts with the starter patterns. */
    PatternStore();

    //==============================================================================
    // Message thread
    const PatternBank& getBank() const noexcept { return bank; }
    const Pattern& getPattern (int index) const noexcept;
    void setPattern (int index, const Pattern& newPattern);
    void setBank (const PatternBank& newBank);

    /** Counts every change of the bank or the tempo, so the window can poll it. */
    int getVersion() const noexcept { return version.load(); }

    /** The "SEQUENCER" element: the own tempo and every pattern. */
    juce::ValueTree toTree() const;

    /** Restores a "SEQUENCER" element; returns false (and changes nothing) for any other
        tree. Values out of range are brought into range, unknown children skipped. */
    bool loadTree (const juce::ValueTree& tree);

    //==============================================================================
    // Any thread
    double getOwnTempo() const noexcept { return ownTempo.load(); }
    void setOwnTempo (double newTempo);

    /** The own clock's play button: not saved, a project always opens stopped. */
    bool isOwnClockRunning() const noexcept { return ownClockRunning.load(); }
    void setOwnClockRunning (bool shouldRun) noexcept { ownClockRunning.store (shouldRun); }

    /** What the audio thread reads the bank from. */
    const Seqlock<PatternBank>& published() const noexcept { return publishedBank; }

    static const juce::Identifier treeType;

private:
    PatternBank bank;
    Seqlock<PatternBank> publishedBank;
    std::atomic<double> ownTempo { defaultTempo };
    std::atomic<bool> ownClockRunning { false };
    std::atomic<int> version { 0 };

    void publish();
};
