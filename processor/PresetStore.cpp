#include "PresetStore.h"
#include "FactoryPresets.h"
#include "PresetFileSystem.h"
#include "StateSerialisation.h"

#include <cmath>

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

const juce::Identifier paramType ("PARAM");
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");

constexpr int xmlLineWrapLength = 60;
constexpr int maxPresetNameLength = 64;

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

/** folder/relative, without File::getChildFile's reading of a leading "~" or "../". */
juce::File childFile (const juce::File& folder, const juce::String& relative)
{
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + relative);
}

juce::String withoutTrailingDotsAndSpaces (juce::String s)
{
    while (s.isNotEmpty() && (s.endsWithChar ('.') || s.endsWithChar (' ')))
        s = s.dropLastCharacters (1);
    return s.trim();
}

/** "nan" or "1e999" would otherwise reach the parameters as they are; without a value a parameter takes its default. */
void dropNonFiniteValues (juce::ValueTree& tree)
{
    for (auto child : tree)
    {
        if (! child.hasType (paramType) || ! child.hasProperty (valueProperty))
            continue;
        const double value = child.getProperty (valueProperty);
        if (! std::isfinite (value))
            child.removeProperty (valueProperty, nullptr);
    }
}

/** Far above any real preset (under 1 kB); stops a stray huge file from being read whole. */
constexpr juce::int64 maxPresetFileBytes = 1 << 20;

/** The file's text, or empty when it is too large or not valid UTF-8 (UTF-16 with a byte-order mark is read too). */
juce::String readPresetText (const juce::File& file)
{
    if (file.getSize() > maxPresetFileBytes)
        return {};

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes) || (juce::int64) bytes.getSize() > maxPresetFileBytes)
        return {};

    auto* text = static_cast<const char*> (bytes.getData());
    auto size = (int) bytes.getSize();
    if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (text)
                      || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (text)))
        return juce::String::createStringFromData (text, size);

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        size -= 3;
    }
    if (size == 0 || ! PresetFileSystem::isStrictUtf8 (text, (size_t) size))
        return {};
    return juce::String::fromUTF8 (text, size);
}

/** JUCE's parser loops for ever on a processing instruction followed by text inside an element,
    so only the XML declaration at the start may use "<?". */
bool hasStrayProcessingInstruction (const juce::String& text)
{
    auto rest = text.trimStart();
    if (rest.startsWith ("<?"))
        rest = rest.fromFirstOccurrenceOf ("?>", false, false);
    return rest.contains ("<?");
}

/** JUCE's parser keeps a repeated attribute, and the value tree built from it shows one value while
    applying another; such a file is damaged. */
bool hasRepeatedAttributes (const juce::XmlElement& element)
{
    juce::StringArray names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));
    names.sort (false);
    for (int i = 1; i < names.size(); ++i)
        if (names[i] == names[i - 1])
            return true;

    for (auto* child : element.getChildIterator())
        if (hasRepeatedAttributes (*child))
            return true;
    return false;
}

/** JUCE applies every child that carries a parameter's id, whatever its type, the last one winning, but
    keeps the others in its tree, where a later save would write values that were never applied. Keep
    only the last "PARAM" child of each parameter. */
void keepOneChildPerParameter (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state)
{
    juce::StringArray seen;
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        const auto child = tree.getChild (i);
        if (! child.hasProperty (idProperty))
            continue;
        const auto id = child[idProperty].toString();
        if (state.getParameter (id) == nullptr)
            continue;
        if (! child.hasType (paramType) || seen.contains (id))
            tree.removeChild (i, nullptr);
        else
            seen.add (id);
    }
}

bool isInvalidName (const juce::String& s) { return s.isEmpty() || s == "." || s == ".."; }

