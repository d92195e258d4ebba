#include "TestEnvironment.h"

#include <cstdlib>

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
        auto base = juce::File::getSpecialLocation (juce::File::tempDirectory);
        auto folder = base.getNonexistentChildFile ("thrumwell-test-home", "", false);
        folder.createDirectory();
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
