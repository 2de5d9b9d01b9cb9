// The hosted editor driven by real X key and mouse events: shortcuts, and closing it mid-fade and
// mid-drag while audio runs.
#include "GestureCounter.h"
#include "HostTestSupport.h"
#include "HostedEditorSupport.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
using HostTest::pump;

/** Real pointer and key events through the X server at points of the hosted window, as a user's
    hands make them: the window manager moves the X focus on each click and keys go wherever the
    X focus is. */
class PluginWindowInput
{
public:
    explicit PluginWindowInput (HostTest::EditorWindow& hostWindow) : window (hostWindow) {}

    /** The plug-in's own window is embedded in the host's. */
    bool isValid() const { return HostTest::countDescendantXWindows (window) > 0; }

    void button (bool press, juce::Point<int> at)
    {
        if (press)
            HostTest::XInput::press (screen (at));
        else
            HostTest::XInput::release (screen (at));
    }

    void click (juce::Point<int> at) { HostTest::XInput::click (screen (at)); }

    /** With the button held: a drag. */
    void dragTo (juce::Point<int> at) { HostTest::XInput::moveTo (screen (at)); }

    /** Sends the key once the plug-in holds the X focus, after a click on the window's background
        (which gives the plug-in the X focus and the editor the keyboard focus) when it does not.
        False when the focus never came. */
    bool key (KeySym sym, bool shift = false)
    {
        if (! HostTest::XInput::focusIsInside (window) && ! HostTest::XInput::clickToFocus (window, screen (focusPoint)))
            return false;
        HostTest::XInput::key (sym, shift);
        return true;
    }

    /** Presses a key once and waits for its effect to show. */
    template <typename Effect>
    bool keyShows (KeySym sym, bool shift, Effect effectShows)
    {
        return key (sym, shift) && HostTest::waitUntil (effectShows);
    }

    juce::Point<int> focusPoint { 256, 500 }; // the window's background

private:
    juce::Point<int> screen (juce::Point<int> at) const { return window.getScreenPosition() + at; }

    HostTest::EditorWindow& window;
};

using HostTest::AudioThread;

using testsupport::GestureCounter;

/** The plug-in's own state element, unwrapped from JUCE's VST3PluginState. */
std::unique_ptr<juce::XmlElement> stateOf (juce::AudioPluginInstance& instance)
{
    if (auto ours = HostTest::pluginElement (HostTest::stateOf (instance)))
        return ours;
    return std::make_unique<juce::XmlElement> ("none");
}

void restoreWith (juce::AudioPluginInstance& instance, const juce::XmlElement& ours)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    auto wrapper = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    juce::MemoryBlock oursBinary;
    juce::AudioProcessor::copyXmlToBinary (ours, oursBinary);
    wrapper->getChildByName ("IComponent")->getFirstChildElement()->setText (oursBinary.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*wrapper, result);
    instance.setStateInformation (result.getData(), (int) result.getSize());
}

juce::String slotBlob (const juce::XmlElement& ours, const char* child)
{
    auto* e = ours.getChildByName (child);
    return e != nullptr ? e->getAllSubText().trim() : juce::String();
}

/** Pixels that differ between two shots of one area, every fourth pixel each way. */
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    return HostTest::differingPixels (a, b, area, 4);
}

// Points of the 512 x 528 window.
const juce::Point<int> background { 256, 500 };
const juce::Point<int> hitBox { 60, 30 };
const juce::Point<int> snapKnob { 255, 232 };
const juce::Point<int> advancedButton { 479, 32 }; // "+"
const juce::Rectangle<int> advancedPanelArea { 256, 72, 240, 344 };
const juce::Rectangle<int> presetMenuArea { 56, 60, 406, 240 };
} // namespace

