#pragma once

// A host's window around a hosted plug-in editor, and an X-level screenshot of what it shows.
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <thread>

namespace HostTest
{
/** A borderless top-level window at a fixed screen origin that embeds one plug-in editor. */
class EditorWindow : public juce::Component
{
public:
    static constexpr int originX = 40, originY = 40;

    explicit EditorWindow (juce::AudioProcessorEditor& editor);
    ~EditorWindow() override;

    /** Runs the message loop until the plug-in's own X window is embedded, or the time is up. */
    bool waitForEmbeddedWindow (int timeoutMs = 3000);

    juce::AudioProcessorEditor& editor;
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

/** Real input through the X server (XTest), as a user's hands make it: the window manager sees
    it too, moves the X focus on clicks, and keys go wherever the X focus is. Points are on the
    screen; each call runs the message loop a little afterwards, so the plug-in handles it. */
namespace XInput
{
void moveTo (juce::Point<int> screenPoint);
void press (juce::Point<int> screenPoint);
void release (juce::Point<int> screenPoint);
/** Move, press and release in one batch, so no other client's pointer move comes between. */
void click (juce::Point<int> screenPoint);
/** Presses and releases one key, given as an X keysym (XK_Tab, XK_b, ...), Shift held if asked. */
void key (unsigned long keysym, bool shift = false);
/** Types ASCII letters, digits and spaces, with Shift for capitals. */
void type (const juce::String& text);
/** Whether the X focus is on a window inside this top-level window (the embedded plug-in's),
    where the window manager and the host put it after a click on the plug-in. */
bool focusIsInside (juce::Component& topLevel);
} // namespace XInput

/** Runs the message loop until the condition holds or the time is up; true when it held. */
bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 3000);

/** Pixels that differ between two shots of one size, within an area of them (the whole shot when
    empty), looking at every step-th pixel each way; INT_MAX when a shot is missing or the sizes differ. */
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area = {}, int step = 1);

/** A shot of a screen area once it holds still (fades and flashes ended): two captures in a row agree. */
juce::Image settledCapture (juce::Rectangle<int> screenArea);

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
