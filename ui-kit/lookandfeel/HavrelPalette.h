#pragma once

#include <juce_core/juce_core.h>

/** The colours several controls share, as ARGB values (juce::Colour has no constexpr constructor). */
namespace HavrelPalette
{
constexpr juce::uint32 darkFill = 0xff2d2d2d;  // resting fill of buttons, boxes and meter tracks
constexpr juce::uint32 hoverFill = 0xff4c4c4c; // hovered or dragged fill
constexpr juce::uint32 accent = 0xffd368ac;
} // namespace HavrelPalette
