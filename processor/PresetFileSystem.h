#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>

/** File-system helpers of the preset store: safe replacement of files and cycle-free listing. */
namespace PresetFileSystem
{
/** Writes the bytes to a hidden temporary file beside the target and renames it over the target.
    Returns false and leaves the target as it was when any step fails, so a half-written file never
    replaces a good one. */
bool replaceFileContents (const juce::File& target, const void* data, size_t numBytes);

/** Files below the folder whose names match the wildcard, searched recursively. Symbolic links to
    folders are followed, but every real folder is entered once, so link cycles end the search. */
juce::Array<juce::File> findFilesRecursively (const juce::File& folder, const juce::String& wildcard);

std::filesystem::path nativePath (const juce::File&);
} // namespace PresetFileSystem
