// gtest before JUCE's X headers (their macros clash with its names); the host's own X
// connection is read below to tell when it has caught up.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "HostedEditorSupport.h"

#include <sys/ioctl.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <set>

namespace HostTest
{
namespace
{
/** What placementProblem says of a window not mapped yet. */
const std::string notShown = "it is not shown";
} // namespace

bool haveDisplay() { return std::getenv ("DISPLAY") != nullptr; }

bool haveWindowManager()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    const auto check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", False);
    const auto windowNamedBy = [&] (::Window w)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        ::Window named = 0;
        // On a window gone the request fails (the tests ignore X errors).
        if (XGetWindowProperty (display, w, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &left, &data) == Success
            && type == XA_WINDOW && format == 32 && count == 1)
            named = (::Window) *reinterpret_cast<unsigned long*> (data);
        if (data != nullptr)
            XFree (data);
        return named;
    };
    // A manager that has quit leaves the root's property behind, naming a window that is gone.
    const auto manager = windowNamedBy (DefaultRootWindow (display));
    const bool running = manager != 0 && windowNamedBy (manager) == manager;
    XCloseDisplay (display);
    return running;
}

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

EditorWindow::EditorWindow (juce::AudioProcessorEditor& e, juce::Point<int> origin) : PlacedWindow (origin), editor (e)
{
    setOpaque (true);
    addAndMakeVisible (editor);
    setBounds (origin.x, origin.y, editor.getWidth(), editor.getHeight());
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

namespace
{
/** Whether the plug-in's window (below the host's XEmbed window, two levels down) is mapped. */
bool embeddedWindowIsViewable (juce::Component& topLevel)
{
    auto* peer = topLevel.getPeer();
    auto* display = peer != nullptr ? XOpenDisplay (nullptr) : nullptr;
    if (display == nullptr)
        return false;

    const auto top = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    bool viewable = false;
    ::Window root = 0, parent = 0, *hosts = nullptr;
    unsigned int hostCount = 0;
    if (XQueryTree (display, top, &root, &parent, &hosts, &hostCount) != 0)
    {
        for (unsigned int i = 0; i < hostCount && ! viewable; ++i)
        {
            ::Window* plugins = nullptr;
            unsigned int pluginCount = 0;
            if (XQueryTree (display, hosts[i], &root, &parent, &plugins, &pluginCount) == 0)
                continue;
            for (unsigned int j = 0; j < pluginCount && ! viewable; ++j)
            {
                XWindowAttributes attributes;
                viewable = XGetWindowAttributes (display, plugins[j], &attributes) != 0 && attributes.map_state == IsViewable;
            }
            if (plugins != nullptr)
                XFree (plugins);
        }
        if (hosts != nullptr)
            XFree (hosts);
    }

    XCloseDisplay (display);
    return viewable;
}
} // namespace

bool EditorWindow::waitForEmbeddedWindow()
{
    return waitUntilPlaced() && waitUntil ([this] { return embeddedWindowIsViewable (*this) && showsDrawing (getScreenBounds()); });
}

PlacedWindow::PlacedWindow (juce::Point<int> p) : place (p) {}

unsigned long PlacedWindow::xWindow() const
{
    auto* peer = getPeer();
    return peer != nullptr ? (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}

std::string PlacedWindow::whatIsWrong (std::optional<juce::Point<int>> clickPoint) const
{
    auto wrong = clickPoint.has_value() ? clickProblem (xWindow(), place, *clickPoint) : placementProblem (xWindow(), place);
    if (wrong.empty() && getScreenPosition() != place)
        wrong = "JUCE has it at " + getScreenPosition().toString().toStdString();
    return wrong;
}

void PlacedWindow::putBack()
{
    // Through JUCE, which passes a move on only when it takes the window to be elsewhere; the
    // window manager then moves it and tells JUCE where it is. Raised through the X server
    // directly: JUCE's toFront would ask the manager to give it the focus as well.
    setTopLeftPosition (place.translated (1, 0));
    setTopLeftPosition (place);
    if (auto* display = XOpenDisplay (nullptr))
    {
        XRaiseWindow (display, (::Window) xWindow());
        XSync (display, False);
        XCloseDisplay (display);
    }
}

bool PlacedWindow::waitUntilPlaced()
{
    return waitUntilInPlace ("the window to be shown at " + place.toString().toStdString() + " where the test put it",
                             [this] { return whatIsWrong ({}); }, [this] { putBack(); });
}

bool PlacedWindow::readyForClickAt (juce::Point<int> p)
{
    return waitUntilInPlace ("the window the test put at " + place.toString().toStdString() + " to be there on top to click at "
                                 + p.toString().toStdString(),
                             [this, p] { return whatIsWrong (p); }, [this] { putBack(); });
}

bool waitUntilInPlace (const std::string& waitingFor, const std::function<std::string()>& whatIsWrong,
                       const std::function<void()>& putBack)
{
    // A window manager takes a while over a move: asked again only now and then. A window not
    // mapped yet is only waited for.
    constexpr juce::uint32 putBackEveryMs = 300;
    std::string first, last;
    juce::uint32 lastPutBack = 0;
    const bool inPlace = waitUntil ([&]
    {
        last = whatIsWrong();
        if (last.empty() || last == notShown)
            return last.empty();
        if (first.empty())
            first = last;
        if (juce::Time::getMillisecondCounter() - lastPutBack >= putBackEveryMs)
        {
            putBack();
            lastPutBack = juce::Time::getMillisecondCounter();
        }
        return false;
    });
    if (! inPlace)
        ADD_FAILURE() << "waited " << eventTimeoutMs / 1000 << " s for " << waitingFor << ", in vain: "
                      << (first.empty() ? "" : "first " + first + "; at last ") << last;
    else if (! first.empty()) // for the log of a run that fails later
        std::cout << "note: waited for " << waitingFor << ": " << first << " at first, so it was put back" << std::endl;
    return inPlace;
}

std::string placementProblem (unsigned long xWindow, juce::Point<int> place)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return "there is no display";
    XWindowAttributes attributes {};
    juce::Point<int> at;
    ::Window child = 0;
    std::string problem;
    if (XGetWindowAttributes (display, (::Window) xWindow, &attributes) == 0 || attributes.map_state != IsViewable)
        problem = notShown;
    else if (XTranslateCoordinates (display, (::Window) xWindow, DefaultRootWindow (display), 0, 0, &at.x, &at.y, &child) == 0
             || at != place)
        problem = "it is at " + at.toString().toStdString();
    XCloseDisplay (display);
    return problem;
}

std::string clickProblem (unsigned long xWindow, juce::Point<int> place, juce::Point<int> clickPoint)
{
    auto wrong = placementProblem (xWindow, place);
    if (wrong.empty() && ! XInput::landsIn (xWindow, clickPoint, &wrong))
        wrong = "at " + clickPoint.toString().toStdString() + " is " + wrong;
    return wrong;
}

bool showsDrawing (juce::Rectangle<int> screenArea)
{
    const auto shot = captureScreen (screenArea);
    std::set<juce::uint32> colours;
    for (int y = 0; y < shot.getHeight(); y += 8)
        for (int x = 0; x < shot.getWidth(); x += 8)
            colours.insert (shot.getPixelAt (x, y).getARGB());
    return colours.size() > 50;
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
/** The pointer as the X server has processed it so far: events a window manager's grab holds
    back are not in it yet. */
struct PointerState
{
    juce::Point<int> position;
    unsigned int buttons = 0; // X's Button1Mask and so on
};

PointerState pointerState()
{
    PointerState state;
    if (auto* display = XOpenDisplay (nullptr))
    {
        ::Window root = 0, child = 0;
        int x = 0, y = 0, winX = 0, winY = 0;
        unsigned int mask = 0;
        if (XQueryPointer (display, DefaultRootWindow (display), &root, &child, &x, &y, &winX, &winY, &mask))
            state = { { x, y }, mask & (Button1Mask | Button2Mask | Button3Mask) };
        XCloseDisplay (display);
    }
    return state;
}

/** Whether the host's JUCE has read every X event the server had sent it before this call. (Its
    loop takes in all it reads at once; what else reads ahead into Xlib's queue waits there for
    the next event, so that queue is not looked at.) */
bool hostHasCaughtUp()
{
    // A round trip on a connection of our own: what the server sent the host before it is on
    // the host's socket by the time the reply comes.
    if (auto* own = XOpenDisplay (nullptr))
    {
        XSync (own, False);
        XCloseDisplay (own);
    }
    auto* host = juce::XWindowSystem::getInstance()->getDisplay();
    int unread = 0;
    return host != nullptr && ioctl (ConnectionNumber (host), FIONREAD, &unread) == 0 && unread == 0;
}

/** One connection per batch of events, flushed and closed before the loop runs. */
template <typename Events>
void send (Events&& events)
{
    if (auto* display = XOpenDisplay (nullptr))
    {
        events (display);
        XSync (display, False);
        XCloseDisplay (display);
    }
}

unsigned int buttonMask (unsigned int button) { return button == 1 ? Button1Mask : button == 2 ? Button2Mask : Button3Mask; }

/** Runs the loop until the server has processed the pointer events sent (the pointer is at the
    point with the buttons held as asked), and the host has taken in what the window manager did
    about them: a host that takes a focus change in late hands the focus on with a later time, and
    the X server then drops the window manager's next focus change as stale. */
void waitForPointer (juce::Point<int> p, unsigned int buttons)
{
    PointerState state;
    ASSERT_TRUE (waitUntil ([&]
    {
        state = pointerState();
        return state.position == p && state.buttons == buttons && hostHasCaughtUp();
    })) << "the X server never let the pointer event through: the pointer is at " << state.position.toString()
        << " with buttons " << state.buttons << ", not at " << p.toString() << " with " << buttons;
}
} // namespace

void moveTo (juce::Point<int> p)
{
    const auto held = pointerState().buttons;
    send ([p] (::Display* d) { XTestFakeMotionEvent (d, -1, p.x, p.y, CurrentTime); });
    waitForPointer (p, held);
}

void press (juce::Point<int> p)
{
    send ([p] (::Display* d)
          {
              XTestFakeMotionEvent (d, -1, p.x, p.y, CurrentTime);
              XTestFakeButtonEvent (d, 1, True, CurrentTime);
          });
    waitForPointer (p, Button1Mask);
}

void release (juce::Point<int> p)
{
    send ([p] (::Display* d)
          {
              XTestFakeMotionEvent (d, -1, p.x, p.y, CurrentTime);
              XTestFakeButtonEvent (d, 1, False, CurrentTime);
          });
    // The release waits behind a press the window manager holds: once it is through, both are.
    waitForPointer (p, 0);
}

void click (juce::Point<int> p, unsigned int button)
{
    const auto others = pointerState().buttons & ~buttonMask (button);
    send ([p, button] (::Display* d)
          {
              XTestFakeMotionEvent (d, -1, p.x, p.y, CurrentTime);
              XTestFakeButtonEvent (d, button, True, CurrentTime);
              XTestFakeButtonEvent (d, button, False, CurrentTime);
          });
    waitForPointer (p, others);
}

void key (unsigned long keysym, bool shift)
{
    // The keyboard is not held by the window manager's grabs: once sent, the keys are queued
    // for whichever window has the X focus.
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
          });
    pump (10);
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

    // Up from the focus to the top-level window: the plug-in's windows are two levels or more
    // below it (the host's XEmbed window holds them); one level below is the host's key window.
    int levels = 0;
    bool inside = false;
    for (auto w = focus; w != 0 && w != PointerRoot && ! inside;)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, w, &root, &parent, &children, &count) == 0)
            break;
        if (children != nullptr)
            XFree (children);
        ++levels;
        inside = parent == top && levels >= 2;
        w = parent == root || parent == top ? 0 : parent;
    }
    XCloseDisplay (display);
    return inside;
}

