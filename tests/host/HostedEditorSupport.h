#pragma once

// A host's window around a hosted plug-in editor, and an X-level screenshot of what it shows.
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace HostTest
{
/** How long a test waits for an event before it gives up: long enough for a sanitizer build on a
    machine loaded many times over. Only a failing run waits it out. */
constexpr int eventTimeoutMs = 30000;

/** Whether a window manager runs on the display: the root window names a live window that names
    itself as the manager's (_NET_SUPPORTING_WM_CHECK). Only with one does a click move the X
    focus, and new windows get placed and framed. */
bool haveWindowManager();
constexpr const char* noWindowManager = "no window manager on this display: run under scripts/with-display.sh";

/** A top-level window of the host that the test puts at a place on the screen. A window manager
    may put it elsewhere or cover it later; and JUCE may take its place from the manager's frame
    while the manager takes it in, before the frame has moved there ((0, 0)), and keep that with
    no later event to correct it. The waits below put it back when so. */
class PlacedWindow : public juce::Component
{
public:
    explicit PlacedWindow (juce::Point<int> place);

    /** Runs the message loop until the window is shown where the test put it and JUCE has it
        there too. False, with a failure that says where it is, when the time is up. */
    bool waitUntilPlaced();

    /** Just before a click at a screen point of the window: runs the message loop until the
        window is where the test put it, with nothing over the point. False, with a failure that
        says what was wrong, when the time is up. */
    bool readyForClickAt (juce::Point<int> screenPoint);

    unsigned long xWindow() const;

    const juce::Point<int> place;

private:
    std::string whatIsWrong (std::optional<juce::Point<int>> clickPoint) const;
    void putBack();
};

/** A borderless top-level window at a fixed screen origin that embeds one plug-in editor. */
class EditorWindow : public PlacedWindow
{
public:
    static constexpr int originX = 40, originY = 40;

    explicit EditorWindow (juce::AudioProcessorEditor& editor, juce::Point<int> origin = { originX, originY });
    ~EditorWindow() override;

    /** Runs the message loop until the plug-in's own X window is embedded, on the screen where
        the test put this window and drawn there (what a user would click on), or the time is up. */
    bool waitForEmbeddedWindow();

    juce::AudioProcessorEditor& editor;
};

/** Another top-level window of the host (a mixer, say): a click on it takes the focus from the
    plug-in, and it counts the keys it then receives. Once constructed it is drawn on the screen
    where asked, clear of the plug-in's window, whatever the window manager first made of it. */
class OtherHostWindow : public PlacedWindow
{
public:
    explicit OtherHostWindow (juce::Rectangle<int> screenBounds = { 760, 60, 240, 160 });
    ~OtherHostWindow() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

    bool holdsFocus() const;

    /** Clicks the window's centre once it is there on top (see readyForClickAt); false when never. */
    bool click();

    /** Whether the constructor saw it drawn where asked; it has failed the test when not. */
    bool shown = false;
    int keysReceived = 0;
};

/** Watches one X window, from construction on, for losing the X focus to another window (not to
    a child of its own, and not to a grab), as a steal does: each loss is kept with the step the
    test said it was in. Reads the X server on a connection of its own. */
class FocusLossWatch
{
public:
    FocusLossWatch (unsigned long xWindow, const juce::String& firstStep);
    ~FocusLossWatch();

    /** The losses so far belong to the steps before; those from now on to this one. */
    void step (const juce::String& name);

    /** The losses the X server has reported so far, one a line; empty when none. */
    juce::String losses();

private:
    void read();

    struct Connection;
    std::unique_ptr<Connection> connection;
    juce::String currentStep;
    juce::StringArray found;
};

/** The screen pixels over a screen area, read from the X server; a null image without a display. */
juce::Image captureScreen (juce::Rectangle<int> screenArea);

/** The number of X windows below this window in the X tree (the plug-in's embedded ones). */
int countDescendantXWindows (juce::Component& topLevel);

bool haveDisplay();

/** Runs the message loop for ms milliseconds. */
void pump (int ms);

/** Writes a picture to test-output/editor. */
void writeEditorPng (const juce::Image& image, const juce::String& name);

/** Whether the screen over an area shows a plug-in's drawing rather than an empty window or the
    desktop: many distinct colours. */
bool showsDrawing (juce::Rectangle<int> screenArea);

/** Real input through the X server (XTest), as a user's hands make it: the window manager sees
    it too, moves the X focus on clicks, and keys go wherever the X focus is. Points are on the
    screen. Pointer calls return once the X server has let the event through (a click-to-focus
    window manager holds a press until it has moved the focus); the plug-in handles it when the
    message loop runs, so wait for its effect. */
namespace XInput
{
void moveTo (juce::Point<int> screenPoint);
void press (juce::Point<int> screenPoint);
void release (juce::Point<int> screenPoint);
/** Move, press and release in one batch, so no other client's pointer move comes between; X's
    button numbers (1 left, 3 right). */
void click (juce::Point<int> screenPoint, unsigned int button = 1);
/** Presses and releases one key, given as an X keysym (XK_Tab, XK_b, ...), Shift held if asked. */
void key (unsigned long keysym, bool shift = false);
/** Types ASCII letters, digits and spaces, with Shift for capitals. */
void type (const juce::String& text);
/** Whether the X focus is on the plug-in's own window embedded in this top-level window, where
    the window manager, the host and the plug-in put it after a click on the plug-in (not on a
    window of the host's, whose keys the plug-in never sees). */
bool focusIsInside (juce::Component& topLevel);
/** Clicks a point of the plug-in, once nothing is over it, and waits until the X focus is in its
    window. False, with a failure that says what did not happen, when either never does. */
bool clickToFocus (EditorWindow& window, juce::Point<int> screenPoint, unsigned int button = 1);
/** Whether a click at the point lands in the X window or a child of it: the window there on top
    of the stack. When not, what is there instead goes into *whatIsThere. */
bool landsIn (unsigned long xWindow, juce::Point<int> screenPoint, std::string* whatIsThere = nullptr);
} // namespace XInput

/** Runs the message loop until the condition holds or the time is up; true when it held. */
bool waitUntil (const std::function<bool()>& condition, int timeoutMs = eventTimeoutMs);

/** What keeps a top-level X window from being where the test put it (unmapped, or elsewhere on
    the screen); empty when nothing does. */
std::string placementProblem (unsigned long xWindow, juce::Point<int> place);

/** What keeps a click at a screen point from landing in a top-level X window the test put at a
    place: the window is not there, or another is on top at the point; empty when nothing does. */
std::string clickProblem (unsigned long xWindow, juce::Point<int> place, juce::Point<int> clickPoint);

/** Runs the message loop until a window the test has placed is as wanted (the check says what is
    wrong, empty when nothing is), putting it back now and then while not. False, with a failure
    that says what it waited for and what was wrong, when the time is up. */
bool waitUntilInPlace (const std::string& waitingFor, const std::function<std::string()>& whatIsWrong,
                       const std::function<void()>& putBack);

/** Pixels that differ between two shots of one size, within an area of them (the whole shot when
    empty), looking at every step-th pixel each way; INT_MAX when a shot is missing or the sizes differ. */
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area = {}, int step = 1);

