/*
 * Smooths a callback-supplied level toward a bar height, with separate rise and fall time
 * constants, and gates it to zero after quiet ticks. setSources resets the state. tick advances it
 * and requests a repaint only when the level moves enough. paint reads displayLevel alone and
 * draws the part of the bar inside the top overLevelZonePx rows in red.
 */
#include "SimpleVUMeter.h"
#include "HavrelPalette.h"

#include <cmath>

namespace
{
const juce::Colour trackColour { HavrelPalette::darkFill };
const juce::Colour overLevelColour { 0xffc01c2c };
constexpr float cornerSize = 3.0f;
constexpr float minimumBarPx = 0.5f;
} // namespace

SimpleVUMeter::SimpleVUMeter()
{
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
}

SimpleVUMeter::~SimpleVUMeter()
{
    activitySource = nullptr;
    levelSource = nullptr;
}

void SimpleVUMeter::repaintIfOnMessageThread()
{
    // Calls from a thread other than the message thread only reset state; they ask for no repaint.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
        repaint();
}

void SimpleVUMeter::setSources (LevelSource level, ActivitySource activity)
{
    setSources (std::move (level), std::move (activity), juce::Time::getMillisecondCounter());
}

void SimpleVUMeter::setSources (LevelSource level, ActivitySource activity, juce::uint32 nowMs)
{
    levelSource = std::move (level);
    activitySource = std::move (activity);
    lastTickMs = nowMs;
    // Starting at quietTicksToGate keeps the meter gated until the activity source reports
    // processing or the level rises above silenceLevel.
    quietTicks = quietTicksToGate;
    gatedLevel = displayLevel = 0.0f;
    lastPaintedLevel = -1.0f;
    repaintIfOnMessageThread();
}

void SimpleVUMeter::clearSources()
{
    levelSource = nullptr;
    activitySource = nullptr;
    gatedLevel = displayLevel = 0.0f;
    lastPaintedLevel = -1.0f;
    lastTickMs = 0;
    quietTicks = quietTicksToGate;
    repaintIfOnMessageThread();
}

void SimpleVUMeter::tick()
{
    tick (juce::Time::getMillisecondCounter());
}

void SimpleVUMeter::tick (juce::uint32 nowMs)
{
    if (! levelSource)
        return;

    if (! isVisible())
    {
        // Keep the stamp current so the first visible step does not see the hidden time.
        lastTickMs = nowMs;
        return;
    }

    // After clearSources the stamp is 0, so the first step uses 1/30 s. An earlier nowMs wraps the
    // unsigned difference, which is then clamped to maxStepSeconds.
    auto dt = lastTickMs == 0 ? defaultStepSeconds : static_cast<float> (nowMs - lastTickMs) * 0.001f;
    lastTickMs = nowMs;
    dt = juce::jlimit (0.0f, maxStepSeconds, dt);

    auto level = levelSource();
    level = std::isfinite (level) ? juce::jlimit (0.0f, 1.0f, level) : 0.0f;

    if (activitySource)
    {
        if (activitySource() || level > silenceLevel)
        {
            quietTicks = 0;
        }
        else
        {
            // While activity is off and the level sits at the floor, the third quiet tick zeroes
            // the level; any active tick resets the count.
            quietTicks = juce::jmin (quietTicks + 1, quietTicksToGate);

            if (quietTicks >= quietTicksToGate)
                level = 0.0f;
        }
    }
    else
    {
        quietTicks = 0;
    }

    gatedLevel = level;

    if (! std::isfinite (dt))
        dt = defaultStepSeconds;

    // One-pole smoothing: at dt = 1/30 s a rise closes 1 - e^(-0.667), about 49% of the gap per
    // tick, and a fall only 1 - e^(-0.167), about 15%.
    const auto tau = level > displayLevel ? riseSeconds : fallSeconds;
    auto coef = 1.0f - std::exp (-dt / tau);
    coef = std::isfinite (coef) ? juce::jlimit (0.0f, 1.0f, coef) : 1.0f;

    auto next = displayLevel + (level - displayLevel) * coef;

    if (! std::isfinite (next) || next < 0.0f)
        next = 0.0f;

    displayLevel = juce::jmin (next, 1.0f);

    // Crossing silenceLevel repaints even for a change smaller than repaintDelta, so the bar
    // appears or vanishes promptly.
    const bool crossedFloor = (displayLevel <= silenceLevel) != (lastPaintedLevel <= silenceLevel);

    if (crossedFloor || std::abs (displayLevel - lastPaintedLevel) >= repaintDelta)
    {
        lastPaintedLevel = displayLevel;
        repaint();
    }
}

void SimpleVUMeter::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();

    g.setColour (trackColour);
    g.fillRoundedRectangle (bounds, cornerSize);

    auto v = displayLevel;

    if (v < 0.0f)
        return;

    v = juce::jmin (v, 1.0f);

    if (v <= silenceLevel)
        return;

    const auto barH = h * v;

    if (barH <= minimumBarPx)
        return;

    const juce::Rectangle<float> bar { 0.0f, h - barH, w, barH };
    juce::Path path;
    path.addRoundedRectangle (bar, cornerSize);

    const auto zone = static_cast<float> (overLevelZonePx);

    // A bar whose top is at or below the zone never reaches the over-level band, so it is filled
    // white in one pass.
    if (bar.getY() >= zone)
    {
        g.setColour (juce::Colours::white);
        g.fillPath (path);
        return;
    }

    // Otherwise the same path is filled twice under two clips, red in the top zone rows and white
    // below them, both bounded to the bar.
    juce::Graphics::ScopedSaveState barClip (g);
    g.reduceClipRegion (bar.getSmallestIntegerContainer());

    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (juce::Rectangle<float> (0.0f, 0.0f, w, zone).getSmallestIntegerContainer());
        g.setColour (overLevelColour);
        g.fillPath (path);
    }
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (juce::Rectangle<float> (0.0f, zone, w, juce::jmax (h - zone, 0.0f)).getSmallestIntegerContainer());
        g.setColour (juce::Colours::white);
        g.fillPath (path);
    }
}
