#pragma once

/** Every parameter ID in one place: hosts store these in projects, so never rename one. */
namespace ParamIDs
{
inline constexpr auto bypassOn             = "bypassOn";
inline constexpr auto inputGain            = "inputGain";
inline constexpr auto outputGain           = "outputGain";
inline constexpr auto snapPedalSensitivity = "snapPedalSensitivity";
inline constexpr auto snapPedalSnap        = "snapPedalSnap";
inline constexpr auto snapPedalOutput      = "snapPedalOutput";
inline constexpr auto limiterButton        = "limiterButton";
inline constexpr auto channelMode          = "channelMode";
inline constexpr auto hpfHz                = "hpfHz";
inline constexpr auto lpfHz                = "lpfHz";
inline constexpr auto filterButton         = "filterButton";
inline constexpr auto wetPolarity          = "wetPolarity";
inline constexpr auto msDelayForPhase      = "msDelayForPhase";
inline constexpr auto globalMix            = "globalMix";

/** The parameters a settings slot holds (all but bypassOn), in slot order. */
inline constexpr const char* slotOrder[] = { inputGain, outputGain, snapPedalSensitivity, snapPedalOutput,
                                             snapPedalSnap, limiterButton, filterButton, hpfHz, lpfHz,
                                             wetPolarity, msDelayForPhase, globalMix, channelMode };
inline constexpr int numSlotParameters = 13;
} // namespace ParamIDs

/** Indices into the processor's raw-value pointer table. */
enum RawParam
{
    rawInputGain,
    rawSensitivity,
    rawSnap,
    rawPedalOutput,
    rawOutputGain,
    rawBypassOn,
    rawLimiterButton,
    rawChannelMode,
    rawFilterButton,
    rawHpfHz,
    rawLpfHz,
    rawWetPolarity,
    rawMsDelay,
    rawGlobalMix,
    numRawParams
};

enum class LimiterMode { Off = 0, Safe = 1, Aggro = 2 };
enum class ChannelMode { Stereo = 0, DualMono = 1 };
enum class FiltersPlacement { PrePedal = 0, PostPedal = 1 };
