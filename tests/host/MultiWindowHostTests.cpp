// The plug-in's windows among other windows, as on a user's desktop: several instances with their
// windows open, and windows of the host and of other applications holding the focus.
#include "HostTestSupport.h"
#include "HostedEditorSupport.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace
{
constexpr int xKeyPressEvent = KeyPress;
}
#undef KeyPress // Xlib's macro would hide juce::KeyPress

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
using HostTest::pump;
using HostTest::waitUntil;

// Points of the 512 x 528 window.
const juce::Point<int> bypassFootswitch { 256, 384 };
const juce::Rectangle<int> bypassArea { 216, 280, 80, 136 }; // the LED and the footswitch
const juce::Rectangle<int> inputMeterArea { 64, 176, 8, 176 };
const juce::Rectangle<int> outputMeterArea { 440, 176, 8, 176 };

/** Audio whose level rises and falls every 200 ms, so the meters never settle. */
struct SwellingAudio
{
    explicit SwellingAudio (juce::AudioPluginInstance& p) : plugin (p), thread ([this] { run(); }) {}
    ~SwellingAudio()
    {
        running = false;
        thread.join();
    }

    void run()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int block = 0; running; ++block)
        {
            const float level = (block / 50) % 2 == 0 ? 0.8f : 0.02f; // a block every ~4 ms
            for (int i = 0; i < 512; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, level * std::sin (0.06f * (float) (block * 512 + i)));
            plugin.processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (4));
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> running { true };
    std::thread thread;
};

/** One instance of the plug-in with its audio running and its window open at a screen position. */
struct OpenInstance
{
    explicit OpenInstance (juce::Point<int> origin)
        : instance (HostTest::load())
    {
        if (instance == nullptr)
            return;
        instance->prepareToPlay (48000.0, 512);
        bypass = HostTest::findParameter (*instance, "Bypass", "General");
        audio = std::make_unique<SwellingAudio> (*instance);
        editor.reset (instance->createEditorIfNeeded());
        if (editor != nullptr)
        {
            window = std::make_unique<HostTest::EditorWindow> (*editor, origin);
        }
    }

    ~OpenInstance()
    {
        closeWindow();
        audio.reset();
        if (instance != nullptr)
            instance->releaseResources();
    }

    void closeWindow()
    {
        if (editor == nullptr)
            return;
        window.reset();
        instance->editorBeingDeleted (editor.get());
        editor.reset();
    }

    juce::Rectangle<int> screen (juce::Rectangle<int> area) const { return area + window->getScreenPosition(); }

    bool bypassed() const { return bypass->getValue() > 0.5f; }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::AudioProcessorParameter* bypass = nullptr;
    std::unique_ptr<SwellingAudio> audio;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<HostTest::EditorWindow> window;
};

/** The window answers a real click: the footswitch toggles Bypass in the host and the window
    repaints it; its meters keep moving with the audio. Stops at the first thing that does not
    happen, so a frozen window fails in one deadline. */
bool windowWorks (OpenInstance& open)
{
    const auto meters = [&open] { return HostTest::captureScreen (open.screen (inputMeterArea.getUnion (outputMeterArea))); };
    for (int change = 0; change < 3; ++change)
    {
        const auto before = meters();
        if (! waitUntil ([&] { return HostTest::differingPixels (before, meters()) > 0; }))
        {
            ADD_FAILURE() << "the meters stopped";
            return false;
        }
    }

    const bool wasBypassed = open.bypassed();
    const auto footswitchBefore = HostTest::settledCapture (open.screen (bypassArea));
    const auto footswitch = open.window->getScreenPosition() + bypassFootswitch;
    if (! open.window->readyForClickAt (footswitch))
        return false;
    HostTest::XInput::click (footswitch);
    if (! waitUntil ([&] { return open.bypassed() != wasBypassed; }))
    {
        ADD_FAILURE() << "the click did not reach the plug-in";
        return false;
    }
    if (! waitUntil ([&] { return HostTest::differingPixels (footswitchBefore, HostTest::captureScreen (open.screen (bypassArea))) > 100; }))
    {
        ADD_FAILURE() << "the window did not repaint";
        return false;
    }
    return true;
}
} // namespace

