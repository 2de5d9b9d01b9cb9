#pragma once

// Waits for the processor's refresh requests to reach its change listeners.
#include "MessageLoopWaits.h"
#include "QuarvelAudioProcessor.h"

namespace testsupport
{
/** Runs the message loop until no refresh is on its way (none left for the processor's timer to
    post, none posted) and the change message of the last one has been delivered. */
inline bool pumpUntilRefreshesDelivered (QuarvelAudioProcessor& p)
{
    return pumpUntil ([&p] { return ! p.uiRefreshDeferred.load() && ! p.uiRefreshPending.load() && ! p.isUpdatePending(); })
        && pumpPostedMessages();
}
} // namespace testsupport