TEST (HostedEditorKeys, ShortcutsWorkThroughRealKeyEvents)
{
    if (! HostTest::haveDisplay())
        GTEST_SKIP() << "no X display (run under xvfb-run)";

    auto instance = HostTest::load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);
    auto* bypass = HostTest::findParameter (*instance, "Bypass", "General");
    auto* input = HostTest::findParameter (*instance, "Input", "General");
    ASSERT_NE (bypass, nullptr);
    ASSERT_NE (input, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    {
        // Away from the origin the other hosted-window tests use: this test reads the screen, and
        // a window another test process leaves behind a moment too long must not cover it.
        HostTest::EditorWindow window (*editor, { 680, 440 });
        ASSERT_TRUE (window.waitForEmbeddedWindow());
        PluginWindowInput plugin (window);
        ASSERT_TRUE (plugin.isValid());
        HostTest::XInput::moveTo ({ 10, 10 });

        auto isStateA = [&instance] { return stateOf (*instance)->getStringAttribute ("isStateA"); };
        auto bypassed = [bypass] { return bypass->getValue() > 0.5f; };

        // B and Shift+B: bypass through one host gesture per press.
        {
            GestureCounter gestures (bypass);
            const bool before = bypassed();
            EXPECT_TRUE (plugin.keyShows (XK_b, false, [&] { return bypassed() != before; }));
            EXPECT_TRUE (plugin.keyShows (XK_B, true, [&] { return bypassed() == before; }));
            EXPECT_EQ (gestures.begins.load(), 2);
            EXPECT_EQ (gestures.ends.load(), 2);
        }

        // A switches the live slot, and back.
        ASSERT_EQ (stateOf (*instance)->getTagName(), "QUARVELStateV1");
        EXPECT_EQ (isStateA(), "1");
        EXPECT_TRUE (plugin.keyShows (XK_a, false, [&] { return isStateA() == "0"; }));
        EXPECT_TRUE (plugin.keyShows (XK_a, false, [&] { return isStateA() == "1"; }));

        // C copies the live slot A into B.
        HostTest::setNormalised (*input, 0.9f);
        auto slotsEqual = [&instance]
        {
            const auto ours = stateOf (*instance);
            return slotBlob (*ours, "STATE_B") == slotBlob (*ours, "STATE_A");
        };
        EXPECT_TRUE (HostTest::waitUntil ([&] { return ! slotsEqual(); })) << "slot A never took the new input";
        EXPECT_TRUE (plugin.keyShows (XK_c, false, slotsEqual));

        // I shows the advanced panel, and hides it again. The reference shot waits for the fades
        // of the keys above (the bypass dimmer, the slot flash) to end.
        const auto area = window.getScreenBounds();
        const auto closed = HostTest::settledCapture (area);
        auto panelPixelsChanged = [&]
        {
            return differingPixels (closed, HostTest::captureScreen (area), advancedPanelArea);
        };
        EXPECT_TRUE (plugin.keyShows (XK_i, false, [&] { return panelPixelsChanged() > 200; }));
        EXPECT_TRUE (plugin.keyShows (XK_i, false, [&] { return panelPixelsChanged() < 20; }));

        // P opens the preset menu under the top bar, and closes it again.
        const auto noMenu = HostTest::settledCapture (area);
        auto menuPixelsChanged = [&] { return differingPixels (noMenu, HostTest::captureScreen (area), presetMenuArea); };
        EXPECT_TRUE (plugin.keyShows (XK_p, false, [&] { return menuPixelsChanged() > 200; }));
        EXPECT_TRUE (plugin.keyShows (XK_p, false, [&] { return menuPixelsChanged() < 20; }));

        // Shift+Right and Shift+Left load the next and the previous preset into the live slot A,
        // wrapping before the first: its key and its Snap.
        auto* snap = HostTest::findParameter (*instance, "Snap", "Pedal");
        ASSERT_NE (snap, nullptr);
        ASSERT_EQ (stateOf (*instance)->getStringAttribute ("slotPresetA"), "Factory/Default");
        struct Step { bool right; const char* key; float snapValue; };
        for (auto step : { Step { true, "Factory/Drumzilla Hug", 0.28f }, Step { false, "Factory/Default", 0.5f },
                           Step { false, "Factory/Whisper Smasher", 0.82f } })
        {
            SCOPED_TRACE (step.key);
            ASSERT_TRUE (plugin.key (step.right ? XK_Right : XK_Left, true));
            EXPECT_TRUE (HostTest::waitUntil ([&]
            {
                return stateOf (*instance)->getStringAttribute ("slotPresetA") == step.key
                    && std::abs (snap->getValue() - step.snapValue) < 1.0e-4f;
            })) << stateOf (*instance)->getStringAttribute ("slotPresetA") << " " << snap->getValue();
        }

        // With the shortcut switch off (restored with the host state) keys do nothing; back on,
        // they work again.
        auto setShortcuts = [&instance] (bool on)
        {
            auto ours = stateOf (*instance);
            ours->setAttribute ("uiShortcutsEnabled", on ? 1 : 0);
            restoreWith (*instance, *ours);
            EXPECT_EQ (stateOf (*instance)->getIntAttribute ("uiShortcutsEnabled"), on ? 1 : 0);
        };
        // The plug-in handles its X events in order: once a click after the keys has shown the
        // advanced panel ("+"), and a second one has hidden it, the keys have been handled.
        auto keysHandled = [&]
        {
            const auto before = HostTest::settledCapture (area);
            auto panelChanged = [&] { return differingPixels (before, HostTest::captureScreen (area), advancedPanelArea); };
            plugin.click (advancedButton);
            const bool shown = HostTest::waitUntil ([&] { return panelChanged() > 200; });
            plugin.click (advancedButton);
            return shown && HostTest::waitUntil ([&] { return panelChanged() < 20; });
        };
        setShortcuts (false);
        const bool bypassBefore = bypassed();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE (plugin.key (XK_b));
        ASSERT_TRUE (keysHandled()) << "two clicks on \"+\" did not show and hide the advanced panel";
        EXPECT_EQ (bypassed(), bypassBefore);
        setShortcuts (true);
        EXPECT_TRUE (plugin.keyShows (XK_b, false, [&] { return bypassed() != bypassBefore; }));
    }
    instance->editorBeingDeleted (editor.get());
    editor.reset();
    instance->releaseResources();
}

