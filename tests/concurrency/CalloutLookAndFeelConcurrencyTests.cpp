// The shared call-out look-and-feel is handed out from any thread. Built with ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include "TransparentCalloutLookAndFeel.h"

#include <atomic>
#include <thread>
#include <vector>

TEST (CalloutLookAndFeel, ConcurrentRequestsWhileHeldGetTheSameInstance)
{
    const auto held = getSharedCalloutLookAndFeel();
    std::atomic<int> mismatches { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&]
        {
            for (int i = 0; i < 2000; ++i)
                if (getSharedCalloutLookAndFeel().get() != held.get())
                    mismatches.fetch_add (1, std::memory_order_relaxed);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ (mismatches.load(), 0);
}
