/*
 * Hands out one shared callout look-and-feel, keeping only a weak reference behind a spin lock so
 * callers reuse the live instance or create a new one.
 */
#include "TransparentCalloutLookAndFeel.h"

namespace
{
struct SharedCalloutHolder
{
    juce::SpinLock lock;
    std::weak_ptr<TransparentCalloutLookAndFeel> current; // never owns the instance
};

SharedCalloutHolder& sharedCalloutHolder()
{
    static SharedCalloutHolder holder;
    return holder;
}
} // namespace

std::shared_ptr<TransparentCalloutLookAndFeel> getSharedCalloutLookAndFeel()
{
    auto& holder = sharedCalloutHolder();
    // The lock spans both the check and the creation, so two threads cannot each make an instance.
    const juce::SpinLock::ScopedLockType lock (holder.lock);

    if (auto existing = holder.current.lock())
        return existing;

    auto created = std::make_shared<TransparentCalloutLookAndFeel>();
    holder.current = created;
    return created;
}