TEST (HostedEditorWindows, ClosingOrDeletingOneLeavesTheOtherWorking)
{
    if (! HostTest::haveDisplay())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    if (! HostTest::haveWindowManager())
        FAIL() << HostTest::noWindowManager;

    struct Case { const char* name; int closed; bool deleteInstance; };
    for (auto c : { Case { "close the first window", 0, false }, Case { "close the second window", 1, false },
                    Case { "delete the first instance", 0, true }, Case { "delete the second instance", 1, true } })
    {
        SCOPED_TRACE (c.name);
        HostTest::XInput::moveTo ({ 1200, 1000 });
        std::unique_ptr<OpenInstance> open[] { std::make_unique<OpenInstance> (juce::Point<int> { 40, 40 }),
                                               std::make_unique<OpenInstance> (juce::Point<int> { 600, 40 }) };
        for (auto& o : open)
        {
            ASSERT_NE (o->window, nullptr);
            ASSERT_TRUE (o->window->waitForEmbeddedWindow()) << "the plug-in's window never showed its drawing";
        }
        for (auto& o : open)
            ASSERT_TRUE (windowWorks (*o));

        if (c.deleteInstance)
            open[c.closed].reset();
        else
            open[c.closed]->closeWindow();
        pump (200);

        EXPECT_TRUE (windowWorks (*open[1 - c.closed]));
    }
}

namespace
{
// Points of the 512 x 528 window: the preset menu's rows (28 pixels from 4 below its top at y 55),
// and spots of the dialogs, centred in the window (the name dialog's panel at (16, 168),
// 480 x 192; a question's at (16, 174), 480 x 180).
const juce::Point<int> background { 256, 500 };
const juce::Point<int> presetNameButton { 256, 32 };
juce::Point<int> menuRow (int row) { return { 259, 55 + 4 + row * 28 + 14 }; }
const juce::Point<int> nameDialogPanel { 16 + 8, 168 + 140 };
const juce::Rectangle<int> nameField { 16 + 24, 168 + 96, 432, 32 }; // it has the focus once the dialog shows
const juce::Point<int> questionPanel { 16 + 8, 174 + 100 };
const juce::Rectangle<int> presetMenuArea { 56, 60, 406, 240 };
const juce::Rectangle<int> topBarName { 168, 15, 176, 34 }; // the edited mark shows here
const juce::Rectangle<int> aboveTheDialogs { 0, 70, 512, 90 }; // the bypass dim shows here

/** A window that holds the focus instead of the plug-in: it takes it with a click, as the window
    manager gives it, and counts the keys it receives. */
struct FocusTaker
{
    virtual ~FocusTaker() = default;
    /** Whether it showed where the test put it; its constructor has failed the test when not. */
    virtual bool shown() = 0;
    /** Clicks it where the test put it, once it is there on top; false when it never was. */
    virtual bool click() = 0;
    virtual unsigned long xWindow() = 0;
    virtual bool holdsFocus() = 0;
    virtual int keysReceived() = 0;
};

/** Another top-level window of the host. */
struct HostWindow : FocusTaker
{
    bool shown() override { return window.shown; }
    bool click() override { return window.click(); }
    unsigned long xWindow() override { return window.xWindow(); }
    bool holdsFocus() override { return window.holdsFocus(); }
    int keysReceived() override { return window.keysReceived; }
    HostTest::OtherHostWindow window;
};

/** A window of another application: a client of the X server of its own. */
struct OtherApplicationWindow : FocusTaker
{
    OtherApplicationWindow()
    {
        display = XOpenDisplay (nullptr);
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), placed.getX(), placed.getY(),
                                      (unsigned) placed.getWidth(), (unsigned) placed.getHeight(), 0, 0, 0x406080);
        XSelectInput (display, window, KeyPressMask);
        XWMHints hints {};
        hints.flags = InputHint;
        hints.input = True;
        XSetWMHints (display, window, &hints);
        // The window itself at its place, the window manager's frame around it.
        XSizeHints placement {};
        placement.flags = USPosition | PWinGravity;
        placement.x = placed.getX();
        placement.y = placed.getY();
        placement.win_gravity = StaticGravity;
        XSetWMNormalHints (display, window, &placement);
        XMapWindow (display, window);
        XSync (display, False);
        isShown = HostTest::waitUntilInPlace (
            "the other application's window to be shown at " + placed.getPosition().toString().toStdString(),
            [this] { return HostTest::placementProblem (window, placed.getPosition()); }, [this] { putBack(); });
    }

    ~OtherApplicationWindow() override
    {
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    bool shown() override { return isShown; }

    bool click() override
    {
        const auto centre = placed.getCentre();
        const bool ready = HostTest::waitUntilInPlace (
            "the other application's window to be at " + placed.getPosition().toString().toStdString() + " on top to click at "
                + centre.toString().toStdString(),
            [this, centre] { return HostTest::clickProblem (window, placed.getPosition(), centre); }, [this] { putBack(); });
        if (ready)
            HostTest::XInput::click (centre);
        return ready;
    }

    void putBack()
    {
        XMoveWindow (display, window, placed.getX(), placed.getY());
        XRaiseWindow (display, window);
        XSync (display, False);
    }

    unsigned long xWindow() override { return window; }

    bool holdsFocus() override
    {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus (display, &focus, &revert);
        return focus == window;
    }

    int keysReceived() override
    {
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            keys += event.type == xKeyPressEvent ? 1 : 0;
        }
        return keys;
    }

    const juce::Rectangle<int> placed { 760, 300, 240, 160 };
    ::Display* display = nullptr;
    ::Window window = 0;
    bool isShown = false;
    int keys = 0;
};

