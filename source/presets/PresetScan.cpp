/*
 * Lists preset files by a bounded recursive walk and checks whether a path stays within the
 * presets folder. Walk::folder() reads the entries and visit() sorts them into files to list and
 * folders to enter, calling folder() again for the latter; the entry count, the result and the
 * chain of open folders are shared by all levels. Folder checks compare paths with their links
 * resolved.
 */
#include "PresetScan.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace PresetScan
{
    namespace
    {
        std::string realPath (const std::string& path)
        {
            // The null buffer makes realpath() allocate one, hence the free() below. On failure
            // the result is an empty string, which isInside() rejects.
            char* resolved = ::realpath (path.c_str(), nullptr);

            if (resolved == nullptr)
                return {};

            std::string result (resolved);
            std::free (resolved);
            return result;
        }

        bool isInside (const std::string& path, const std::string& root)
        {
            if (path.empty() || root.empty())
                return false;

            if (path == root || root == "/")
                return true;

            // The slash test keeps siblings out: with the root "/a/Presets", "/a/Presets/x" is
            // inside but "/a/PresetsOld" isn't.
            return path.size() > root.size() && path.compare (0, root.size(), root) == 0 && path[root.size()] == '/';
        }

        class Walk
        {
        public:
            Walk (const std::string& rootPath, const juce::String& ext, int depthLimit, int entryLimit)
                : root (rootPath),
                  extension (ext),
                  maxDepthAllowed (depthLimit),
                  maxEntriesAllowed (entryLimit)
            {}

            void folder (const std::string& path, const juce::String& relative, int depth)
            {
                auto* dir = ::opendir (path.c_str());

                if (dir == nullptr)
                    return;

                while (auto* entry = ::readdir (dir))
                {
                    const std::string name (entry->d_name);

                    if (name == "." || name == "..")
                        continue;

                    // Counts files and folders of any kind over the whole walk: with a limit of 3
                    // the fourth stops it, and the calling levels stop at their next entry.
                    if (++entries > maxEntriesAllowed)
                    {
                        result.complete = false;
                        break;
                    }

                    visit (path + "/" + name, juce::String::fromUTF8 (name.c_str()), relative, depth);
                }

                ::closedir (dir);
            }

            Result result;

        private:
            std::string root;
            juce::String extension;
            int maxDepthAllowed, maxEntriesAllowed;
            int entries = 0;
            // Real paths from the root down to the folder being walked. Initialised from root, so
            // it must be declared after it.
            std::vector<std::string> chain { root };

            void visit (const std::string& path, const juce::String& name, const juce::String& relative, int depth)
            {
                struct stat info;

                if (::lstat (path.c_str(), &info) != 0)
                    return;

                const bool isLink = S_ISLNK (info.st_mode);

                // stat() overwrites info with the link's target, so the tests below judge what the
                // link leads to.
                if (isLink && ::stat (path.c_str(), &info) != 0)
                    return; // a dangling link

                if (S_ISDIR (info.st_mode))
                {
                    // The root is depth 0, so a limit of 2 lists files at most two folders down.
                    if (depth >= maxDepthAllowed)
                    {
                        result.complete = false;
                        return;
                    }

                    // A link may lead anywhere (even "/"): followed only back into the folder,
                    // and never to a folder that is already being walked (a cycle).
                    const auto real = realPath (path);

                    if (isLink
                        && (! isInside (real, root) || std::find (chain.begin(), chain.end(), real) != chain.end()))
                        return;

                    chain.push_back (real);
                    folder (path, relative + name + "/", depth + 1);
                    chain.pop_back();
                }
                else if (S_ISREG (info.st_mode) && name.endsWith (extension) && name.length() > extension.length())
                {
                    result.names.add (relative + name.dropLastCharacters (extension.length()));
                }
            }
        };
    } // namespace

    Result findPresets (const juce::File& folder, const juce::String& extension, int depthLimit, int entryLimit)
    {
        const auto root = realPath (folder.getFullPathName().toStdString());

        if (root.empty())
            return {};

        Walk walk (root, extension, depthLimit, entryLimit);
        walk.folder (root, {}, 0);
        walk.result.names.sort (true);
        return walk.result;
    }

    bool staysInside (const juce::File& file, const juce::File& folder)
    {
        auto existing = file;

        // realpath() fails for a path that doesn't exist yet, such as a new folder about to be
        // saved into, so the nearest existing ancestor is judged instead. The loop ends at the
        // file system root, which is its own parent.
        while (! existing.exists() && existing.getParentDirectory() != existing)
            existing = existing.getParentDirectory();

        return isInside (realPath (existing.getFullPathName().toStdString()),
                         realPath (folder.getFullPathName().toStdString()));
    }
} // namespace PresetScan
