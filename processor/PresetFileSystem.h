#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>

/** File-system helpers of the preset store: safe replacement of files and cycle-free listing. */
namespace PresetFileSystem
{
/** Writes the bytes to a hidden temporary file beside the target and renames it over the target. The
    temporary file has a short name of its own, not ending in the preset extension, made for this write
    alone. Returns false and leaves the target as it was when any step fails, so a half-written file
    never replaces a good one. */
bool replaceFileContents (const juce::File& target, const void* data, size_t numBytes);

/** Regular files below the folder whose names match the wildcard, searched recursively. Symbolic links
    are followed, but every real folder is entered once, so link cycles end the search. */
juce::Array<juce::File> findFilesRecursively (const juce::File& folder, const juce::String& wildcard);

/** True for a regular file, or a symbolic link to one. A FIFO or a device blocks or never ends when read. */
bool isRegularFile (const juce::File&);

/** The whole content of a regular file of at most maxBytes, read without trusting the reported size and
    without opening anything that is not a regular file. False, with dest emptied, otherwise. */
bool readRegularFile (const juce::File&, size_t maxBytes, juce::MemoryBlock& dest);

/** True when the folder, with every link followed, is the root or lies inside it; also when the folder
    does not exist or either path cannot be resolved, so a caller guarding the root errs on the safe side. */
bool isWithinRealFolder (const juce::File& folder, const juce::File& root);

std::filesystem::path nativePath (const juce::File&);
} // namespace PresetFileSystem