juce::File userPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/Havrel-QUARVEL/QUARVEL/Presets/User");
}

std::unique_ptr<juce::XmlElement> stateOf (juce::AudioPluginInstance& instance)
{
    if (auto ours = HostTest::pluginElement (HostTest::stateOf (instance)))
        return ours;
    return std::make_unique<juce::XmlElement> ("none");
}

/** With a dialog open and another window holding the focus, the host flips Bypass, Filters
    Placement and Channel Mode as automation does, each on and back; every change shows in the
    plug-in's window, the focus stays where it was, never leaving the other window in between,
    and keys typed there arrive there. Then a click on the dialog brings the focus back to it.
    Stops at the first thing that does not happen: all after it would wait out their deadlines. */
void hostChangesNeverTakeTheFocus (FocusTaker& other)
{
    using namespace HostTest::XInput;
    ASSERT_TRUE (other.shown());
    auto loaded = HostTest::load();
    ASSERT_NE (loaded, nullptr);
    auto& instance = *loaded;
    instance.prepareToPlay (48000.0, 512);
    const char* typed = "zq";
    auto* bypass = HostTest::findParameter (instance, "Bypass", "General");
    auto* filters = HostTest::findParameter (instance, "Filters Placement", "Advanced");
    auto* channels = HostTest::findParameter (instance, "Channel Mode (ignored in mono)", "Advanced");
    ASSERT_TRUE (bypass != nullptr && filters != nullptr && channels != nullptr);

    HostTest::withHostedEditor (instance, [&] (HostTest::EditorWindow& window)
    {
        auto at = [&window] (juce::Point<int> p) { return window.getScreenPosition() + p; };
        auto shot = [&window] (juce::Rectangle<int> area) { return HostTest::captureScreen (area + window.getScreenPosition()); };
        auto clickInPlugin = [&] (juce::Point<int> p) { return clickToFocus (window, at (p)); };
        auto waitForChange = [&] (juce::Rectangle<int> area, const juce::Image& before, int pixels)
        {
            return waitUntil ([&] { return HostTest::differingPixels (before, shot (area)) > pixels; });
        };
        auto openFromMenu = [&] (int row, juce::Rectangle<int> focusedField)
        {
            const auto noMenu = HostTest::settledCapture (window.getScreenBounds());
            ASSERT_TRUE (clickInPlugin (presetNameButton));
            ASSERT_TRUE (waitUntil ([&] { return HostTest::differingPixels (noMenu, shot (window.getLocalBounds()), presetMenuArea, 4) > 200; },
                                    HostTest::eventTimeoutMs)) << "no menu";
            const auto menu = HostTest::settledCapture (aboveTheDialogs + window.getScreenPosition());
            ASSERT_TRUE (clickInPlugin (menuRow (row)));
            ASSERT_TRUE (waitForChange (aboveTheDialogs, menu, 1000)) << "no dialog";
            juce::Rectangle<int> caret;
            if (! focusedField.isEmpty())
            {
                caret = HostTest::findCaret (focusedField + window.getScreenPosition());
                ASSERT_FALSE (caret.isEmpty());
            }
            HostTest::settledCapture (window.getScreenBounds(), caret);
        };

        // From the click that moves the focus away to the click that brings it back, the other
        // window must not lose the focus at any moment, not only when a step checks.
        std::unique_ptr<HostTest::FocusLossWatch> watch;
        auto noLoss = [&]
        {
            const auto losses = watch->losses();
            EXPECT_TRUE (losses.isEmpty()) << "the other window lost the focus " << losses;
            return losses.isEmpty();
        };
        auto focusAway = [&]
        {
            watch = std::make_unique<HostTest::FocusLossWatch> (other.xWindow(), "the click that moved the focus away");
            ASSERT_TRUE (other.click());
            ASSERT_TRUE (waitUntil ([&] { return other.holdsFocus() && ! focusIsInside (window); }))
                << "the other window never got the focus";
            watch->step ("the wait after the focus moved away");
        };
        auto focusBack = [&] (juce::Point<int> p)
        {
            ASSERT_TRUE (noLoss());
            watch.reset();
            ASSERT_TRUE (clickInPlugin (p));
        };

        // Each change, once the window shows it: the focus did not move, and keys go to the other window.
        struct Change { juce::AudioProcessorParameter* parameter; juce::Rectangle<int> showsIn; const char* name; };
        const Change changes[] = { { bypass, aboveTheDialogs, "Bypass" },
                                   { filters, topBarName, "Filters Placement" },
                                   { channels, topBarName, "Channel Mode" } };
        auto automate = [&] (const char* dialog, const std::function<void()>& checkAfterKeys)
        {
            for (const auto& change : changes)
            {
                for (float value : { 1.0f, 0.0f })
                {
                    const auto step = juce::String (change.name) + " " + juce::String (value);
                    SCOPED_TRACE (step);
                    watch->step (step + " with " + dialog + " open");
                    const auto before = HostTest::settledCapture (change.showsIn + window.getScreenPosition());
                    HostTest::setNormalised (*change.parameter, value);
                    ASSERT_TRUE (waitForChange (change.showsIn, before, 10)) << "the window did not show the change";
                    EXPECT_TRUE (other.holdsFocus()) << "the plug-in took the focus";
                    EXPECT_FALSE (focusIsInside (window));
                    ASSERT_TRUE (noLoss());

                    const int keysBefore = other.keysReceived();
                    auto keysArrived = [&] { return other.keysReceived() >= keysBefore + juce::String (typed).length(); };
                    type (typed);
                    waitUntil ([&] { return keysArrived() || watch->losses().isNotEmpty(); });
                    ASSERT_TRUE (noLoss());
                    ASSERT_TRUE (keysArrived()) << "the keys did not reach the other window";
                    checkAfterKeys();
                    EXPECT_EQ (bypass->getValue() > 0.5f, change.parameter == bypass && value > 0.5f) << "a key toggled bypass";
                    ASSERT_TRUE (noLoss());
                }
            }
        };

        ASSERT_TRUE (clickInPlugin (background));

        // The preset-name dialog: nothing typed elsewhere reaches its field; back in the window
        // the field has the keys again.
        ASSERT_NO_FATAL_FAILURE (openFromMenu (7, nameField)); // 0 FACTORY, 1..5 its presets, separator, Save
        ASSERT_NO_FATAL_FAILURE (focusAway());
        ASSERT_NO_FATAL_FAILURE (automate ("the name dialog", [] {}));
        ASSERT_NO_FATAL_FAILURE (focusBack (nameDialogPanel));
        type ("Back");
        key (XK_Return);
        ASSERT_TRUE (waitUntil ([] { return userPresetFolder().getNumberOfChildFiles (juce::File::findFiles, "*.havrel") == 1; }))
            << "no preset saved";
        const auto saved = userPresetFolder().findChildFiles (juce::File::findFiles, false, "*.havrel")[0].getFileNameWithoutExtension();
        EXPECT_TRUE (saved.endsWith ("Back")) << saved;
        EXPECT_FALSE (saved.containsAnyOf (juce::String (typed) + juce::String (typed).toUpperCase())) << saved;

        // The delete question, which lets the shortcuts act: B and C typed elsewhere do nothing here.
        const auto slotB = stateOf (instance)->getChildByName ("STATE_B")->getAllSubText();
        const auto withoutDialog = HostTest::settledCapture (aboveTheDialogs + window.getScreenPosition());
        ASSERT_NO_FATAL_FAILURE (openFromMenu (10, {})); // 0 FACTORY, 1..5, 6 USER, 7 the saved one, separator, Save, Delete
        ASSERT_NO_FATAL_FAILURE (focusAway());
        typed = "bc";
        ASSERT_NO_FATAL_FAILURE (automate ("the delete question", [&]
        {
            EXPECT_EQ (stateOf (instance)->getChildByName ("STATE_B")->getAllSubText(), slotB) << "C copied over slot B";
        }));
        ASSERT_NO_FATAL_FAILURE (focusBack (questionPanel));
        key (XK_Escape);
        EXPECT_TRUE (waitUntil ([&] { return HostTest::differingPixels (withoutDialog, shot (aboveTheDialogs)) == 0; }))
            << "Escape did not cancel the question";
        EXPECT_EQ (userPresetFolder().getNumberOfChildFiles (juce::File::findFiles, "*.havrel"), 1);
    });
    instance.releaseResources();
}
} // namespace

TEST (HostedEditorWindows, HostChangesWithADialogOpenLeaveTheFocusInAnotherHostWindow)
{
    if (! HostTest::haveDisplay())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    if (! HostTest::haveWindowManager())
        FAIL() << HostTest::noWindowManager;
    HostWindow other;
    hostChangesNeverTakeTheFocus (other);
}

TEST (HostedEditorWindows, HostChangesWithADialogOpenLeaveTheFocusInAnotherApplication)
{
    if (! HostTest::haveDisplay())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    if (! HostTest::haveWindowManager())
        FAIL() << HostTest::noWindowManager;
    OtherApplicationWindow other;
    hostChangesNeverTakeTheFocus (other);
}
