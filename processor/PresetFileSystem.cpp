#include "PresetFileSystem.h"

#include <set>
#include <system_error>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace PresetFileSystem
{
namespace
{
constexpr size_t writeBufferSize = 16384;
constexpr size_t readChunkBytes = 16384;

/** Appends what readSome (buffer, size) delivers until it returns 0; a negative result is an error.
    Fails as soon as more than maxBytes arrive, whatever the file claimed its size to be. */
template <typename ReadSome>
bool readCapped (ReadSome&& readSome, size_t maxBytes, juce::MemoryBlock& dest)
{
    juce::HeapBlock<char> chunk (readChunkBytes);
    for (;;)
    {
        const auto count = readSome (chunk.get(), readChunkBytes);
        if (count < 0)
            return false;
        if (count == 0)
            return true;
        if (dest.getSize() + (size_t) count > maxBytes)
            return false;
        dest.append (chunk.get(), (size_t) count);
    }
}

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
        else if (file.getFileName().matchesWildcard (wildcard, ignoreCase) && isRegularFile (file))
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

bool isRegularFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return false;
    std::error_code error;
    return std::filesystem::is_regular_file (nativePath (file), error) && ! error;
}

bool readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& dest)
{
    dest.reset();
    if (! isRegularFile (file))
        return false;

   #if JUCE_WINDOWS
    juce::FileInputStream in (file);
    const bool read = in.openedOk()
                      && readCapped ([&in] (char* buffer, size_t size) { return in.read (buffer, (int) size); }, maxBytes, dest);
   #else
    // Non-blocking, and checked again once open: something swapped in after the check above, a FIFO
    // say, must neither block the open nor be read.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;

    struct stat info {};
    const bool read = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode)
                      && readCapped ([fd] (char* buffer, size_t size)
                                     {
                                         for (;;)
                                         {
                                             const auto count = ::read (fd, buffer, size);
                                             if (count >= 0 || errno != EINTR)
                                                 return (juce::int64) count;
                                         }
                                     },
                                     maxBytes, dest);
    ::close (fd);
   #endif

    if (! read)
        dest.reset();
    return read;
}

juce::Array<juce::File> findFilesRecursively (const juce::File& folder, const juce::String& wildcard)
{
    juce::Array<juce::File> results;
    std::set<std::filesystem::path> visitedFolders;
    collectFiles (folder, wildcard, visitedFolders, results);
    return results;
}
} // namespace PresetFileSystem