/** The bounds of the pixels that differ between two shots within an area of them, but for those
    in another area left out; empty when none. */
juce::Rectangle<int> changedArea (const juce::Image& before, const juce::Image& after, juce::Rectangle<int> within,
                                  juce::Rectangle<int> leftOut = {});

/** Where the text caret of a focused field blinks, on the screen: shots of the field's screen
    area until two changes in a row cover the same bar of a caret's shape (a few pixels wide, a
    text line tall). Fails the test, and is empty, when none blinks there in time. */
juce::Rectangle<int> findCaret (juce::Rectangle<int> fieldOnScreen);

/** A shot of a screen area once it holds still (fades, flashes and delayed moves ended): captures
    over a few timer periods agree everywhere but on a caret's screen bounds (see findCaret),
    which blinks for as long as its field has the focus. When it never holds still, fails the test
    with where it kept changing, and returns the last shot. */
juce::Image settledCapture (juce::Rectangle<int> screenArea, juce::Rectangle<int> caret = {});

/** Opens the instance's editor in a host window with the pointer away from it (a window opening
    under the pointer starts hovered), runs the steps, and closes it again. */
void withHostedEditor (juce::AudioPluginInstance& instance, const std::function<void (EditorWindow&)>& steps);

/** Audio on its own thread, as a host's audio callback: a sine, a block every 2 ms. */
struct AudioThread
{
    explicit AudioThread (juce::AudioPluginInstance& p) : plugin (p), thread ([this] { run(); }) {}
    ~AudioThread()
    {
        running = false;
        thread.join();
    }

    void run();

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};
} // namespace HostTest