TEST (HostedEditorKeys, ClosingMidFadeAndMidDragTenTimesWhileAudioRuns)
{
    if (! HostTest::haveDisplay())
        GTEST_SKIP() << "no X display (run under xvfb-run)";

    auto instance = HostTest::load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);
    auto* snap = HostTest::findParameter (*instance, "Snap", "Pedal");
    ASSERT_NE (snap, nullptr);
    GestureCounter gestures (snap);

    {
        AudioThread audio (*instance);
        for (int round = 0; round < 10; ++round)
        {
            SCOPED_TRACE (round);
            std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            {
                HostTest::EditorWindow window (*editor);
                ASSERT_TRUE (window.waitForEmbeddedWindow());
                PluginWindowInput plugin (window);
                ASSERT_TRUE (plugin.isValid());

                plugin.button (false, background); // the last round's drag never saw its release
                ASSERT_TRUE (HostTest::XInput::clickToFocus (window, window.getScreenPosition() + background));
                if (round % 2 == 0)
                {
                    // Both panels fading in when the window goes.
                    plugin.click (hitBox);
                    EXPECT_TRUE (plugin.key (XK_i));
                }
                else
                {
                    // A knob held mid-drag when the window goes: the press has begun the knob's
                    // gesture before the pointer moves, and the moves have turned it (up one
                    // round, back down the next).
                    const float before = snap->getValue();
                    plugin.button (true, snapKnob);
                    EXPECT_TRUE (HostTest::waitUntil ([&] { return gestures.begins.load() == gestures.ends.load() + 1; }))
                        << gestures.begins.load() << " gestures begun, " << gestures.ends.load() << " ended";
                    const int direction = round % 4 == 1 ? -1 : 1;
                    plugin.dragTo (snapKnob.translated (0, 30 * direction));
                    plugin.dragTo (snapKnob.translated (0, 60 * direction));
                    EXPECT_TRUE (HostTest::waitUntil ([&] { return (snap->getValue() - before) * (float) direction < -0.05f; }))
                        << "the drag left Snap at " << snap->getValue();
                }
            }
            instance->editorBeingDeleted (editor.get());
            editor.reset();
            EXPECT_TRUE (HostTest::waitUntil ([&] { return gestures.begins.load() == gestures.ends.load(); }))
                << "the host is left touched";
        }
        EXPECT_GT (audio.blocks.load(), 10);
    }
    HostTest::XInput::release ({ 10, 10 }); // the last round's drag, for the tests after this one
    EXPECT_EQ (gestures.begins.load(), 5);
    instance->releaseResources();
}

