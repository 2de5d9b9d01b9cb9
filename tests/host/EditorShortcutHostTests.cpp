// The hosted editor driven by real X key and mouse events: shortcuts, and closing it mid-fade and
// mid-drag while audio runs.
#include "GestureCounter.h"
#include "HostTestSupport.h"
#include "HostedEditorSupport.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
using HostTest::pump;

/** Sends input events straight to the plug-in's own X window, as the X server would deliver them. */
class PluginWindowInput
{
public:
    explicit PluginWindowInput (juce::Component& hostWindow) : display (XOpenDisplay (nullptr))
    {
        if (display == nullptr)
            return;
        if (auto* peer = hostWindow.getPeer())
            findDeepest ((::Window) (juce::pointer_sized_uint) peer->getNativeHandle(), 0);
    }

    ~PluginWindowInput()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool isValid() const { return window != 0; }

    void button (bool press, juce::Point<int> at)
    {
        XEvent ev {};
        auto& b = ev.xbutton;
        b.type = press ? ButtonPress : ButtonRelease;
        fill (b, at);
        b.state = press ? 0u : (unsigned) Button1Mask;
        b.button = Button1;
        send (ev, press ? ButtonPressMask : ButtonReleaseMask);
    }

    void click (juce::Point<int> at)
    {
        button (true, at);
        button (false, at);
    }

    void dragTo (juce::Point<int> at)
    {
        XEvent ev {};
        auto& m = ev.xmotion;
        m.type = MotionNotify;
        fill (m, at);
        m.state = Button1Mask;
        send (ev, PointerMotionMask | ButtonMotionMask);
    }

    /** A click on the window's background (which gives the editor the keyboard focus), then the
        key, in one batch: other windows on a shared test display may take the X focus between. */
    void key (KeySym sym, bool shift = false)
    {
        XEvent ev {};
        for (auto type : { ButtonPress, ButtonRelease })
        {
            ev = {};
            auto& b = ev.xbutton;
            b.type = type;
            fill (b, focusPoint);
            b.state = type == ButtonPress ? 0u : (unsigned) Button1Mask;
            b.button = Button1;
            XSendEvent (display, window, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &ev);
        }
        for (auto type : { KeyPress, KeyRelease })
        {
            ev = {};
            auto& k = ev.xkey;
            k.type = type;
            fill (k, focusPoint);
            k.state = shift ? (unsigned) ShiftMask : 0u;
            k.keycode = XKeysymToKeycode (display, sym);
            XSendEvent (display, window, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &ev);
        }
        XFlush (display);
        pump (60);
    }

    /** Presses a key until its effect shows (a press may find the focus taken), at most five
        times, each time waiting up to 1.5 s for the effect. */
    template <typename Effect>
    bool keyUntil (KeySym sym, bool shift, Effect effectShows)
    {
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            key (sym, shift);
            for (int wait = 0; wait < 15; ++wait)
            {
                if (effectShows())
                    return true;
                pump (100);
            }
        }
        return false;
    }

    juce::Point<int> focusPoint { 256, 500 }; // the window's background

private:
    void findDeepest (::Window w, int depth)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, w, &root, &parent, &children, &count) == 0)
            return;
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes a {};
            if (XGetWindowAttributes (display, children[i], &a) != 0 && a.width == 512 && a.height == 528
                && depth + 1 > windowDepth)
            {
                window = children[i];
                windowDepth = depth + 1;
            }
            findDeepest (children[i], depth + 1);
        }
        if (children != nullptr)
            XFree (children);
    }

    template <typename Event>
    void fill (Event& e, juce::Point<int> at)
    {
        e.display = display;
        e.window = window;
        e.root = DefaultRootWindow (display);
        e.subwindow = 0;
        e.time = CurrentTime;
        e.x = at.x;
        e.y = at.y;
        ::Window child = 0;
        XTranslateCoordinates (display, window, e.root, at.x, at.y, &e.x_root, &e.y_root, &child);
        e.same_screen = True;
    }

    void send (XEvent& ev, long mask)
    {
        XSendEvent (display, window, False, mask, &ev);
        XFlush (display);
        pump (40);
    }

    ::Display* display = nullptr;
    ::Window window = 0;
    int windowDepth = -1;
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

/** Pixels that differ between two shots of one area. */
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); y += 4)
        for (int x = area.getX(); x < area.getRight(); x += 4)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}

