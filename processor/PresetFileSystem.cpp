#include "PresetFileSystem.h"

#include <set>
#include <system_error>

namespace PresetFileSystem
{
namespace
{
constexpr size_t writeBufferSize = 16384;

void collectFiles (const juce::File& folder, const juce::String& wildcard,
                   std::set<std::filesystem::path>& visitedFolders, juce::Array<juce::File>& results)
{
    std::error_code error;
    const auto realFolder = std::filesystem::canonical (nativePath (folder), error);
    if (error || ! visitedFolders.insert (realFolder).second)
        return;

    const bool ignoreCase = ! juce::File::areFileNamesCaseSensitive();
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto& file = entry.getFile();
        if (entry.isDirectory())
            collectFiles (file, wildcard, visitedFolders, results);
        else if (file.getFileName().matchesWildcard (wildcard, ignoreCase))
            results.add (file);
    }
}
} // namespace

std::filesystem::path nativePath (const juce::File& f)
{
   #if JUCE_WINDOWS
    return std::filesystem::path (f.getFullPathName().toWideCharPointer());
   #else
    return std::filesystem::path (f.getFullPathName().toStdString());
   #endif
}

bool replaceFileContents (const juce::File& target, const void* data, size_t numBytes)
{
    if (target.getFullPathName().isEmpty())
        return false;

    // Same folder as the target, so the final rename never crosses file systems.
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temp.getFile(), writeBufferSize);
        if (! out.openedOk())
            return false;

        const bool written = numBytes == 0 || out.write (data, numBytes);
        out.flush();
        if (! written || out.getStatus().failed())
            return false;
    }

    // The stream does not report a short write from its buffer (file size limit, full disk), so check the size.
    if (temp.getFile().getSize() != (juce::int64) numBytes)
        return false;

    // rename() replaces the target in one step; the temporary file's destructor removes it if this fails.
    std::error_code error;
    std::filesystem::rename (nativePath (temp.getFile()), nativePath (target), error);
    return ! error;
}

juce::Array<juce::File> findFilesRecursively (const juce::File& folder, const juce::String& wildcard)
{
    juce::Array<juce::File> results;
    std::set<std::filesystem::path> visitedFolders;
    collectFiles (folder, wildcard, visitedFolders, results);
    return results;
}
} // namespace PresetFileSystem