namespace
{
// The preset menu (rows of 28 pixels from 4 below its top at y 55) and the dialogs, centred in the
// 512 x 528 window: the preset-name dialog's content at (16, 168), 480 x 192; a question's at
// (16, 174), 480 x 180.
const juce::Point<int> presetNameButton { 256, 32 };
juce::Point<int> menuRow (int row) { return { 259, 55 + 4 + row * 28 + 14 }; }
const juce::Point<int> nameConfirm { 16 + 102 + 64, 168 + 148 + 16 };
const juce::Point<int> nameDialogPanel { 16 + 8, 168 + 140 };  // left of the buttons, below the field
const juce::Point<int> nameDialogTitle { 16 + 240, 168 + 24 };
const juce::Point<int> dimmedArea { 256, 100 };
const juce::Point<int> dimPatchCentre { 256, 500 }; // below the preset menu and the dialogs
const juce::Point<int> questionPanel { 16 + 8, 174 + 100 };

juce::File userPresetFile (const juce::String& name)
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile (".config/Havrel-QUARVEL/QUARVEL/Presets/User/" + name + ".havrel");
}

/** The user presets on disk, for failure messages. */
std::string savedNames()
{
    juce::StringArray names;
    for (const auto& f : userPresetFile ({}).getParentDirectory().findChildFiles (juce::File::findFiles, false))
        names.add ("\"" + f.getFileName() + "\"");
    return ("saved: " + names.joinIntoString (", ")).toStdString();
}

} // namespace

