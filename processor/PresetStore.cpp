#include "PresetStore.h"
#include "FactoryPresets.h"
#include "PresetFileReading.h"
#include "PresetFileSystem.h"

namespace
{
// Set by the first store of the process; later stores leave the factory files alone.
std::atomic<juce::uint8> factoryPresetsInstalled { 0 };

constexpr auto presetsFolderName = "Presets";
constexpr auto factoryFolderName = "Factory";
constexpr auto userFolderName = "User";
constexpr auto defaultPresetFileName = "Default.havrel";
constexpr auto presetWildcard = "*.havrel";
constexpr int extensionLength = 7; // ".havrel"

// Slot metadata that the parameter state may carry but preset files do not.
const juce::Identifier isStateAProperty ("isStateA");
const juce::Identifier presetNameProperty ("presetName");

constexpr int xmlLineWrapLength = 60;

/** Sets the processor's loading flags for the lifetime of the object, also when left by an exception. */
class ScopedLoadingFlags
{
public:
    ScopedLoadingFlags (std::atomic<bool>* suspendFlag, std::atomic<bool>* applyingFlag)
        : suspendDirtyTracking (suspendFlag), applyingState (applyingFlag)
    {
        set (suspendDirtyTracking, true);
        set (applyingState, true);
    }

    ~ScopedLoadingFlags()
    {
        set (applyingState, false);
        set (suspendDirtyTracking, false);
    }

private:
    static void set (std::atomic<bool>* flag, bool value)
    {
        if (flag != nullptr)
            flag->store (value);
    }

    std::atomic<bool>* suspendDirtyTracking;
    std::atomic<bool>* applyingState;

    JUCE_DECLARE_NON_COPYABLE (ScopedLoadingFlags)
};

juce::File presetsRootFolder (const juce::String& companyFolderName, const juce::String& productFolderName)
{
    auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    // Without a user data folder the presets still work for this session instead of landing in "/".
    if (base.getFullPathName().isEmpty())
        base = juce::File::getSpecialLocation (juce::File::tempDirectory);
    return base.getChildFile (companyFolderName).getChildFile (productFolderName).getChildFile (presetsFolderName);
}

/** True when a "/" separated key is absolute or has a segment that climbs out of its folder
    ("..", or ".. " which Windows reads the same). */
bool couldLeaveFolder (const juce::String& key)
{
    if (key.startsWithChar ('/'))
        return true;
   #if JUCE_WINDOWS
    if (key.containsChar (':')) // drive letters and alternate streams
        return true;
   #endif
    for (const auto& segment : juce::StringArray::fromTokens (key, "/", {}))
        if (segment.contains ("..") && segment.containsOnly (". "))
            return true;
    return false;
}

/** A key as every lookup reads it: trimmed, "/" separated. */
juce::String normalisedKey (const juce::String& key)
{
    return key.trim().replaceCharacter ('\\', '/');
}

/** folder/relative, without File::getChildFile's reading of a leading "~" or "../". */
juce::File childFile (const juce::File& folder, const juce::String& relative)
{
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + relative);
}

} // namespace

//==============================================================================
PresetStore::PresetStore (juce::AudioProcessorValueTreeState& state, const juce::String& companyFolderName,
                          const juce::String& productFolderName, std::atomic<bool>* applyingStateFlag,
                          std::atomic<bool>* suspendDirtyTrackingFlag, PresetLoadedCallback callback)
    : parameterState (state),
      applyingState (applyingStateFlag),
      suspendDirtyTracking (suspendDirtyTrackingFlag),
      onPresetLoaded (std::move (callback)),
      presetsRoot (presetsRootFolder (companyFolderName, productFolderName)),
      factoryFolder (presetsRoot.getChildFile (factoryFolderName)),
      userFolder (presetsRoot.getChildFile (userFolderName))
{
    // Failures are ignored: later file operations then fail quietly.
    presetsRoot.createDirectory();
    factoryFolder.createDirectory();
    userFolder.createDirectory();

    installFactoryPresets();

    // A FIFO or device of that name is no preset either: the save replaces it.
    if (! PresetFileSystem::isRegularFile (factoryFolder.getChildFile (defaultPresetFileName)))
        saveDefaultPreset();
}

void PresetStore::installFactoryPresets()
{
    juce::uint8 expected = 0;
    if (! factoryPresetsInstalled.compare_exchange_strong (expected, 1))
        return;

    // Written over whatever is there, so hand edits of factory files do not survive a restart.
    for (const auto* name : FactoryPresets::fileNames)
    {
        const auto text = FactoryPresets::factoryPresetText (name);
        if (text.isEmpty())
            continue;
        const auto utf8 = text.toUTF8();
        PresetFileSystem::replaceFileContents (factoryFolder.getChildFile (name), utf8.getAddress(),
                                               utf8.sizeInBytes() - 1);
    }
}

