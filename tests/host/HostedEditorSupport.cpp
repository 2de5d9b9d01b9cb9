#include "HostedEditorSupport.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace HostTest
{
bool haveDisplay() { return std::getenv ("DISPLAY") != nullptr; }

void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

void writeEditorPng (const juce::Image& image, const juce::String& name)
{
    auto dir = juce::File (QUARVEL_TEST_OUTPUT_DIR).getChildFile ("editor");
    dir.createDirectory();
    auto file = dir.getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

void AudioThread::run()
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    float phase = 0.0f;
    while (running)
    {
        for (int i = 0; i < 512; ++i, phase += 0.06f)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, 0.5f * std::sin (phase));
        plugin.processBlock (buffer, midi);
        ++blocks;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
}

EditorWindow::EditorWindow (juce::AudioProcessorEditor& e) : editor (e)
{
    setOpaque (true);
    addAndMakeVisible (editor);
    setBounds (originX, originY, editor.getWidth(), editor.getHeight());
    addToDesktop (0);
    setVisible (true);
}

EditorWindow::~EditorWindow()
{
    removeChildComponent (&editor);
    if (isOnDesktop())
        removeFromDesktop();
}

namespace
{
int countBelow (::Display* display, ::Window window)
{
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return 0;
    int total = (int) count;
    for (unsigned int i = 0; i < count; ++i)
        total += countBelow (display, children[i]);
    if (children != nullptr)
        XFree (children);
    return total;
}
} // namespace

int countDescendantXWindows (juce::Component& topLevel)
{
    auto* peer = topLevel.getPeer();
    if (peer == nullptr)
        return 0;
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return 0;
    const int n = countBelow (display, (::Window) (juce::pointer_sized_uint) peer->getNativeHandle());
    XCloseDisplay (display);
    return n;
}

bool EditorWindow::waitForEmbeddedWindow (int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (juce::Time::getMillisecondCounter() < end)
    {
        pump (20);
        if (countDescendantXWindows (*this) > 0)
        {
            // Give the plug-in a few turns to paint into its window.
            pump (300);
            return true;
        }
    }
    return false;
}

juce::Image captureScreen (juce::Rectangle<int> area)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};

    const auto root = DefaultRootWindow (display);
    XSync (display, False);
    auto* ximage = XGetImage (display, root, area.getX(), area.getY(), (unsigned) area.getWidth(),
                              (unsigned) area.getHeight(), AllPlanes, ZPixmap);
    juce::Image image;
    if (ximage != nullptr)
    {
        image = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (ximage, x, y);
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) ((pixel >> 16) & 0xff),
                                                      (juce::uint8) ((pixel >> 8) & 0xff),
                                                      (juce::uint8) (pixel & 0xff)));
            }
        XDestroyImage (ximage);
    }
    XCloseDisplay (display);
    return image;
}

bool waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        pump (20);
    }
    return true;
}

namespace XInput
{
namespace
{
/** One connection per batch of events, flushed and closed before the loop runs. */
template <typename Events>
void send (Events&& events, int pumpMs)
{
    if (auto* display = XOpenDisplay (nullptr))
    {
        events (display);
        XSync (display, False);
        XCloseDisplay (display);
    }
    pump (pumpMs);
}
} // namespace

void moveTo (juce::Point<int> p)
{
    send ([p] (::Display* d) { XTestFakeMotionEvent (d, -1, p.x, p.y, CurrentTime); }, 40);
}

void press (juce::Point<int> p)
{
    send ([p] (::Display* d)
          {
              XTestFakeMotionEvent (d, -1, p.x, p.y, CurrentTime);
              XTestFakeButtonEvent (d, 1, True, CurrentTime);
          },
          60);
}

void release (juce::Point<int> p)
{
    send ([p] (::Display* d)
          {
              XTestFakeMotionEvent (d, -1, p.x, p.y, CurrentTime);
              XTestFakeButtonEvent (d, 1, False, CurrentTime);
          },
          60);
}

void click (juce::Point<int> p)
{
    send ([p] (::Display* d)
          {
              XTestFakeMotionEvent (d, -1, p.x, p.y, CurrentTime);
              XTestFakeButtonEvent (d, 1, True, CurrentTime);
              XTestFakeButtonEvent (d, 1, False, CurrentTime);
          },
          100);
}

void key (unsigned long keysym, bool shift)
{
    send ([keysym, shift] (::Display* d)
          {
              const auto shiftCode = XKeysymToKeycode (d, XK_Shift_L);
              const auto code = XKeysymToKeycode (d, (KeySym) keysym);
              if (shift)
                  XTestFakeKeyEvent (d, shiftCode, True, CurrentTime);
              XTestFakeKeyEvent (d, code, True, CurrentTime);
              XTestFakeKeyEvent (d, code, False, CurrentTime);
              if (shift)
                  XTestFakeKeyEvent (d, shiftCode, False, CurrentTime);
          },
          40);
}

void type (const juce::String& text)
{
    for (auto c : text)
    {
        // Latin-1 keysyms are the characters themselves; the key is that of the lower case.
        const auto lower = juce::CharacterFunctions::toLowerCase (c);
        key ((unsigned long) lower, lower != c);
    }
}

bool focusIsInside (juce::Component& topLevel)
{
    auto* peer = topLevel.getPeer();
    auto* display = peer != nullptr ? XOpenDisplay (nullptr) : nullptr;
    if (display == nullptr)
        return false;

    const auto top = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus (display, &focus, &revert);

    bool inside = false;
    for (auto w = focus; w != 0 && w != PointerRoot && w != top;)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, w, &root, &parent, &children, &count) == 0)
            break;
        if (children != nullptr)
            XFree (children);
        inside = parent == top;
        w = parent == root ? 0 : parent;
    }
    XCloseDisplay (display);
    return inside;
}
} // namespace XInput

int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int step)
{
    if (! a.isValid() || a.getBounds() != b.getBounds())
        return std::numeric_limits<int>::max();
    if (area.isEmpty())
        area = a.getBounds();
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); y += step)
        for (int x = area.getX(); x < area.getRight(); x += step)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}

juce::Image settledCapture (juce::Rectangle<int> screenArea)
{
    auto last = captureScreen (screenArea);
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        pump (120);
        auto now = captureScreen (screenArea);
        if (differingPixels (last, now) == 0)
            return now;
        last = now;
    }
    return last;
}

void withHostedEditor (juce::AudioPluginInstance& instance, const std::function<void (EditorWindow&)>& steps)
{
    XInput::moveTo ({ 1200, 1000 });
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    {
        EditorWindow window (*editor);
        ASSERT_TRUE (window.waitForEmbeddedWindow());
        steps (window);
    }
    instance.editorBeingDeleted (editor.get());
    editor.reset();
    pump (50);
}
} // namespace HostTest
