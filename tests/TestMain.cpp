// One main for every test binary: a fresh HOME per test process, JUCE's GUI side initialised,
// and X errors ignored so tests can open windows under Xvfb with no window manager.
#include <gtest/gtest.h>
#include "MessageLoopWaits.h"

#include <X11/Xlib.h>
#include <cstdlib>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// GCC 12's LeakSanitizer takes a module's dynamic TLS block that starts 16 bytes into a page for
// one with a header in front, reads garbage bounds from the memory before it and crashes at exit.
// glibc allocates the hosted plug-in's block with malloc, so where it lands is chance: leave the
// tracking to glibc, whose own bookkeeping keeps those blocks reachable for the leak check.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

namespace
{
int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

std::string useFreshHome()
{
    std::string tmpl = "/tmp/quarvel-test-home-XXXXXX";
    if (mkdtemp (tmpl.data()) == nullptr)
        return {};
    setenv ("HOME", tmpl.c_str(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    return tmpl;
}
} // namespace

int main (int argc, char** argv)
{
    const auto home = useFreshHome();
    XInitThreads();
    XSetErrorHandler (ignoreXErrors);

    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        result = RUN_ALL_TESTS();
        // A one-shot timer deletes itself only when it fires: those the last test's windows
        // started (a menu's 1 and 16 ms follow-ups) fire before JUCE shuts down.
        testsupport::pumpTimersDue (20);
    }
    if (! home.empty() && std::getenv ("QUARVEL_KEEP_TEST_HOME") == nullptr)
        juce::File (home).deleteRecursively();
    return result;
}
