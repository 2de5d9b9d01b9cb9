#pragma once

// An editor with helpers for its A/B slots, the slot menu and the process-wide state clipboard.
#include "EditorTestSupport.h"
#include "HavrelStateMenu.h"
#include "StateClipboard.h"

#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

namespace slottest
{
inline void setClipboard (const juce::MemoryBlock& data, const juce::String& key, bool dirty, bool hasBaseline,
                          std::vector<float> baseline)
{
    auto& c = getStateClipboard();
    const juce::ScopedLock sl (c.lock);
    c.stateData = juce::MemoryBlock (data); // JUCE's copy-assignment memcpys even 0 bytes from null
    c.presetKey = key;
    c.dirty = dirty;
    c.hasBaseline = hasBaseline;
    c.baseline = std::move (baseline);
}

inline void clearClipboard() { setClipboard ({}, {}, false, false, {}); }

inline juce::MemoryBlock clipboardData()
{
    auto& c = getStateClipboard();
    const juce::ScopedLock sl (c.lock);
    return c.stateData;
}

struct SlotMenuFixture : edtest::EditorFixture
{
    void SetUp() override
    {
        EditorFixture::SetUp();
        clearClipboard();
    }

    void TearDown() override
    {
        // Dismissed boxes delete themselves later: gone before the next test.
        const auto boxes = editor != nullptr ? edtest::callOutBoxesIn (*editor) : edtest::ComponentsOnTheirWay {};
        EditorFixture::TearDown();
        EXPECT_TRUE (edtest::waitUntilDeleted (boxes));
        clearClipboard();
    }

    juce::RangedAudioParameter& param (const char* id) { return *processor->parameterState.getParameter (id); }

    void set (const char* id, float realValue)
    {
        auto& p = param (id);
        p.beginChangeGesture();
        p.setValueNotifyingHost (p.convertTo0to1 (realValue));
        p.endChangeGesture();
    }

    float get (const char* id)
    {
        auto& p = param (id);
        return p.convertFrom0to1 (p.getValue());
    }

    std::vector<float> allValues()
    {
        std::vector<float> v;
        for (auto* p : processor->getParameters())
            v.push_back (p->getValue());
        return v;
    }

    std::vector<float> slotValues()
    {
        std::vector<float> v;
        for (auto* id : ParamIDs::slotOrder)
            v.push_back (param (id).getValue());
        return v;
    }

    juce::String presetName (int slot)
    {
        juce::String a, b;
        processor->getSlotPresetNames (a, b);
        return slot == 0 ? a : b;
    }

    std::vector<float> processorBaseline (int slot)
    {
        std::vector<float> v;
        for (auto& b : processor->baseline[slot])
            v.push_back (b.load());
        return v;
    }

    /** The live settings with some values (real units) replaced, as a slot blob. */
    juce::MemoryBlock blobWith (std::initializer_list<std::pair<const char*, double>> values)
    {
        juce::MemoryBlock live;
        processor->captureStateBlob (live);
        auto xml = juce::AudioProcessor::getXmlFromBinary (live.getData(), (int) live.getSize());
        auto tree = juce::ValueTree::fromXml (*xml);
        for (auto child : tree)
            for (const auto& [id, value] : values)
                if (child.getProperty ("id").toString() == id)
                    child.setProperty ("value", value, nullptr);
        juce::MemoryBlock b;
        juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), b);
        return b;
    }

    /** A real value stored in a slot, read through the processor's slot tree. */
    double slotValue (int slot, const char* id)
    {
        juce::ValueTree tree;
        if (! processor->getSlotStateTree (slot, tree))
            return -12345.0;
        for (const auto& child : tree)
            if (child.getProperty ("id").toString() == id)
                return (double) child.getProperty ("value");
        return -12345.0;
    }

    /** Slot B holds other settings: input +3 dB, snap 80, named "User/Kick" and edited. */
    void giveSlotBItsOwnSettings()
    {
        ASSERT_TRUE (processor->storeBlobInSlot (1, blobWith ({ { ParamIDs::inputGain, 3.0 }, { ParamIDs::snapPedalSnap, 80.0 } })));
        std::vector<float> base (ParamIDs::numSlotParameters, 0.25f);
        processor->setSlotMeta (1, "User/Kick", true, true, base);
    }

    juce::CallOutBox* slotMenuBox() { return dynamic_cast<juce::CallOutBox*> (editor->slotMenuBox.getComponent()); }

    static HavrelStateMenu* menuIn (juce::CallOutBox* box)
    {
        return box != nullptr && box->getNumChildComponents() > 0
                   ? dynamic_cast<HavrelStateMenu*> (box->getChildComponent (0))
                   : nullptr;
    }

    /** Puts the window on screen, as a right click on it finds it, and waits for its focus: a
        call-out box takes the keyboard focus, which only a showing window can give, and one in a
        process without the focus dismisses itself. False without an X display. */
    bool showOnScreen()
    {
        if (std::getenv ("DISPLAY") == nullptr)
            return false;
        if (editor == nullptr)
            open();
        EXPECT_TRUE (edtest::showFocused (*editor)) << "the display gave the window no keyboard focus";
        return true;
    }

    /** Opens a slot's menu the way a right click on its button does. */
    HavrelStateMenu* openMenu (int slot)
    {
        editor->showSlotMenu (slot, slot == 0 ? editor->slotAButton : editor->slotBButton);
        return menuIn (slotMenuBox());
    }

    /** Clicks a row as the mouse does (through the button's own click path) and waits for the
        menu to go: the click is handled, then the box is dismissed and deletes itself. */
    void click (BarButton& row)
    {
        const juce::Component::SafePointer<juce::Component> box (slotMenuBox());
        row.triggerClick();
        EXPECT_TRUE (edtest::pumpUntil ([&box] { return box == nullptr; })) << "the menu stays open";
    }

    /** Clicks a row that must do nothing, and runs the loop until the click, and the dismissal it
        would post in turn, have been handled. */
    static void clickExpectingNothing (BarButton& row)
    {
        row.triggerClick();
        EXPECT_TRUE (testsupport::pumpPostedMessages (2));
    }
};
} // namespace slottest
