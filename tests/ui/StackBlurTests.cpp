/*
 * Checks the stack blur routines against a slow, direct triangular blur for all three pixel
 * formats, several radii and image shapes, and separately checks the multiplier and shift tables,
 * flat images, oversized radii and mismatched formats. The random test writes the same bytes into
 * the image and into a plain copy, blurs the image, runs referenceBlur on the copy and compares
 * every channel byte. Each Format row binds a pixel format to its channel count and blur entry
 * point, so one loop covers all three.
 */
#include "StackBlur.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The plain definition: a triangular kernel with weights r + 1 - |i|, edge pixels repeated,
// divided by the same multiplier and shift, horizontally then vertically on 8-bit values.
std::vector<int> referenceBlur (std::vector<int> plane, int w, int h, int channels, int r)
{
    // The multiplier and shift come from StackBlur itself, so this reference tests the summing and
    // edge handling rather than the tables, which the table test covers.
    const auto mul = (juce::uint64) StackBlur::multiplierFor (r);
    const int shr = StackBlur::shiftFor (r);
    // Each pass reads only plane and writes into a copy, so no output value feeds a neighbour
    // within the same pass.
    auto pass = [&] (bool horizontal)
    {
        auto out = plane;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < channels; ++c)
                {
                    juce::uint64 sum = 0;
                    // Tap weights for r = 2 are 1, 2, 3, 2, 1, summing to 9 = (r + 1)².
                    for (int i = -r; i <= r; ++i)
                    {
                        // Clamping the index repeats the edge pixel, so with w = 1 every
                        // horizontal tap reads the same pixel.
                        const int sx = horizontal ? juce::jlimit (0, w - 1, x + i) : x;
                        const int sy = horizontal ? y : juce::jlimit (0, h - 1, y + i);
                        // For r = 254 the weights sum to 255 × 255 = 65025, so sum can reach 255 ×
                        // 65025 before the multiply.
                        sum += (juce::uint64) plane[(size_t) ((sy * w + sx) * channels + c)] * (juce::uint64) (r + 1 - std::abs (i));
                    }
                    // Multiplying then shifting stands in for dividing by the weight sum, rounding
                    // down; for r = 1, 512 >> 11 is a quarter, matching weights 1, 2, 1.
                    out[(size_t) ((y * w + x) * channels + c)] = (int) ((sum * mul) >> shr);
                }
        plane = out;
    };
    // The first pass's output is truncated to whole values before the second pass reads it, so the
    // expected bytes depend on doing horizontal before vertical.
    pass (true);
    pass (false);
    return plane;
}

// name labels failures through SCOPED_TRACE.
struct Format { juce::Image::PixelFormat format; int channels; void (*blur) (juce::Image&, int); const char* name; };

const Format formats[] {
    { juce::Image::SingleChannel, 1, StackBlur::stackBlurSingleChannel, "single channel" },
    { juce::Image::RGB, 3, StackBlur::stackBlurRGB, "RGB" },
    { juce::Image::ARGB, 4, StackBlur::stackBlurARGB, "ARGB" },
};
} // namespace

// r = 0 gives 512 >> 9 = 1, leaving values unchanged; r = 1 gives 512 / 2¹¹ = 1/4; r = 2 gives 456
// / 4096 ≈ 0.111, just above 1/9.
TEST (StackBlur, PublishedTablesAtTheirEnds)
{
    EXPECT_EQ (StackBlur::multiplierFor (0), 512u);
    EXPECT_EQ (StackBlur::shiftFor (0), 9);
    EXPECT_EQ (StackBlur::multiplierFor (1), 512u);
    EXPECT_EQ (StackBlur::shiftFor (1), 11);
    EXPECT_EQ (StackBlur::multiplierFor (2), 456u);
    EXPECT_EQ (StackBlur::shiftFor (2), 12);
    EXPECT_EQ (StackBlur::multiplierFor (254), 259u);
    EXPECT_EQ (StackBlur::shiftFor (254), 24);
}

