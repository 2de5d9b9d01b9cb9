/*
 * Blurs an image in place with a stack blur, a triangle-weighted running sum that moves one pixel
 * per step, so the cost per pixel does not grow with the radius. blur checks format and radius and
 * looks up a multiplier and shift built once. It then runs blurLine over every row and every
 * column, reusing one buffer. blurLine keeps the window's sum and the sums of its entering and
 * leaving halves, and divides by (r + 1) squared with a multiply and shift.
 */
#include "StackBlur.h"

#include <array>
#include <vector>

namespace StackBlur
{
namespace
{
struct Tables
{
    std::array<juce::uint32, maxRadius + 1> multiplier {};
    std::array<int, maxRadius + 1> shift {};

    // The published tables: for each radius the smallest shift whose multiplier,
    // ceil (2^shift / (r + 1)^2), exceeds 256.
    Tables()
    {
        for (int r = 0; r <= maxRadius; ++r)
        {
            const auto divisor = (juce::uint64) (r + 1) * (juce::uint64) (r + 1);
            int s = 0;
            // Example for r = 2: divisor 9 and 9 * 256 = 2304, so s = 12 and the multiplier is
            // (4096 + 8) / 9 = 456. A window all at 255 sums to 2295, and 2295 * 456 >> 12 gives
            // 255.
            while (((juce::uint64) 1 << s) <= divisor * 256)
                ++s;
            multiplier[(size_t) r] = (juce::uint32) ((((juce::uint64) 1 << s) + divisor - 1) / divisor);
            shift[(size_t) r] = s;
        }
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

// One pass along `count` pixels starting at `line`, `step` bytes apart, for every channel.
void blurLine (juce::uint8* line, int count, int step, int channels, int radius,
               juce::uint32 mul, int shr, std::vector<juce::uint8>& stack)
{
    const int div = 2 * radius + 1;
    const int last = count - 1;
    stack.resize ((size_t) (div * channels));

    for (int c = 0; c < channels; ++c)
    {
        juce::uint64 sum = 0, sumIn = 0, sumOut = 0;
        auto* src = line + c;

        // Left-half weights run from 1 to r + 1. Pixels before the start count as copies of the
        // first, so sumOut begins at r + 1 times it.
        for (int i = 0; i <= radius; ++i)
        {
            stack[(size_t) (i * channels + c)] = *src;
            sum += (juce::uint64) *src * (juce::uint64) (i + 1);
            sumOut += *src;
        }
        for (int i = 1; i <= radius; ++i)
        {
            // Lines shorter than the radius repeat their last pixel instead of reading past the
            // end.
            if (i <= last)
                src += step;
            stack[(size_t) ((i + radius) * channels + c)] = *src;
            sum += (juce::uint64) *src * (juce::uint64) (radius + 1 - i);
            sumIn += *src;
        }

        int sp = radius;
        int xp = juce::jmin (radius, last);
        src = line + c + (size_t) xp * (size_t) step;
        auto* dst = line + c;

        for (int x = 0; x < count; ++x)
        {
            *dst = (juce::uint8) juce::jmin ((juce::uint64) 255, (sum * mul) >> shr);
            dst += step;
            sum -= sumOut;

            // The slot r steps behind the centre holds the oldest pixel of the window; it leaves
            // sumOut and is reused for the entering pixel.
            int stackStart = sp + div - radius;
            if (stackStart >= div)
                stackStart -= div;
            auto& slot = stack[(size_t) (stackStart * channels + c)];
            sumOut -= slot;

            if (xp < last)
            {
                src += step;
                ++xp;
            }
            slot = *src;
            sumIn += *src;
            sum += sumIn;

            if (++sp >= div)
                sp = 0;
            // The new centre pixel moves from the entering half's sum to the leaving half's.
            const auto next = stack[(size_t) (sp * channels + c)];
            sumOut += next;
            sumIn -= next;
        }
    }
}

void blur (juce::Image& image, juce::Image::PixelFormat format, int channels, int radius)
{
    // A format that differs from the one the entry point names leaves the image untouched.
    if (! image.isValid() || image.getFormat() != format || image.getWidth() <= 0 || image.getHeight() <= 0 || radius < 1)
        return;

    radius = juce::jmin (radius, maxRadius);
    const auto mul = tables().multiplier[(size_t) radius];
    const auto shr = tables().shift[(size_t) radius];

    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    const int w = pixels.width, h = pixels.height;
    std::vector<juce::uint8> stack;

    // Rows are blurred first and columns second, both in place, so the vertical pass reads the
    // rows already blurred.
    for (int y = 0; y < h; ++y)
        blurLine (pixels.getLinePointer (y), w, pixels.pixelStride, channels, radius, mul, shr, stack);
    for (int x = 0; x < w; ++x)
        blurLine (pixels.getPixelPointer (x, 0), h, pixels.lineStride, channels, radius, mul, shr, stack);
}
} // namespace

juce::uint32 multiplierFor (int radius) { return tables().multiplier[(size_t) juce::jlimit (0, maxRadius, radius)]; }
int shiftFor (int radius) { return tables().shift[(size_t) juce::jlimit (0, maxRadius, radius)]; }

void stackBlurSingleChannel (juce::Image& image, int radius) { blur (image, juce::Image::SingleChannel, 1, radius); }
void stackBlurRGB (juce::Image& image, int radius) { blur (image, juce::Image::RGB, 3, radius); }
void stackBlurARGB (juce::Image& image, int radius) { blur (image, juce::Image::ARGB, 4, radius); }
} // namespace StackBlur
