#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The thin vertical level bar behind each fader. Its owner supplies the level (a display
    position 0..1) and whether the host is processing, and asks it to step about every 33 ms;
    each step smooths the level (fast rise, slow fall), gates it to zero once the host has been
    idle and silent for three steps, and repaints only when the visible bar changes. */
class SimpleVUMeter : public juce::Component
{
public:
    using LevelSource = std::function<float()>;
    using ActivitySource = std::function<bool()>;

    static constexpr float silenceLevel = 0.0005f;
    static constexpr int quietTicksToGate = 3;
    static constexpr float riseSeconds = 0.05f;
    static constexpr float fallSeconds = 0.2f;
    static constexpr float maxStepSeconds = 0.25f;
    static constexpr float defaultStepSeconds = 1.0f / 30.0f;
    static constexpr float repaintDelta = 0.002f;
    static constexpr int overLevelZonePx = 16;

    SimpleVUMeter();
    ~SimpleVUMeter() override;

    /** Takes both callbacks and restarts the ballistics from 0, timed from nowMs. */
    void setSources (LevelSource level, ActivitySource activity);
    void setSources (LevelSource level, ActivitySource activity, juce::uint32 nowMs);

    /** Drops both callbacks; the meter shows only its track until new sources are set. */
    void clearSources();

    /** One ballistics step at the current millisecond counter (or at nowMs). */
    void tick();
    void tick (juce::uint32 nowMs);

    float getDisplayLevel() const noexcept    { return displayLevel; }
    float getGatedLevel() const noexcept      { return gatedLevel; }
    int getQuietTicks() const noexcept        { return quietTicks; }
    juce::uint32 getLastTickMs() const noexcept { return lastTickMs; }

    /** The display level at the last repaint request; moves only when tick repaints. */
    float getLastPaintedLevel() const noexcept { return lastPaintedLevel; }

    bool hitTest (int, int) override { return false; }
    void paint (juce::Graphics&) override;

private:
    void repaintIfOnMessageThread();

    LevelSource levelSource;
    ActivitySource activitySource;
    juce::uint32 lastTickMs = juce::Time::getMillisecondCounter();
    int quietTicks = quietTicksToGate;
    float gatedLevel = 0.0f;
    float displayLevel = 0.0f;
    float lastPaintedLevel = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleVUMeter)
};