TEST (HostedEditorKeys, TypingAPresetNameUnderAWindowManagerNeverFiresAShortcut)
{
    if (! HostTest::haveDisplay())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    if (! HostTest::haveWindowManager())
        FAIL() << HostTest::noWindowManager;

    using namespace HostTest::XInput;
    using HostTest::waitUntil;
    auto instance = HostTest::load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);
    auto* bypass = HostTest::findParameter (*instance, "Bypass", "General");
    auto* input = HostTest::findParameter (*instance, "Input", "General");
    ASSERT_NE (bypass, nullptr);
    ASSERT_NE (input, nullptr);
    // A differs from B, so a copy of one over the other shows.
    HostTest::setNormalised (*input, 0.9f);

    // Shown before the plug-in's window opens: a window manager may give a window it maps the focus.
    HostTest::OtherHostWindow other;
    ASSERT_TRUE (other.shown);
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    {
        HostTest::EditorWindow window (*editor);
        ASSERT_TRUE (window.waitForEmbeddedWindow());
        auto at = [&window] (juce::Point<int> p) { return window.getScreenPosition() + p; };
        auto clickInPlugin = [&] (juce::Point<int> p)
        {
            EXPECT_TRUE (clickToFocus (window, at (p))) << "the plug-in never got the X focus";
        };
        clickInPlugin (background);

        // The dialogs dim the window: the brightness of a patch of it where the preset menu does
        // not reach, against the undimmed one.
        const juce::Rectangle<int> patch (dimPatchCentre.x - 8, dimPatchCentre.y - 8, 16, 16);
        auto brightness = [&]
        {
            const auto shot = HostTest::captureScreen (patch + window.getScreenPosition());
            float sum = 0.0f;
            for (int y = 0; y < shot.getHeight(); ++y)
                for (int x = 0; x < shot.getWidth(); ++x)
                    sum += shot.getPixelAt (x, y).getBrightness();
            return sum / (float) (shot.getWidth() * shot.getHeight());
        };
        HostTest::settledCapture (window.getScreenBounds());
        const float undimmed = brightness();
        ASSERT_GT (undimmed, 0.05f);
        auto dialogShows = [&] { return brightness() < 0.7f * undimmed; };

        // A row of the preset menu, opened with a click on the preset name, once the menu holds
        // still where it ends up; then its dialog.
        auto chooseMenuRow = [&] (int row)
        {
            const auto area = window.getScreenBounds();
            const auto noMenu = HostTest::settledCapture (area);
            clickInPlugin (presetNameButton);
            EXPECT_TRUE (waitUntil ([&] { return differingPixels (noMenu, HostTest::captureScreen (area), presetMenuArea) > 200; }))
                << "no menu";
            HostTest::settledCapture (area);
            clickInPlugin (menuRow (row));
            EXPECT_TRUE (waitUntil (dialogShows)) << "no dialog";
        };
        auto setShortcuts = [&instance] (bool on)
        {
            auto ours = stateOf (*instance);
            ours->setAttribute ("uiShortcutsEnabled", on ? 1 : 0);
            restoreWith (*instance, *ours);
            EXPECT_EQ (stateOf (*instance)->getIntAttribute ("uiShortcutsEnabled"), on ? 1 : 0);
        };

        const auto before = stateOf (*instance);
        const bool bypassBefore = bypass->getValue() > 0.5f;

        struct Case { bool shortcutsOn; int saveRow; const char* name; };
        // Rows: 0 FACTORY, 1..5 its presets, (6 USER, 7 a saved one,) separator, Save.
        for (auto c : { Case { true, 7, "Night Drive Cab Pop Bib" }, Case { false, 9, "Night Drive Cab Pop Bib Off" } })
        {
            SCOPED_TRACE (c.name);
            setShortcuts (c.shortcutsOn);
            chooseMenuRow (c.saveRow);

            // Each click moves the X focus to the host's window and back: on the dialog's panel,
            // its title, the dimmed window, another window of the host and back.
            type ("Night");
            clickInPlugin (nameDialogPanel);
            clickInPlugin (nameDialogTitle);
            clickInPlugin (dimmedArea);
            type (" Drive");
            EXPECT_TRUE (other.click());
            EXPECT_TRUE (waitUntil ([&] { return ! focusIsInside (window); }));
            clickInPlugin (nameDialogPanel);
            type (" Cab");
            // Tab stays in the field; so does a press on CONFIRM that slides off before release.
            key (XK_Tab);
            type (" Pop");
            press (at (nameConfirm));
            release (at (nameDialogPanel));
            type (" Bib");
            // The field takes Escape (the dialog stays); Return confirms.
            key (XK_Escape);
            pump (100);
            EXPECT_TRUE (dialogShows());
            type (c.shortcutsOn ? "" : " Off");
            key (XK_Return);

            EXPECT_TRUE (waitUntil ([&] { return userPresetFile (c.name).existsAsFile(); }, 5000)) << savedNames();
            EXPECT_TRUE (waitUntil ([&] { return stateOf (*instance)->getStringAttribute ("slotPresetA") == juce::String ("User/") + c.name; }));
            EXPECT_TRUE (waitUntil ([&] { return ! dialogShows(); }));

            // No letter acted.
            const auto now = stateOf (*instance);
            EXPECT_EQ (bypass->getValue() > 0.5f, bypassBefore) << "B toggled bypass";
            EXPECT_EQ (now->getStringAttribute ("isStateA"), before->getStringAttribute ("isStateA")) << "A switched the slot";
            EXPECT_EQ (slotBlob (*now, "STATE_B"), slotBlob (*before, "STATE_B")) << "C copied over slot B";
        }
        setShortcuts (true);

        // The delete question has no text field: with it open the shortcuts still act, and after
        // clicks Escape still cancels it.
        const auto kept = userPresetFile ("Night Drive Cab Pop Bib Off");
        chooseMenuRow (11); // 0 FACTORY, 1..5, 6 USER, 7..8 saved, separator, Save, Delete
        clickInPlugin (questionPanel);
        for (bool toggled : { true, false }) // and back, since bypass dims the window too
        {
            key (XK_b);
            EXPECT_TRUE (waitUntil ([&] { return ((bypass->getValue() > 0.5f) != bypassBefore) == toggled; }));
        }
        clickInPlugin (dimmedArea);
        key (XK_Escape);
        EXPECT_TRUE (waitUntil ([&] { return ! dialogShows(); }));
        EXPECT_TRUE (kept.existsAsFile());
    }
    instance->editorBeingDeleted (editor.get());
    editor.reset();
    instance->releaseResources();
}