void PresetStore::saveDefaultPreset()
{
    juce::String ignored;
    savePresetFile (factoryFolder.getChildFile (defaultPresetFileName), ignored);
}

void PresetStore::loadDefaultPreset()
{
    const auto file = factoryFolder.getChildFile (defaultPresetFileName);
    if (file.existsAsFile())
        loadPresetFile (file);
}

//==============================================================================
bool PresetStore::loadPresetFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return false;

    auto tree = PresetFileReading::readPresetTree (file, parameterState);
    if (! tree.isValid() || tree.getType() != parameterState.state.getType())
        return false;

    // A bypassOn child stays: presets carry the bypass setting.
    tree.removeProperty (isStateAProperty, nullptr);
    tree.removeProperty (presetNameProperty, nullptr);

    {
        const ScopedLoadingFlags loading (suspendDirtyTracking, applyingState);
        parameterState.replaceState (tree);
    }

    if (onPresetLoaded)
        onPresetLoaded (keyForFile (file), file);
    return true;
}

bool PresetStore::savePresetFile (const juce::File& file, juce::String& error)
{
    error = {};

    auto copy = parameterState.copyState();
    copy.removeProperty (isStateAProperty, nullptr);
    copy.removeProperty (presetNameProperty, nullptr);

    const auto xml = copy.createXml();
    if (xml == nullptr)
    {
        error = "Save failed (could not serialise state).";
        return false;
    }

    juce::XmlElement::TextFormat format;
    format.addDefaultHeader = true;
    format.lineWrapLength = xmlLineWrapLength;
    format.newLineChars = "\r\n";

    juce::MemoryOutputStream text;
    xml->writeTo (text, format);

    if (! PresetFileSystem::replaceFileContents (file, text.getData(), text.getDataSize()))
    {
        error = "Save failed (writeTo returned false).";
        return false;
    }
    return true;
}

//==============================================================================
juce::String PresetStore::keyForFile (const juce::File& file) const
{
    // Only the extension itself goes, matched as the listing matches it: a name may contain it too.
    const auto path = file.getRelativePathFrom (presetsRoot).replaceCharacter ('\\', '/');
    const bool hasExtension = juce::File::areFileNamesCaseSensitive() ? path.endsWith (fileExtension)
                                                                      : path.endsWithIgnoreCase (fileExtension);
    return hasExtension ? path.dropLastCharacters (extensionLength) : path;
}

juce::StringArray PresetStore::listPresetNames() const
{
    juce::StringArray keys;
    for (const auto& file : PresetFileSystem::findFilesRecursively (presetsRoot, presetWildcard))
        keys.add (keyForFile (file));
    keys.sort (false);
    return keys;
}

juce::File PresetStore::userPresetFile (const juce::String& name) const
{
    const auto trimmed = name.trim();
    if (trimmed.containsAnyOf ("/\\") || couldLeaveFolder (trimmed))
        return {};
    return childFile (userFolder, trimmed + fileExtension);
}

juce::File PresetStore::resolvePresetFile (const juce::String& keyOrName) const
{
    const auto k = normalisedKey (keyOrName);
    if (! k.endsWithIgnoreCase (fileExtension))
        return fileForKey (k);

    // A key written with the extension means the file without it, unless the key is a file's own: a
    // preset whose name ends with the extension (saved by hand, or by an older version) lists under it.
    const auto own = fileForKey (k);
    if (own.existsAsFile())
        return own;
    return fileForKey (k.dropLastCharacters (extensionLength).trim());
}

juce::File PresetStore::ownPresetFile (const juce::String& key) const
{
    return fileForKey (normalisedKey (key));
}

bool PresetStore::isDeletableUserPreset (const juce::File& file) const
{
    // A folder of User may be a link into the Factory folder: the path alone does not tell.
    return file.getFullPathName().isNotEmpty() && file.existsAsFile() && file.isAChildOf (userFolder)
        && ! file.isAChildOf (factoryFolder)
        && ! PresetFileSystem::isWithinRealFolder (file.getParentDirectory(), factoryFolder);
}

juce::File PresetStore::fileForKey (const juce::String& k) const
{
    // Keys come from host state and typed text: never let one name a file outside the presets folder.
    if (couldLeaveFolder (k))
        return {};

    if (k.containsChar ('/'))
        return childFile (presetsRoot, k + fileExtension);

    const auto userFile = childFile (userFolder, k + fileExtension);
    const auto factoryFile = childFile (factoryFolder, k + fileExtension);
    return (! userFile.existsAsFile() && factoryFile.existsAsFile()) ? factoryFile : userFile;
}