TEST (StackBlur, MatchesThePlainTriangularBlurOnRandomImages)
{
    // A fixed seed gives the same bytes on every run, so a failure repeats.
    juce::Random random (1234);
    struct Size { int w, h; };
    for (const auto& f : formats)
        for (int radius : { 1, 2, 7, 254 })
            for (auto size : { Size { 9, 7 }, Size { 3, 12 }, Size { 1, 5 }, Size { 16, 1 } }) // some narrower than the radius
            {
                SCOPED_TRACE (juce::String (f.name) + " r=" + juce::String (radius) + " " + juce::String (size.w) + "x" + juce::String (size.h));
                juce::Image image (f.format, size.w, size.h, false, juce::SoftwareImageType());
                std::vector<int> plane ((size_t) (size.w * size.h * f.channels));
                {
                    // The bitmap data lives in an inner block, so it is released before the blur
                    // touches the image.
                    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
                    for (int y = 0; y < size.h; ++y)
                        for (int x = 0; x < size.w; ++x)
                            for (int c = 0; c < f.channels; ++c)
                            {
                                // ARGB is premultiplied; the blur treats bytes alike, so any bytes will do.
                                const auto v = (juce::uint8) random.nextInt (256);
                                // Channel c is the c-th byte of the pixel in memory, whatever
                                // colour it means; the comparison below reads the same way.
                                pixels.getPixelPointer (x, y)[c] = v;
                                plane[(size_t) ((y * size.w + x) * f.channels + c)] = v;
                            }
                }

                f.blur (image, radius);
                const auto expected = referenceBlur (plane, size.w, size.h, f.channels, radius);

                const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
                // A mismatch count gives one failure line per case instead of one per byte.
                int mismatches = 0;
                for (int y = 0; y < size.h; ++y)
                    for (int x = 0; x < size.w; ++x)
                        for (int c = 0; c < f.channels; ++c)
                            mismatches += pixels.getPixelPointer (x, y)[c] != expected[(size_t) ((y * size.w + x) * f.channels + c)] ? 1 : 0;
                EXPECT_EQ (mismatches, 0);
            }
}

// On a flat image every tap holds the same value, edges included, so the weighted sum times the
// multiplier must give that value back exactly; corners are checked as well as the centre.
TEST (StackBlur, FlatImageStaysFlatAndEdgesDoNotDarken)
{
    juce::Image image (juce::Image::ARGB, 40, 30, false, juce::SoftwareImageType());
    image.clear (image.getBounds(), juce::Colour (0xff804020));
    StackBlur::stackBlurARGB (image, 9);
    for (auto [x, y] : { std::pair { 0, 0 }, std::pair { 39, 29 }, std::pair { 20, 15 } })
        EXPECT_EQ (image.getPixelAt (x, y).getARGB(), 0xff804020u);
}

TEST (StackBlur, RadiiAboveTheTableUseTheLargestAndWrongFormatsAreLeftAlone)
{
    // A single white pixel at x = 0 of a 30 × 1 strip; radius 300 must give exactly the bytes that
    // radius 254 gives.
    juce::Image a (juce::Image::SingleChannel, 30, 1, true, juce::SoftwareImageType());
    a.setPixelAt (0, 0, juce::Colours::white);
    auto b = a.createCopy();
    StackBlur::stackBlurSingleChannel (a, 300);
    StackBlur::stackBlurSingleChannel (b, 254);
    for (int x = 0; x < 30; ++x)
        EXPECT_EQ (a.getPixelAt (x, 0).getAlpha(), b.getPixelAt (x, 0).getAlpha());

    // At radius 3 a real blur would spread light from (1, 1) to (2, 2), so an unchanged lit pixel
    // and a still black neighbour show both calls left the image alone.
    juce::Image rgb (juce::Image::RGB, 4, 4, true, juce::SoftwareImageType());
    rgb.setPixelAt (1, 1, juce::Colours::white);
    StackBlur::stackBlurARGB (rgb, 3); // not ARGB: untouched
    StackBlur::stackBlurRGB (rgb, 0);  // radius below 1: untouched
    EXPECT_EQ (rgb.getPixelAt (1, 1), juce::Colours::white);
    EXPECT_EQ (rgb.getPixelAt (2, 2).getARGB(), 0xff000000u);
}