// Points of the 512 x 528 window.
const juce::Point<int> background { 256, 500 };
const juce::Point<int> hitBox { 60, 30 };
const juce::Point<int> snapKnob { 255, 232 };
const juce::Rectangle<int> advancedPanelArea { 256, 72, 240, 344 };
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
        HostTest::EditorWindow window (*editor);
        // Away from the origin other hosted-window tests use, since ctest may run them at once on
        // the same display and this test reads the screen.
        window.setTopLeftPosition (680, 440);
        ASSERT_TRUE (window.waitForEmbeddedWindow());
        PluginWindowInput plugin (window);
        ASSERT_TRUE (plugin.isValid());
        juce::Desktop::setMousePosition ({ 10, 10 });

        auto isStateA = [&instance] { return stateOf (*instance)->getStringAttribute ("isStateA"); };
        auto bypassed = [bypass] { return bypass->getValue() > 0.5f; };

        // B and Shift+B: bypass through one host gesture per press.
        {
            GestureCounter gestures (bypass);
            const bool before = bypassed();
            EXPECT_TRUE (plugin.keyUntil (XK_b, false, [&] { return bypassed() != before; }));
            EXPECT_TRUE (plugin.keyUntil (XK_B, true, [&] { return bypassed() == before; }));
            EXPECT_EQ (gestures.begins.load(), 2);
            EXPECT_EQ (gestures.ends.load(), 2);
        }

        // A switches the live slot, and back.
        ASSERT_EQ (stateOf (*instance)->getTagName(), "QUARVELStateV1");
        EXPECT_EQ (isStateA(), "1");
        EXPECT_TRUE (plugin.keyUntil (XK_a, false, [&] { return isStateA() == "0"; }));
        EXPECT_TRUE (plugin.keyUntil (XK_a, false, [&] { return isStateA() == "1"; }));

        // C copies the live slot A into B.
        HostTest::setNormalised (*input, 0.9f);
        pump (40);
        auto slotsEqual = [&instance]
        {
            const auto ours = stateOf (*instance);
            return slotBlob (*ours, "STATE_B") == slotBlob (*ours, "STATE_A");
        };
        EXPECT_FALSE (slotsEqual());
        EXPECT_TRUE (plugin.keyUntil (XK_c, false, slotsEqual));

        // I shows the advanced panel, and hides it again. The reference shot waits for the fades
        // of the keys above (the bypass dimmer, the slot flash) to end.
        pump (800);
        const auto area = window.getScreenBounds();
        const auto closed = HostTest::captureScreen (area);
        auto panelPixelsChanged = [&]
        {
            return differingPixels (closed, HostTest::captureScreen (area), advancedPanelArea);
        };
        EXPECT_TRUE (plugin.keyUntil (XK_i, false, [&] { return panelPixelsChanged() > 200; }));
        EXPECT_TRUE (plugin.keyUntil (XK_i, false, [&] { return panelPixelsChanged() < 20; }));

        // P opens and closes the preset menu; Shift+Right then Shift+Left return to the same preset.
        for (int i = 0; i < 2; ++i)
        {
            plugin.key (XK_p);
            pump (300);
        }
        const auto presetBefore = stateOf (*instance)->getStringAttribute ("slotPresetA");
        plugin.key (XK_Right, true);
        plugin.key (XK_Left, true);
        pump (100);
        EXPECT_EQ (stateOf (*instance)->getStringAttribute ("slotPresetA"), presetBefore);

        // With the shortcut switch off (restored with the host state) keys do nothing; back on,
        // they work again.
        auto setShortcuts = [&instance] (bool on)
        {
            auto ours = stateOf (*instance);
            ours->setAttribute ("uiShortcutsEnabled", on ? 1 : 0);
            restoreWith (*instance, *ours);
            pump (100);
        };
        setShortcuts (false);
        const bool bypassBefore = bypassed();
        for (int i = 0; i < 3; ++i)
            plugin.key (XK_b);
        EXPECT_EQ (bypassed(), bypassBefore);
        setShortcuts (true);
        EXPECT_TRUE (plugin.keyUntil (XK_b, false, [&] { return bypassed() != bypassBefore; }));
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
                plugin.click (background);
                if (round % 2 == 0)
                {
                    // Both panels fading in when the window goes.
                    plugin.click (hitBox);
                    plugin.key (XK_i);
                }
                else
                {
                    // A knob held mid-drag when the window goes.
                    plugin.button (true, snapKnob);
                    plugin.dragTo (snapKnob.translated (0, -30));
                    plugin.dragTo (snapKnob.translated (0, -60));
                    EXPECT_EQ (gestures.begins.load(), gestures.ends.load() + 1);
                }
            }
            instance->editorBeingDeleted (editor.get());
            editor.reset();
            pump (60);
            EXPECT_EQ (gestures.begins.load(), gestures.ends.load()); // the host is never left touched
        }
        EXPECT_GT (audio.blocks.load(), 10);
    }
    EXPECT_EQ (gestures.begins.load(), 5);
    instance->releaseResources();
}
