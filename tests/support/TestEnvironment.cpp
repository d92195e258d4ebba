#include "support/TestEnvironment.h"

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace thrumwell_test
{
    namespace
    {
        juce::File& homeFolder()
        {
            static juce::File folder;
            return folder;
        }

        void setVariable (const char* name, const juce::File& value)
        {
            ::setenv (name, value.getFullPathName().toRawUTF8(), 1);
        }
    } // namespace

    juce::File useTemporaryHome()
    {
        // mkdtemp, not getNonexistentChildFile(): ctest runs many test programs at once, and
        // two of them could otherwise pick and share the same folder.
        auto base = juce::File::getSpecialLocation (juce::File::tempDirectory);
        std::string pattern = base.getChildFile ("thrumwell-test-home-XXXXXX").getFullPathName().toStdString();
        if (::mkdtemp (pattern.data()) == nullptr)
            std::abort();

        juce::File folder (pattern);
        homeFolder() = folder;

        setVariable ("HOME", folder);
        setVariable ("XDG_CONFIG_HOME", folder.getChildFile (".config"));
        setVariable ("XDG_DATA_HOME", folder.getChildFile (".local/share"));
        setVariable ("XDG_CACHE_HOME", folder.getChildFile (".cache"));
        setVariable ("XDG_DOCUMENTS_DIR", folder.getChildFile ("Documents"));
        folder.getChildFile (".config").createDirectory();
        folder.getChildFile ("Documents").createDirectory();

        std::atexit ([] { homeFolder().deleteRecursively(); });
        return folder;
    }

    juce::File temporaryHome() { return homeFolder(); }

    void clearTemporaryHome()
    {
        auto folder = homeFolder();
        for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            child.deleteRecursively();
        folder.getChildFile (".config").createDirectory();
        folder.getChildFile ("Documents").createDirectory();
    }
} // namespace thrumwell_test