/** Reads an integer the way C's atoi does: leading white space, an optional sign, then digits. */
long long readIntegerLikeAtoi (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;

    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = (p.getAndAdvance() == '-');

    constexpr long long saturation = 1000000000000LL; // far above any port number; avoids overflow
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = juce::jmin (saturation, value * 10 + (*p - '0'));

    return negative ? -value : value;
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

    if (! factoryFolder.getChildFile (defaultPresetFileName).existsAsFile())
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

    // Preset files get shared: refuse what JUCE's recursive parser cannot take safely (deep nesting,
    // DTDs that pull in other files or expand entities), and parse from text so no other file is read.
    const auto text = readPresetText (file);
    if (text.isEmpty() || ! StateSerialisation::isSafeXmlText (text) || hasStrayProcessingInstruction (text))
        return false;

    juce::XmlDocument document (text);
    document.setEmptyTextElementsIgnored (true);
    const auto xml = document.getDocumentElement();
    if (xml == nullptr || hasRepeatedAttributes (*xml))
        return false;

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid() || tree.getType() != parameterState.state.getType())
        return false;

    // A bypassOn child stays: presets carry the bypass setting.
    tree.removeProperty (isStateAProperty, nullptr);
    tree.removeProperty (presetNameProperty, nullptr);
    keepOneChildPerParameter (tree, parameterState);
    dropNonFiniteValues (tree);

    {
        const ScopedLoadingFlags loading (suspendDirtyTracking, applyingState);
        parameterState.replaceState (tree);
    }

    if (onPresetLoaded)
        onPresetLoaded (keyForFile (file));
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
    return file.getRelativePathFrom (presetsRoot)
        .replaceCharacter ('\\', '/')
        .upToLastOccurrenceOf (fileExtension, false, false);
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
    auto k = keyOrName.trim().replaceCharacter ('\\', '/');
    if (k.endsWithIgnoreCase (fileExtension))
        k = k.dropLastCharacters (extensionLength).trim();

    // Keys come from host state and typed text: never let one name a file outside the presets folder.
    if (couldLeaveFolder (k))
        return {};

    if (k.containsChar ('/'))
        return childFile (presetsRoot, k + fileExtension);

    const auto userFile = childFile (userFolder, k + fileExtension);
    const auto factoryFile = childFile (factoryFolder, k + fileExtension);
    return (! userFile.existsAsFile() && factoryFile.existsAsFile()) ? factoryFile : userFile;
}

//==============================================================================
juce::String sanitisePresetName (const juce::String& typed, juce::String& error)
{
    error = {};
    auto s = typed.trim();
    if (s.endsWithIgnoreCase (PresetStore::fileExtension))
        s = s.dropLastCharacters (extensionLength);

    // Control characters and characters that no file system in use accepts in a name.
    const juce::String forbidden ("\"*/:<>?\\|");
    juce::String cleaned;
    cleaned.preallocateBytes (s.getNumBytesAsUTF8());
    for (auto p = s.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        cleaned += (c < 0x20 || forbidden.containsChar (c)) ? (juce::juce_wchar) ' ' : c;
    }
    s = cleaned;

    while (s.contains ("  "))
        s = s.replace ("  ", " ");

    s = withoutTrailingDotsAndSpaces (s.trim());
    if (isInvalidName (s))
    {
        error = "Preset name is invalid.";
        return {};
    }

    if (isReservedWindowsName (s.toUpperCase()))
    {
        error = "Preset name is reserved on Windows.";
        return {};
    }

    if (s.length() > maxPresetNameLength)
        s = s.substring (0, maxPresetNameLength).trim();

    s = withoutTrailingDotsAndSpaces (s);
    if (isInvalidName (s))
    {
        error = "Preset name is invalid.";
        return {};
    }
    return s;
}

bool isReservedWindowsName (const juce::String& upperCaseName)
{
    if (upperCaseName == "CON" || upperCaseName == "PRN" || upperCaseName == "AUX" || upperCaseName == "NUL")
        return true;

    if (upperCaseName.startsWith ("COM") || upperCaseName.startsWith ("LPT"))
    {
        constexpr long long firstPort = 1, lastPort = 9;
        const auto port = readIntegerLikeAtoi (upperCaseName.substring (3));
        return port >= firstPort && port <= lastPort;
    }
    return false;
}
