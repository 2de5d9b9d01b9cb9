#pragma once

#include <juce_graphics/juce_graphics.h>

/** StackBlur (the 8-bit algorithm of that name): a horizontal then a vertical pass with a
    triangular kernel of the given radius, edges extended by repeating the end pixels.
    Each variant blurs every byte channel of its pixel format independently, in place;
    an image of another format, an invalid image or a radius below 1 is left as it is.
    Radii above 254 are blurred with 254. */
namespace StackBlur
{
constexpr int maxRadius = 254;

void stackBlurSingleChannel (juce::Image& image, int radius);
void stackBlurRGB (juce::Image& image, int radius);
void stackBlurARGB (juce::Image& image, int radius);

/** The published multiplier and shift for a radius 0..254: (sum * multiplier) >> shift ~ sum / (r + 1)^2. */
juce::uint32 multiplierFor (int radius);
int shiftFor (int radius);
} // namespace StackBlur

using StackBlur::stackBlurARGB;
using StackBlur::stackBlurRGB;
using StackBlur::stackBlurSingleChannel;