bool clickToFocus (EditorWindow& window, juce::Point<int> screenPoint, unsigned int button)
{
    if (! window.readyForClickAt (screenPoint))
        return false;
    click (screenPoint, button);
    const bool focused = waitUntil ([&window] { return focusIsInside (window) && hostHasCaughtUp(); });
    EXPECT_TRUE (focused) << "the X focus never came into the plug-in's window after a click at " << screenPoint.toString();
    return focused;
}

bool landsIn (unsigned long xWindow, juce::Point<int> p, std::string* whatIsThere)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    // Down from the root through the window on top at the point, level by level.
    const auto root = DefaultRootWindow (display);
    bool inside = false;
    ::Window topLevel = 0, deepest = 0;
    for (::Window w = root;;)
    {
        int x = 0, y = 0;
        ::Window child = 0;
        if (XTranslateCoordinates (display, root, w, p.x, p.y, &x, &y, &child) == 0 || child == 0)
            break;
        topLevel = topLevel == 0 ? child : topLevel;
        deepest = child;
        inside = inside || child == (::Window) xWindow;
        w = child;
    }
    if (! inside && whatIsThere != nullptr)
    {
        XWindowAttributes attributes {};
        juce::String there = "the desktop";
        if (topLevel != 0 && XGetWindowAttributes (display, topLevel, &attributes) != 0)
            there = "window 0x" + juce::String::toHexString ((juce::int64) deepest) + " in a top-level window at "
                  + juce::Rectangle<int> (attributes.x, attributes.y, attributes.width, attributes.height).toString();
        *whatIsThere = there.toStdString();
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

juce::Rectangle<int> changedArea (const juce::Image& before, const juce::Image& after, juce::Rectangle<int> within,
                                  juce::Rectangle<int> leftOut)
{
    juce::Rectangle<int> area;
    for (int y = within.getY(); y < within.getBottom(); ++y)
        for (int x = within.getX(); x < within.getRight(); ++x)
            if (! leftOut.contains (x, y) && before.getPixelAt (x, y) != after.getPixelAt (x, y))
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
    return area;
}

juce::Rectangle<int> findCaret (juce::Rectangle<int> field)
{
    // JUCE's caret is a bar 2 pixels wide and as tall as the font, shown and hidden every 380 ms;
    // a fade over the field changes more than that. Seen at one place twice in a row: on and off.
    constexpr int widest = 3, lowest = 10;
    const auto caretShaped = [] (juce::Rectangle<int> r) { return r.getWidth() <= widest && r.getHeight() >= lowest; };
    auto last = captureScreen (field);
    juce::Rectangle<int> changed, candidate;
    const auto start = juce::Time::getMillisecondCounter();
    while (juce::Time::getMillisecondCounter() - start < (juce::uint32) eventTimeoutMs)
    {
        pump (60);
        const auto now = captureScreen (field);
        const auto change = changedArea (last, now, now.getBounds());
        last = now;
        if (change.isEmpty())
            continue;
        changed = change;
        if (caretShaped (change) && change == candidate)
            return change + field.getPosition();
        candidate = caretShaped (change) ? change : juce::Rectangle<int>();
    }
    ADD_FAILURE() << "waited " << eventTimeoutMs / 1000 << " s for a text caret to blink in the field at " << field.toString()
                  << ", in vain: " << (changed.isEmpty() ? juce::String ("nothing changed there")
                                                         : "the last change there covered " + (changed + field.getPosition()).toString());
    return {};
}

juce::Image settledCapture (juce::Rectangle<int> screenArea, juce::Rectangle<int> caret)
{
    // Still across several captures that span a few of the plug-in's animation timer periods, so
    // one late timer on a busy machine does not pass for the end of a fade.
    constexpr int stillCaptures = 4;
    const auto leftOut = caret - screenArea.getPosition();
    auto last = captureScreen (screenArea);
    juce::Rectangle<int> changed;
    const auto start = juce::Time::getMillisecondCounter();
    for (int still = 1; still < stillCaptures;)
    {
        if (! last.isValid())
        {
            ADD_FAILURE() << "no shot of the screen over " << screenArea.toString();
            break;
        }
        if (juce::Time::getMillisecondCounter() - start > (juce::uint32) eventTimeoutMs)
        {
            ADD_FAILURE() << "waited " << eventTimeoutMs / 1000 << " s for the screen over " << screenArea.toString()
                          << " to hold still" << (caret.isEmpty() ? juce::String() : " but for the caret at " + caret.toString())
                          << ", in vain: it kept changing over " << (changed + screenArea.getPosition()).toString();
            break;
        }
        pump (60);
        auto now = captureScreen (screenArea);
        const auto change = changedArea (last, now, now.getBounds(), leftOut);
        changed = change.isEmpty() ? changed : change;
        still = change.isEmpty() ? still + 1 : 1;
        last = now;
    }
    return last;
}

OtherHostWindow::OtherHostWindow (juce::Rectangle<int> screenBounds) : PlacedWindow (screenBounds.getPosition())
{
    setOpaque (true);
    setWantsKeyboardFocus (true);
    setBounds (screenBounds);
    addToDesktop (0);
    setVisible (true);

    if (! waitUntilPlaced())
        return;
    const bool drawn = waitUntil ([this]
    {
        const auto shot = captureScreen (getScreenBounds().withSizeKeepingCentre (1, 1));
        return shot.isValid() && shot.getPixelAt (0, 0) == juce::Colours::darkcyan;
    });
    EXPECT_TRUE (drawn) << "the window is not drawn";
    shown = drawn;
}

bool OtherHostWindow::click()
{
    const auto centre = juce::Rectangle<int> (place.x, place.y, getWidth(), getHeight()).getCentre();
    if (! readyForClickAt (centre))
        return false;
    XInput::click (centre);
    return true;
}

OtherHostWindow::~OtherHostWindow() { removeFromDesktop(); }

void OtherHostWindow::paint (juce::Graphics& g) { g.fillAll (juce::Colours::darkcyan); }

bool OtherHostWindow::keyPressed (const juce::KeyPress&)
{
    ++keysReceived;
    return true;
}

bool OtherHostWindow::holdsFocus() const { return getPeer() != nullptr && getPeer()->isFocused(); }

struct FocusLossWatch::Connection
{
    ::Display* display = nullptr;
    ::Window window = 0;
};

FocusLossWatch::FocusLossWatch (unsigned long xWindow, const juce::String& firstStep)
    : connection (std::make_unique<Connection>()), currentStep (firstStep)
{
    // Another client may select a window's focus events too; its own client's choice stays.
    connection->display = XOpenDisplay (nullptr);
    connection->window = (::Window) xWindow;
    if (connection->display != nullptr)
    {
        XSelectInput (connection->display, connection->window, FocusChangeMask);
        XSync (connection->display, False);
    }
}

FocusLossWatch::~FocusLossWatch()
{
    if (connection->display != nullptr)
        XCloseDisplay (connection->display);
}

void FocusLossWatch::step (const juce::String& name)
{
    read();
    currentStep = name;
}

juce::String FocusLossWatch::losses()
{
    read();
    return found.joinIntoString ("\n");
}

void FocusLossWatch::read()
{
    auto* display = connection->display;
    if (display == nullptr)
    {
        found.addIfNotAlreadyThere ("no X connection to watch the focus on");
        return;
    }
    // After a round trip every event the server has sent so far is in the queue.
    XSync (display, False);
    while (XPending (display) > 0)
    {
        XEvent event;
        XNextEvent (display, &event);
        const auto& focus = event.xfocus;
        const bool byGrab = focus.mode == NotifyGrab || focus.mode == NotifyUngrab;
        const bool staysWithin = focus.detail == NotifyInferior || focus.detail == NotifyPointer;
        if (event.type != FocusOut || byGrab || staysWithin)
            continue;
        ::Window now = 0;
        int revert = 0;
        XGetInputFocus (display, &now, &revert);
        const char* details[] = { "Ancestor", "Virtual", "Inferior", "Nonlinear", "NonlinearVirtual",
                                  "Pointer", "PointerRoot", "DetailNone" };
        const juce::String detail = focus.detail >= 0 && focus.detail < 8 ? details[focus.detail] : "?";
        found.add ("during " + currentStep + " (FocusOut, Notify" + detail + (focus.mode == NotifyWhileGrabbed ? ", while grabbed" : "")
                   + "); the focus is now on window 0x" + juce::String::toHexString ((juce::int64) now));
    }
}

void withHostedEditor (juce::AudioPluginInstance& instance, const std::function<void (EditorWindow&)>& steps)
{
    XInput::moveTo ({ 1200, 1000 });
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    {
        EditorWindow window (*editor);
        ASSERT_TRUE (window.waitForEmbeddedWindow()) << "the plug-in's window never showed its drawing";
        steps (window);
    }
    instance.editorBeingDeleted (editor.get());
    editor.reset();
    pump (50);
}
} // namespace HostTest
