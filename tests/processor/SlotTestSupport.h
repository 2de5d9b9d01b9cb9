/*
 * Provides a gtest fixture and helpers for the slot tests. The fixture holds a processor that is
 * prepared once when it is built. Its accessors read and write parameters in real units through
 * the parameter state. Other helpers convert between value trees, XML and the binary framing that
 * slot blobs and host state use. ChangeCounter counts change messages only once the message loop
 * delivers them, so tests pump the loop before they read it. binaryXmlOfText wraps any text,
 * well-formed or not, in the same framing.
 */
#pragma once

#include <gtest/gtest.h>

#include "QuarvelAudioProcessor.h"
#include "RefreshWaits.h"
#include "StateSerialisation.h"

#include <atomic>

/** Counts the processor's change messages once the message loop has delivered them. */
struct ChangeCounter : juce::ChangeListener
{
    // Registers in the constructor and unregisters in the destructor, so the broadcaster never
    // calls a counter that no longer exists.
    explicit ChangeCounter (juce::ChangeBroadcaster& b) : broadcaster (b) { broadcaster.addChangeListener (this); }
    ~ChangeCounter() override { broadcaster.removeChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    juce::ChangeBroadcaster& broadcaster;
    // Changed only by callbacks that the message loop delivers; tests set it back to 0 just before
    // the step they measure.
    int count = 0;
};

using testsupport::pumpUntilRefreshesDelivered;

/** A processor prepared at 48 kHz / 512, so both slots hold the live settings. */
struct SlotFixture : ::testing::Test
{
    QuarvelAudioProcessor processor;

    // Preparing fills both empty slots with the live settings, which many tests rely on when they
    // expect slot B to hold defaults.
    SlotFixture() { processor.prepareToPlay (48000.0, 512); }

    juce::RangedAudioParameter& param (const char* id)
    {
        auto* p = processor.parameterState.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    void set (const char* id, float realValue)
    {
        auto& p = param (id);
        // Converts the real value through the parameter's range into 0..1 before notifying, so the
        // processor's listeners run just as they do for automation.
        p.setValueNotifyingHost (p.convertTo0to1 (realValue));
    }

    float get (const char* id) { auto& p = param (id); return p.convertFrom0to1 (p.getValue()); }

    /** Every parameter's normalised value, for "nothing changed" checks. */
    std::vector<float> allValues()
    {
        // The order follows getParameters, so two vectors taken from the same processor compare
        // element by element.
        std::vector<float> v;
        for (auto* p : processor.getParameters())
            v.push_back (p->getValue());
        return v;
    }

    juce::String presetName (int slot)
    {
        juce::String a, b;
        processor.getSlotPresetNames (a, b);
        // Any slot number other than 0 reads B's name.
        return slot == 0 ? a : b;
    }

    /** Binary XML of a tree, as a slot blob is stored. */
    static juce::MemoryBlock blobOf (const juce::ValueTree& tree)
    {
        juce::MemoryBlock b;
        // If the tree cannot be turned into XML, the block stays empty.
        if (auto xml = tree.createXml())
            juce::AudioProcessor::copyXmlToBinary (*xml, b);
        return b;
    }

    static juce::ValueTree treeOf (const juce::MemoryBlock& b)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (b.getData(), (int) b.getSize());
        // Data that cannot be decoded gives an invalid tree rather than null.
        return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
    }

    static void removeParam (juce::ValueTree& tree, const char* id)
    {
        // Walks backwards so that removing a child does not shift the ones still to visit; every
        // child with that id is removed.
        for (int i = tree.getNumChildren(); --i >= 0;)
            if (tree.getChild (i).getProperty ("id").toString() == id)
                tree.removeChild (i, nullptr);
    }

    static juce::String paramValueIn (const juce::ValueTree& tree, const char* id)
    {
        for (const auto& child : tree)
            if (child.getProperty ("id").toString() == id)
                return child.getProperty ("value").toString();
        // Returns empty text when no child has the id, which tests check with isEmpty.
        return {};
    }

    juce::MemoryBlock saveState()
    {
        juce::MemoryBlock b;
        processor.getStateInformation (b);
        return b;
    }

    static std::unique_ptr<juce::XmlElement> stateXml (const juce::MemoryBlock& b)
    {
        return juce::AudioProcessor::getXmlFromBinary (b.getData(), (int) b.getSize());
    }

    /** Any text in JUCE's binary XML framing, well-formed or not. */
    static juce::MemoryBlock binaryXmlOfText (const juce::String& text)
    {
        constexpr int binaryXmlMagic = 0x21324356; // what copyXmlToBinary writes first
        juce::MemoryBlock b;
        juce::MemoryOutputStream out (b, false);
        out.writeInt (binaryXmlMagic);
        // The length counts the UTF-8 bytes without the terminating zero that is written after the
        // text.
        out.writeInt ((int) text.getNumBytesAsUTF8());
        out << text;
        out.writeByte (0);
        return b;
    }

    static juce::MemoryBlock binaryOf (const juce::XmlElement& xml)
    {
        juce::MemoryBlock b;
        juce::AudioProcessor::copyXmlToBinary (xml, b);
        return b;
    }
};
