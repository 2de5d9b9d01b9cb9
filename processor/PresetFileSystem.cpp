#include "PresetFileSystem.h"

#include <cerrno>
#include <random>
#include <set>
#include <system_error>

#if JUCE_WINDOWS
 #include <fcntl.h>
 #include <io.h>
 #include <sys/stat.h>
#else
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
constexpr int temporaryNameAttempts = 32;
constexpr int temporaryNameRandomChars = 10;

/** A hidden name of fixed length that does not end in the preset extension: a listing never takes the
    file being written for a preset, and a preset name that fits the folder fits its temporary file too. */
juce::String randomTemporaryName()
{
    static constexpr char symbols[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // Seeded per call: stores saving on several threads share no state.
    std::mt19937 generator { std::random_device{}() };
    std::uniform_int_distribution<int> pick (0, (int) sizeof (symbols) - 2);

    juce::String name (".save-");
    for (int i = 0; i < temporaryNameRandomChars; ++i)
        name << symbols[pick (generator)];
    return name + ".tmp";
}

enum class Creation { created, nameTaken, failed };

/** Creates an empty file only where nothing of that name exists, so two writers (in this process or
    another) never write into one file. */
Creation createExclusively (const juce::File& file)
{
   #if JUCE_WINDOWS
    const int fd = ::_wopen (file.getFullPathName().toWideCharPointer(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY,
                             _S_IREAD | _S_IWRITE);
    if (fd >= 0)
        ::_close (fd);
   #else
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd >= 0)
        ::close (fd);
   #endif
    if (fd >= 0)
        return Creation::created;
    return errno == EEXIST ? Creation::nameTaken : Creation::failed;
}

/** A new empty file in the target's folder, or an empty File when none can be made there. */
juce::File createTemporaryFileBeside (const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    for (int attempt = 0; attempt < temporaryNameAttempts; ++attempt)
    {
        const auto candidate = folder.getChildFile (randomTemporaryName());
        switch (createExclusively (candidate))
        {
            case Creation::created:   return candidate;
            case Creation::nameTaken: continue;
            case Creation::failed:    return {};
        }
    }
    return {};
}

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
    const auto tempFile = createTemporaryFileBeside (target);
    if (tempFile == juce::File())
        return false;

    juce::TemporaryFile temp (target, tempFile);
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

bool isWithinRealFolder (const juce::File& folder, const juce::File& root)
{
    if (folder.getFullPathName().isEmpty() || root.getFullPathName().isEmpty())
        return true;

    std::error_code error;
    const auto realFolder = std::filesystem::canonical (nativePath (folder), error);
    if (error)
        return true;
    // A root that is gone still has a real place: a folder made there later is the root again.
    const auto realRoot = std::filesystem::weakly_canonical (nativePath (root), error);
    if (error)
        return true;

    // Compared by whole components: "Factory Extra" is not inside "Factory".
    auto at = realFolder.begin();
    for (const auto& part : realRoot)
    {
        if (at == realFolder.end() || *at != part)
            return false;
        ++at;
    }
    return true;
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
