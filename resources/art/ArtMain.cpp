// Draws every embedded image.
//   QuarvelArt --fonts DIR --write DIR   renders the PNGs into DIR
//   QuarvelArt --fonts DIR --check DIR   fails when the PNGs in DIR differ from what is drawn now
//   QuarvelArt --fonts DIR --preview DIR renders the PNGs and a composite preview into DIR
#include "PedalImages.h"

#include <iostream>

namespace
{
// Renders may differ by rounding between compilers and sanitizer builds: allow a little.
constexpr int maxChannelDifference = 6;
// With the background's 1024 by 1056 pixels, 0.002 lets up to 2162 pixels exceed the channel
// tolerance before a check fails.
constexpr double maxDifferingFraction = 0.002;

bool writePng (const juce::Image& image, const juce::File& file)
{
    // Removed first because the output stream writes after any existing content; without this an
    // old PNG would be followed by the new bytes.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

// Compares a fresh render with the stored PNG; on failure it sets why to a short reason for the
// message main prints.
bool matches (const juce::Image& drawn, const juce::Image& stored, juce::String& why)
{
    if (! stored.isValid())
    {
        why = "missing or not a PNG";
        return false;
    }
    if (stored.getWidth() != drawn.getWidth() || stored.getHeight() != drawn.getHeight())
    {
        why = "size " + juce::String (stored.getWidth()) + "x" + juce::String (stored.getHeight());
        return false;
    }

    int differing = 0;
    const juce::Image::BitmapData a (drawn, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (stored, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < drawn.getHeight(); ++y)
        for (int x = 0; x < drawn.getWidth(); ++x)
        {
            const auto p = a.getPixelColour (x, y), q = b.getPixelColour (x, y);
            // A pixel's difference is its largest change in any one channel, alpha included, so a
            // shift of 7 in red alone counts as differing.
            const int d = juce::jmax (std::abs ((int) p.getAlpha() - (int) q.getAlpha()),
                                      std::abs ((int) p.getRed() - (int) q.getRed()),
                                      std::abs ((int) p.getGreen() - (int) q.getGreen()),
                                      std::abs ((int) p.getBlue() - (int) q.getBlue()));
            if (d > maxChannelDifference)
                ++differing;
        }

    // The sizes are equal by now, so this is the share of all pixels over tolerance.
    const auto fraction = (double) differing / (double) (drawn.getWidth() * drawn.getHeight());
    if (fraction > maxDifferingFraction)
    {
        why = juce::String (differing) + " pixels differ";
        return false;
    }
    return true;
}

// The controls the editor draws itself, roughly, so the preview reads like the finished window.
void drawMockControls (juce::Graphics& g, const ArtFonts& fonts)
{
    // Restores the transform on return, so the doubling below does not carry into the caller's
    // drawing.
    juce::Graphics::ScopedSaveState save (g);
    g.addTransform (juce::AffineTransform::scale (2.0f));
    struct Button { juce::Rectangle<float> r; const char* text; };
    // Coordinates are window units; the scale by 2 places them on the double-size background.
    for (auto b : { Button { { 136, 15, 32, 34 }, "<" }, Button { { 168, 15, 176, 34 }, "Default" }, Button { { 344, 15, 32, 34 }, ">" },
                    Button { { 382, 15, 34, 34 }, "A" }, Button { { 422, 15, 34, 34 }, "B" }, Button { { 462, 15, 34, 34 }, "+" } })
    {
        g.setColour (juce::Colour (0xff383838));
        g.fillRoundedRectangle (b.r, 12.0f);
        g.setColour (juce::Colours::white);
        g.setFont (fonts.medium (18.0f));
        g.drawText (b.text, b.r, juce::Justification::centred, false);
    }
    struct Fader { float x; const char* label; float value; };
    for (auto f : { Fader { 38, "IN", 0.5f }, Fader { 414, "OUT", 0.7f } })
    {
        g.setColour (juce::Colour (0xff2d2d2d));
        g.fillRoundedRectangle (f.x + 26, 176, 8, 176, 3.0f);
        g.setColour (juce::Colours::white);
        g.fillRoundedRectangle (f.x + 26, 176 + 176 * 0.6f, 8, 176 * 0.4f, 3.0f);
        // Thumb centre along the 176-unit track from y 176 to 352: a value of 0.5 puts it at 264,
        // 0.7 at 228.8.
        const float cy = 176 + 176 - f.value * 176;
        g.fillEllipse (f.x + 30 - 12, cy - 12, 24, 24);
        g.setFont (fonts.medium (18.0f));
        g.drawText (f.label, juce::Rectangle<float> (f.x, 352, 60, 60), juce::Justification::centred, false);
    }
}

// Builds the preview by looking images up by file name in the freshly rendered list; a name not
// found gives an empty image.
juce::Image composite (const std::vector<std::pair<juce::String, juce::Image>>& images, const ArtFonts& fonts)
{
    auto find = [&] (const juce::String& name)
    {
        for (auto& [n, image] : images)
            if (n == name)
                return image;
        return juce::Image();
    };

    // Copied so the preview's drawing does not alter the background image held in the list.
    auto result = find ("PEDALS_BG.png").createCopy();
    juce::Graphics g (result);
    const auto pointer = find ("ZAV_PEDALS_OD_KNOB.png");
    // Each pointer image is 160 pixels square, so rotating about 80,80 turns it on its own centre;
    // the angle is turn times 2.5 radians, and the window positions are doubled into image pixels.
    for (auto [x, y, turn] : { std::tuple { 150, 112, -0.6f }, std::tuple { 277, 112, 0.3f }, std::tuple { 215, 192, 0.0f } })
        g.drawImageTransformed (pointer, juce::AffineTransform::rotation (turn * 2.5f, 80.0f, 80.0f).translated ((float) x * 2.0f, (float) y * 2.0f));
    // The lit LED goes at window 224,288, which is 448,576 in image pixels.
    g.drawImageAt (find ("QEL_PEDALS_OD_LED.png"), 224 * 2, 288 * 2);
    drawMockControls (g, fonts);
    return result;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    // Takes the argument after an option; a missing option gives an empty string.
    auto valueOf = [&] (const char* option) { const int i = args.indexOf (option); return i >= 0 ? args[i + 1] : juce::String(); };
    const auto fontDir = valueOf ("--fonts");
    const auto writeDir = valueOf ("--write"), checkDir = valueOf ("--check"), previewDir = valueOf ("--preview");

    // Fonts are required, plus at least one of the three target folders; several may be given
    // together.
    if (fontDir.isEmpty() || (writeDir.isEmpty() && checkDir.isEmpty() && previewDir.isEmpty()))
    {
        std::cerr << "usage: QuarvelArt --fonts DIR (--write DIR | --check DIR | --preview DIR)\n";
        return 2;
    }

    ArtFonts fonts;
    if (! fonts.loadFrom (juce::File (fontDir)))
    {
        std::cerr << "cannot load the fonts from " << fontDir << "\n";
        return 2;
    }

    // Counts write errors and out-of-date images across every entry, so all images are processed
    // before the exit code is decided.
    int failures = 0;
    std::vector<std::pair<juce::String, juce::Image>> rendered;
    for (const auto& entry : allPedalImages())
    {
        const auto image = entry.render (fonts);
        rendered.emplace_back (entry.fileName, image);

        // The preview folder receives the individual PNGs as well as the composites.
        for (const auto& dir : { writeDir, previewDir })
            if (dir.isNotEmpty())
            {
                juce::File (dir).createDirectory();
                if (! writePng (image, juce::File (dir).getChildFile (entry.fileName)))
                {
                    std::cerr << "cannot write " << entry.fileName << "\n";
                    ++failures;
                }
            }

        if (checkDir.isNotEmpty())
        {
            juce::String why;
            // A missing or unreadable file yields an invalid image, which matches reports as
            // missing.
            const auto stored = juce::ImageFileFormat::loadFrom (juce::File (checkDir).getChildFile (entry.fileName));
            if (! matches (image, stored, why))
            {
                std::cerr << entry.fileName << " is out of date (" << why << "): rebuild the quarvel-render-art target\n";
                ++failures;
            }
            else
            {
                std::cout << entry.fileName << " is current\n";
            }
        }
    }

    if (previewDir.isNotEmpty())
    {
        // Built from the images rendered in the loop, drawn in window units over a background at
        // twice that size.
        const auto preview = composite (rendered, fonts);
        writePng (preview, juce::File (previewDir).getChildFile ("preview.png"));
        // Close-ups at full resolution for checking the details.
        writePng (preview.getClippedImage ({ 220, 150, 600, 460 }), juce::File (previewDir).getChildFile ("preview-knobs.png"));
        // Each close-up is a rectangle of the full-resolution preview, given in image pixels.
        writePng (preview.getClippedImage ({ 0, 0, 600, 260 }), juce::File (previewDir).getChildFile ("preview-header.png"));
        writePng (preview.getClippedImage ({ 0, 560, 1024, 496 }), juce::File (previewDir).getChildFile ("preview-lower.png"));
    }

    // Exit 1 when any write or check failed, 2 for the usage or font errors above, 0 otherwise.
    return failures == 0 ? 0 : 1;
}
