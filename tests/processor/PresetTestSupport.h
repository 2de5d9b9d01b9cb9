#pragma once

#include <gtest/gtest.h>

#include "ParameterIDs.h"
#include "PresetStore.h"
#include "QuarvelAudioProcessor.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

/** Where a processor of this test process keeps its presets (HOME is fresh per test process). */
inline juce::File expectedPresetsRoot()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile (".config/Havrel-QUARVEL/QUARVEL/Presets");
}

inline juce::String readBytes (const juce::File& f)
{
    juce::MemoryBlock block;
    f.loadFileAsData (block);
    return block.toString();
}

/** Every entry below a folder, hidden ones included, with the size of each file: what a failed save
    must leave as it was. Symbolic links are listed, not followed (earlier tests leave cycles). */
inline juce::StringArray folderEntries (const juce::File& folder)
{
    namespace fs = std::filesystem;
    juce::StringArray entries;
    std::error_code error;
    const fs::path root (folder.getFullPathName().toStdString());
    for (fs::recursive_directory_iterator it (root, error), end; ! error && it != end; it.increment (error))
    {
        const auto status = it->symlink_status (error);
        const auto size = fs::is_regular_file (status) ? " " + std::to_string (it->file_size (error)) : std::string();
        entries.add (it->path().lexically_relative (root).string() + (fs::is_directory (status) ? "/" : "") + size);
    }
    entries.sort (false);
    return entries;
}

/** Writes a file directly, without the store's own writer. */
inline void writeRaw (const juce::File& f, const juce::String& text)
{
    f.getParentDirectory().createDirectory();
    f.deleteFile();
    juce::FileOutputStream out (f);
    ASSERT_TRUE (out.openedOk()) << f.getFullPathName();
    out.writeText (text, false, false, nullptr);
}

/** One PARAM line per pair, in a hand-written preset file. */
inline juce::String presetXml (std::initializer_list<std::pair<const char*, const char*>> params,
                               const juce::String& rootTag = "QUARVELParamsV1")
{
    juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + rootTag + ">\n");
    for (const auto& [id, value] : params)
        text << "  <PARAM id=\"" << id << "\" value=\"" << value << "\"/>\n";
    return text + "</" + rootTag + ">\n";
}

struct PresetProcessorFixture : ::testing::Test
{
    QuarvelAudioProcessor processor;
    PresetStore& store = *processor.presetStore;

    juce::RangedAudioParameter& param (const char* id)
    {
        auto* p = processor.parameterState.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    float get (const char* id) { return processor.parameterState.getRawParameterValue (id)->load(); }

    void set (const char* id, float realValue)
    {
        auto& p = param (id);
        p.setValueNotifyingHost (p.convertTo0to1 (realValue));
    }

    std::map<juce::String, float> allValues()
    {
        std::map<juce::String, float> values;
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                values[ranged->getParameterID()] = get (ranged->getParameterID().toRawUTF8());
        return values;
    }
};

/** Entries a preset folder may hold that are no files (an unpacked archive can carry them): a FIFO,
    links to character devices and a dangling link. */
struct NotAFileEntries
{
    explicit NotAFileEntries (const juce::File& folder)
        : fifo (folder.getChildFile ("Pipe.havrel")), zero (folder.getChildFile ("Zero.havrel")),
          null (folder.getChildFile ("Null.havrel")), dangling (folder.getChildFile ("Dangling.havrel"))
    {
        ok = mkfifo (fifo.getFullPathName().toRawUTF8(), 0600) == 0
             && symlink ("/dev/zero", zero.getFullPathName().toRawUTF8()) == 0
             && symlink ("/dev/null", null.getFullPathName().toRawUTF8()) == 0
             && symlink ("/nowhere/at/all", dangling.getFullPathName().toRawUTF8()) == 0;
    }

    juce::Array<juce::File> all() const { return { fifo, zero, null, dangling }; }

    juce::File fifo, zero, null, dangling;
    bool ok = false;
};

/** Runs op. Should it block opening one of the FIFOs, a watchdog opens that FIFO from the other end
    every few seconds, so the test goes on and fails instead of hanging. True when that was needed. */
template <typename Op>
bool blockedOnFifo (const juce::Array<juce::File>& fifos, Op&& op)
{
    constexpr int rescueAfterMs = 5000; // nothing that refuses a FIFO comes near this
    juce::WaitableEvent done;
    std::atomic<bool> rescued { false };
    std::thread watchdog ([&]
    {
        while (! done.wait (rescueAfterMs))
        {
            rescued = true;
            for (const auto& f : fifos)
                if (const int fd = ::open (f.getFullPathName().toRawUTF8(), O_RDWR | O_NONBLOCK); fd >= 0)
                    ::close (fd);
        }
    });
    op();
    done.signal();
    watchdog.join();
    return rescued.load();
}
