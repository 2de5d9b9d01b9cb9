// Renders every control in its main states into PNG sheets under the build folder's
// test-output/controls, so anyone can look at them.
#include "BarButton.h"
#include "BinaryData.h"
#include "EmbeddedFonts.h"
#include "EphemeralOverlay.h"
#include "GallerySheet.h"
#include "HavrelWhiteSmallKnobVectorLNF.h"
#include "IOVerticalSlider.h"
#include "InfoPanel.h"
#include "InteractiveSlider.h"
#include "MsDelayForPhaseControl.h"
#include "PhatLookAndFeel.h"
#include "SimpleVUMeter.h"
#include "SmallKnobTextOverlay.h"
#include "ToggleImageButton.h"

#include <gtest/gtest.h>

#include <deque>

namespace
{
// Saves the sheet laid out in the given number of columns, then reads it back to confirm the PNG
// decodes.
void expectSaved (const uitest::GallerySheet& sheet, const juce::String& name, int columns)
{
    const auto file = sheet.save (name, columns);
    ASSERT_TRUE (file.existsAsFile()) << name;
    const auto image = juce::ImageFileFormat::loadFrom (file);
    EXPECT_TRUE (image.isValid()) << name;
}

/** A pixel of a sheet cell, addressed in the component's own coordinates. */
juce::Colour at (const juce::Image& cell, float x, float y)
{
    // Scales component coordinates by the sheet's scale and rounds to the nearest pixel.
    return cell.getPixelAt (juce::roundToInt (x * uitest::GallerySheet::scale), juce::roundToInt (y * uitest::GallerySheet::scale));
}

/** Pixels of a cell within a component-coordinate area that pass a test. */
template <typename Test>
int countPixels (const juce::Image& cell, juce::Rectangle<int> area, Test test)
{
    // The scaled area is clipped to the cell, so an area reaching past the edge is simply cut
    // short.
    const auto scaled = (area.toFloat() * uitest::GallerySheet::scale).toNearestInt().getIntersection (cell.getBounds());
    int n = 0;
    for (int y = scaled.getY(); y < scaled.getBottom(); ++y)
        for (int x = scaled.getX(); x < scaled.getRight(); ++x)
            n += test (cell.getPixelAt (x, y)) ? 1 : 0;
    return n;
}

template <typename Test>
int countPixels (const juce::Image& cell, Test test)
{
    // Converts the cell's pixel bounds back to component coordinates so the whole cell is counted.
    return countPixels (cell, (cell.getBounds().toFloat() / uitest::GallerySheet::scale).toNearestInt(), test);
}

/** Whether two renderings differ visibly anywhere in an area (all of them by default). */
bool differ (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area = {})
{
    // An empty area means the whole of a. b must be at least as large as a. Pixels count as
    // different only beyond a tolerance of 8.
    if (area.isEmpty())
        area = (a.getBounds().toFloat() / uitest::GallerySheet::scale).toNearestInt();
    const auto scaled = (area.toFloat() * uitest::GallerySheet::scale).toNearestInt().getIntersection (a.getBounds());
    for (int y = scaled.getY(); y < scaled.getBottom(); ++y)
        for (int x = scaled.getX(); x < scaled.getRight(); ++x)
            if (! uitest::coloursClose (a.getPixelAt (x, y), b.getPixelAt (x, y), 8))
                return true;
    return false;
}

// Thresholds for classifying pixels: bright means near-white and mostly opaque, ink means any
// mostly opaque colour, and red means a strong red with low green and blue.
bool isBright (juce::Colour c) { return c.getAlpha() > 160 && c.getBrightness() > 0.8f; }
bool isInk (juce::Colour c) { return c.getAlpha() > 160; }
bool isRed (juce::Colour c) { return c.getAlpha() > 160 && c.getRed() > 150 && c.getGreen() < 110 && c.getBlue() < 110; }

/** Owns the components a sheet shows; they must outlive their snapshots only briefly. */
template <typename T>
struct Pool
{
    // Each component lives in its own heap allocation, so references returned by make stay valid
    // as the deque grows. Everything is kept until the pool goes away at the end of the test.
    std::deque<std::unique_ptr<T>> items;

    template <typename... Args>
    T& make (Args&&... args)
    {
        items.push_back (std::make_unique<T> (std::forward<Args> (args)...));
        return *items.back();
    }
};

enum class BarStyle { topBar, filled };

// topBar buttons draw no outline and use the animated flat fill; filled buttons use setFilled.
// Both are sized to w × h with the embedded Montserrat font.
BarButton& makeBarButton (Pool<BarButton>& pool, const juce::String& text, BarStyle style, int w, int h, float fontHeight = 15.0f)
{
    auto& b = pool.make (text, EmbeddedFonts::montserratMedium (fontHeight));
    b.setBounds (0, 0, w, h);

    if (style == BarStyle::topBar)
    {
        b.drawOutline = false;
        b.animatedFlatFill = true;
    }
    else
    {
        b.setFilled (true);
    }
    return b;
}
} // namespace

TEST (ControlGallery, BarButtons)
{
    Pool<BarButton> pool;
    uitest::GallerySheet sheet ("BarButton");

    auto& prev = makeBarButton (pool, "<", BarStyle::topBar, 32, 34, 18.0f);
    prev.setRoundedCorners (true, false, false, true);
    prev.forceLightText = true;
    // add returns the cell's rendered image, which is kept for the pixel checks after the sheet is
    // saved.
    const auto prevImage = sheet.add ("top bar \"<\"", prev);

    auto& prevHover = makeBarButton (pool, "<", BarStyle::topBar, 32, 34, 18.0f);
    prevHover.setRoundedCorners (true, false, false, true);
    prevHover.forceLightText = true;
    prevHover.hoverAmount = 1.0f;
    const auto prevHoverImage = sheet.add ("\"<\" hovered", prevHover);

    auto& preset = makeBarButton (pool, "Punchy Pancakes *", BarStyle::topBar, 176, 34, 17.0f);
    preset.setCornerRadius (0.0f);
    preset.setRoundedCorners (false, false, false, false);
    preset.forceLightText = true;
    sheet.add ("preset name (square)", preset);

    auto& slotA = makeBarButton (pool, "A", BarStyle::topBar, 34, 34, 18.0f);
    slotA.setActive (true);
    const auto slotAImage = sheet.add ("\"A\" active", slotA);

    auto& slotB = makeBarButton (pool, "B", BarStyle::topBar, 34, 34, 18.0f);
    const auto slotBImage = sheet.add ("\"B\" inactive", slotB);

    auto& slotBHover = makeBarButton (pool, "B", BarStyle::topBar, 34, 34, 18.0f);
    slotBHover.hoverAmount = 1.0f;
    const auto slotBHoverImage = sheet.add ("\"B\" hovered", slotBHover);

    auto& plus = makeBarButton (pool, "+", BarStyle::topBar, 34, 34, 23.0f);
    plus.setClickingTogglesState (true);
    plus.setToggleState (true, juce::dontSendNotification);
    sheet.add ("\"+\" toggled", plus);

    auto& flatHover = makeBarButton (pool, "FLAT", BarStyle::topBar, 128, 32);
    // The animated fill is turned off here because, with it on, hover shows through the fill and
    // no outline is drawn.
    flatHover.animatedFlatFill = false;
    flatHover.hoverAmount = 1.0f;
    sheet.add ("flat, hover outline", flatHover);

    auto& flatDisabled = makeBarButton (pool, "DISABLED", BarStyle::topBar, 128, 32);
    flatDisabled.forceLightText = true;
    flatDisabled.hoverAmount = 1.0f;
    flatDisabled.setEnabled (false);
    const auto disabledImage = sheet.add ("flat disabled", flatDisabled);

    auto& outlined = makeBarButton (pool, "OUTLINE", BarStyle::topBar, 128, 32);
    outlined.setDrawOutline (true);
    outlined.forceLightText = true;
    sheet.add ("with outline", outlined);

    auto& stereo = makeBarButton (pool, "STEREO", BarStyle::filled, 128, 32);
    stereo.setHoverOutlineEnabled (false);
    stereo.setColours (juce::Colour (0xff2d2d2d), juce::Colours::white);
    const auto stereoImage = sheet.add ("filled \"STEREO\"", stereo);

    auto& stereoHover = makeBarButton (pool, "STEREO", BarStyle::filled, 128, 32);
    stereoHover.setColours (juce::Colour (0xff2d2d2d), juce::Colours::white);
    stereoHover.hoverAmount = 1.0f;
    const auto stereoHoverImage = sheet.add ("\"STEREO\" hovered", stereoHover);

    auto& dual = makeBarButton (pool, "DUAL MONO", BarStyle::filled, 128, 32);
    dual.setColours (juce::Colour (0xffe6e7e8), juce::Colours::black);
    dual.setAutoContrastText (true);
    sheet.add ("bright \"DUAL MONO\"", dual);

    auto& dualHover = makeBarButton (pool, "DUAL MONO", BarStyle::filled, 128, 32);
    dualHover.setColours (juce::Colour (0xffe6e7e8), juce::Colours::black);
    dualHover.setAutoContrastText (true);
    dualHover.hoverAmount = 1.0f;
    sheet.add ("bright hovered (to white)", dualHover);

    auto& mono = makeBarButton (pool, "MONO", BarStyle::filled, 128, 32);
    // The greyed look comes from a partly transparent dark fill and mid-grey text.
    mono.setColours (juce::Colour (0xff2d2d2d).withAlpha (static_cast<juce::uint8> (0x8c)), juce::Colour (0xff8e8e8e));
    sheet.add ("greyed \"MONO\"", mono);

    auto& aggro = makeBarButton (pool, "AGGRO", BarStyle::filled, 128, 32);
    aggro.setColours (juce::Colour (0xffe6e7e8), juce::Colour (0xff2d2d2d));
    aggro.setAutoContrastText (true);
    sheet.add ("limiter \"AGGRO\"", aggro);

    // The same shortcut button on and off, at rest and hovered, captioned in the sheet.
    for (auto [caption, fill, hover] : { std::make_tuple ("\"SHORTCUTS\" on", juce::Colour (0xffd368ac), 0.0f),
                                          std::make_tuple ("\"SHORTCUTS\" on, hovered", juce::Colour (0xffd368ac), 1.0f),
                                          std::make_tuple ("\"SHORTCUTS\" off, hovered", juce::Colour (0xff2d2d2d), 1.0f) })
    {
        auto& shortcuts = makeBarButton (pool, "SHORTCUTS", BarStyle::filled, 128, 32);
        shortcuts.setAccentHover (true);
        shortcuts.setAutoContrastText (true);
        shortcuts.getProperties().set ("role", "shortcut");
        shortcuts.setColours (fill, juce::Colours::white);
        shortcuts.hoverAmount = hover;
        sheet.add (caption, shortcuts);
    }

    auto& manualHover = makeBarButton (pool, "MANUAL", BarStyle::filled, 128, 32);
    manualHover.setAccentHover (true);
    manualHover.setAutoContrastText (true);
    manualHover.hoverAmount = 1.0f;
    sheet.add ("\"MANUAL\" hovered (accent)", manualHover);

    auto& inset = makeBarButton (pool, "A very long preset name that does not fit", BarStyle::topBar, 176, 34, 17.0f);
    inset.textInset = 16;
    inset.forceLightText = true;
    // A name too long for 176 px with 16 px insets, so the ellipsis and insets show together.
    const auto insetImage = sheet.add ("ellipsis with inset 16", inset);

    expectSaved (sheet, "bar-buttons.png", 4);

    // Hover shows on every kind of button.
    EXPECT_TRUE (differ (prevImage, prevHoverImage));
    EXPECT_TRUE (differ (slotBImage, slotBHoverImage));
    EXPECT_TRUE (differ (stereoImage, stereoHoverImage));

    // The active slot's letter is light, the inactive one's dark.
    EXPECT_GT (countPixels (slotAImage, isBright), 20);
    EXPECT_EQ (countPixels (slotBImage, isBright), 0);
    EXPECT_GT (countPixels (slotBImage, isInk), 20);

    // Disabled: dark text only, no hover fill.
    EXPECT_GT (countPixels (disabledImage, isInk), 20);
    // No pixel that is even faintly visible and somewhat bright, so neither hover fill nor light
    // text shows.
    EXPECT_EQ (countPixels (disabledImage, [] (juce::Colour c) { return c.getAlpha() > 40 && c.getBrightness() > 0.25f; }), 0);

    // A filled button: its fill beside white text.
    EXPECT_TRUE (uitest::coloursClose (at (stereoImage, 8.0f, 16.0f), juce::Colour (0xff2d2d2d), 6));
    EXPECT_GT (countPixels (stereoImage, isBright), 20);

    // A long name's light text stays inside its 16 px insets.
    EXPECT_GT (countPixels (insetImage, isBright), 50);
    // Strips 14 px wide at the left (x 0 to 13) and right (x 162 to 175) edges lie within the 16
    // px insets and must hold no light text.
    EXPECT_EQ (countPixels (insetImage, { 0, 0, 14, 34 }, isBright), 0);
    EXPECT_EQ (countPixels (insetImage, { 176 - 14, 0, 14, 34 }, isBright), 0);
}

TEST (ControlGallery, Overlays)
{
    uitest::GallerySheet sheet ("EphemeralOverlay and SmallKnobTextOverlay");
    Pool<juce::Component> holders;
    Pool<BarButton> buttons;
    Pool<EphemeralOverlay> overlays;

    // A flash at its peak over a bar button, and the bypass dimmer over a light area.
    {
        // The button and overlay share a holder so the snapshot shows them composited.
        auto& holder = holders.make();
        holder.setBounds (0, 0, 128, 32);
        auto& b = makeBarButton (buttons, "FILTERS: POST", BarStyle::filled, 128, 32);
        b.setColours (juce::Colour (0xff2d2d2d), juce::Colours::white);
        holder.addAndMakeVisible (b);
        auto& flash = overlays.make();
        holder.addChildComponent (flash);
        flash.setBounds (holder.getLocalBounds());
        // The flash is ticked at 60, the first time given to trigger, and the cell is captioned as
        // its peak.
        flash.trigger (60, 260, 0.4f, 1, 0);
        flash.tick (60);
        const auto flashed = sheet.add ("button flash at peak 0.4", holder);
        flash.setVisible (false);
        // The same holder snapshotted at the same scale with the flash hidden, giving the
        // brightness to compare against.
        const auto plain = holder.createComponentSnapshot (holder.getLocalBounds(), true, uitest::GallerySheet::scale);
        EXPECT_GT (at (flashed, 8.0f, 16.0f).getBrightness(), at (plain, 8.0f, 16.0f).getBrightness() + 0.02f);
    }
    {
        auto& holder = holders.make();
        holder.setBounds (0, 0, 128, 64);
        auto& b = makeBarButton (buttons, "PEDAL AREA", BarStyle::filled, 128, 64);
        b.setColours (juce::Colour (0xffe6e7e8), juce::Colours::black);
        holder.addAndMakeVisible (b);
        auto& dimmer = overlays.make();
        holder.addChildComponent (dimmer);
        dimmer.setBounds (holder.getLocalBounds());
        dimmer.colour = juce::Colours::black;
        dimmer.cornerRadius = 0.0f;
        // Hold mode fading in over 200 ms from 0. The tick at 400 is past the fade-in, so the
        // expected colour is the light fill blended 72 % toward black.
        dimmer.mode = EphemeralOverlay::hold;
        dimmer.fadeInMs = 200;
        dimmer.peakAlpha = 0.72f;
        dimmer.startMs = 0;
        dimmer.setVisible (true);
        dimmer.tick (400);
        const auto dimmed = sheet.add ("bypass dimmer at 0.72", holder);
        const auto expected = juce::Colour (0xffe6e7e8).interpolatedWith (juce::Colours::black, 0.72f);
        EXPECT_TRUE (uitest::coloursClose (at (dimmed, 64.0f, 8.0f), expected, 6)) << at (dimmed, 64.0f, 8.0f).toString();
    }

    // One slider, ranging 10 to 20000 and set to 1000, is read by every caption below.
    juce::Slider knob;
    knob.setRange (10.0, 20000.0);
    knob.setValue (1000.0);
    Pool<SmallKnobTextOverlay> captions;

    const auto caption = [&] (const char* text, int unit) -> SmallKnobTextOverlay&
    {
        auto& c = captions.make();
        c.setBounds (0, 0, 64, 16);
        c.slider = &knob;
        c.caption = text;
        c.unitMode = unit;
        return c;
    };

    const auto rest = sheet.add ("caption at rest", caption ("hpf", 0));

    auto& showing = caption ("hpf", 0);
    showing.showValue();
    const auto value = sheet.add ("dragging: value", showing);

    auto& fading = caption ("hpf", 0);
    fading.showValue();
    // The value is released at 0, and the later ticks are the ones the cell is captioned as half
    // way through the cross-fade.
    fading.releaseValue (0);
    fading.tick (1500);
    fading.tick (1575);
    const auto halfWay = sheet.add ("cross-fade half way", fading);

    // Changed only after the earlier cells were snapshotted, so only the mix caption shows 45.5.
    knob.setValue (45.5);
    auto& mix = caption ("mix", 1);
    mix.showValue();
    sheet.add ("mix value (%)", mix);

    expectSaved (sheet, "overlays.png", 3);

    // The caption and the value are different texts; half way through the cross-fade is neither.
    EXPECT_GT (countPixels (rest, isInk), 10);
    EXPECT_TRUE (differ (rest, value));
    EXPECT_TRUE (differ (halfWay, rest));
    EXPECT_TRUE (differ (halfWay, value));
}

TEST (ControlGallery, FadersWithMeters)
{
    uitest::GallerySheet sheet ("IOVerticalSlider with SimpleVUMeter behind");
    Pool<juce::Component> holders;
    Pool<IOVerticalSlider> faders;
    Pool<SimpleVUMeter> meters;

    // Builds a holder with a meter behind a fader. The meter is fed a constant level, and an
    // optional hook puts the fader in a state.
    const auto strip = [&] (const char* label, double value, float level, std::function<void (IOVerticalSlider&)> state) -> juce::Component&
    {
        auto& holder = holders.make();
        holder.setBounds (0, 0, 60, 266);
        auto& meter = meters.make();
        auto& fader = faders.make (label);
        holder.addAndMakeVisible (meter);
        holder.addAndMakeVisible (fader);
        meter.setBounds (26, 14, 8, 176); // as the editor places it behind the fader
        fader.setBounds (holder.getLocalBounds());
        fader.setTextHeight (16);
        fader.setRange (-24.0, 24.0, 0.1);
        fader.textFromValueFunction = [] (double v) { return juce::String (v, 1) + " dB"; };
        fader.setValue (value);

        meter.setSources ([level] { return level; }, [] { return true; }, 1000);
        // Thirty-six ticks, 250 ms apart from 1250 to 10000, so the meter has time to settle on
        // the constant level before the snapshot.
        for (juce::uint32 t = 1250; t <= 10'000; t += 250)
            meter.tick (t);

        if (state)
            state (fader);
        return holder;
    };

    // A left press inside the fader, which starts a drag.
    const auto press = [] (IOVerticalSlider& f)
    {
        const juce::Point<float> p { 30.0f, 80.0f };
        f.mouseDown (uitest::mouseEvent (f, p, uitest::leftButton, p));
    };

    const auto idle = sheet.add ("IN idle, 0 dB, quiet", strip ("IN", 0.0, 0.0f, nullptr));
    sheet.add ("OUT idle, level 0.5", strip ("OUT", -12.0, 0.5f, nullptr));
    const auto dragging = sheet.add ("dragging: value text", strip ("IN", 0.0, 0.7f, press));
    sheet.add ("label fading back in", strip ("OUT", 6.0, 0.3f, [&] (IOVerticalSlider& f)
    {
        press (f);
        f.mouseUp (uitest::mouseEvent (f, { 30.0f, 80.0f }, {}, { 30.0f, 80.0f }));
        // The later ticks are timed from the moment the fader entered its current state, so the
        // cell does not depend on the wall clock.
        const auto t0 = f.getStateStartMs();
        f.tick (t0 + 1500);
        f.tick (t0 + 1750);
        f.tick (t0 + 1875);
    }));
    const auto top = sheet.add ("over-level: red top zone", strip ("OUT", 24.0, 0.97f, nullptr));
    const auto bottom = sheet.add ("bottom, full meter", strip ("IN", -24.0, 1.0f, nullptr));

    expectSaved (sheet, "faders-and-meters.png", 6);

    // The white thumb sits where the value puts it: 14 px at the top of the range, 190 px at the bottom.
    for (auto [image, y] : { std::make_pair (idle, 102.0f), std::make_pair (top, 14.0f), std::make_pair (bottom, 190.0f) })
        EXPECT_TRUE (isBright (at (image, 30.0f, y))) << y;

    // The text area shows the label at rest and the value while dragging; only loud levels light red.
    const juce::Rectangle<int> textArea { 0, 200, 60, 40 };
    EXPECT_GT (countPixels (idle, textArea, isBright), 10);
    EXPECT_TRUE (differ (idle, dragging, textArea));
    EXPECT_EQ (countPixels (idle, isRed), 0);
    // Red appears only in the column of the meter, x 20 to 40, above the bottom edge at 190.
    EXPECT_GT (countPixels (top, { 20, 0, 20, 190 }, isRed), 4);
}

TEST (ControlGallery, DelayBoxAndImageToggle)
{
    uitest::GallerySheet sheet ("MsDelayForPhaseControl and ToggleImageButton");
    Pool<MsDelayForPhaseControl> boxes;
    float valueMs = 0.0f;

    // All boxes read and write the same valueMs. Each call sets it to that box's value just before
    // the snapshot, so each cell shows its own number.
    const auto box = [&] (float ms, float hover) -> MsDelayForPhaseControl&
    {
        auto& b = boxes.make();
        b.setBounds (0, 0, 60, 32);
        valueMs = ms;
        b.setValueCallbacks ([&valueMs] { return valueMs; }, [&valueMs] (float v) { valueMs = v; }, [] {}, [] {});
        // The hover fade starts at time 0 and is ticked at 1000, so the cell shows the fade well
        // after it began.
        b.startHoverFade (hover, 0);
        b.tick (1000);
        return b;
    };

    const auto zero = sheet.add ("zero", box (0.0f, 0.0f));
    const auto zeroHovered = sheet.add ("zero, hovered", box (0.0f, 1.0f));
    const auto threeAndAHalf = sheet.add ("3.50 ms", box (3.5f, 0.0f));
    sheet.add ("3.50 ms, hovered", box (3.5f, 1.0f));
    auto& dragging = box (1.25f, 1.0f);
    const juce::Point<float> p { 30.0f, 16.0f };
    dragging.mouseDown (uitest::mouseEvent (dragging, p, uitest::leftButton, p));
    sheet.add ("dragging", dragging);

    const auto footswitch = juce::ImageCache::getFromMemory (BinaryData::ZAV_PEDALS_CMP_TOGGLE_png,
                                                             BinaryData::ZAV_PEDALS_CMP_TOGGLE_pngSize);

    Pool<ToggleImageButton> toggles;
    const auto toggle = [&] (bool onlyWhilePressed, bool pressed, bool on) -> ToggleImageButton&
    {
        auto& t = toggles.make ("bypassOn");
        t.setBounds (0, 0, 48, 48);
        t.setVisible (true);
        t.setImage (footswitch);
        t.onCaption = "ON";
        t.offCaption = onlyWhilePressed ? "" : "OFF";
        t.setShowOnlyWhilePressed (onlyWhilePressed);
        t.setToggleState (on, juce::dontSendNotification);
        if (pressed)
        {
            const juce::Point<float> c { 24.0f, 24.0f };
            // The call goes through juce::Component, where mouseDown is public, and virtual
            // dispatch still reaches the toggle's own handler.
            static_cast<juce::Component&> (t).mouseDown (uitest::mouseEvent (t, c, uitest::leftButton, c));
        }
        return t;
    };

    const auto hidden = sheet.add ("footswitch at rest (hidden)", toggle (true, false, false));
    const auto pressed = sheet.add ("footswitch pressed (85%)", toggle (true, true, false));
    const auto off = sheet.add ("toggle off, caption", toggle (false, false, false));
    const auto on = sheet.add ("toggle on, caption", toggle (false, false, true));

    expectSaved (sheet, "delay-box-and-toggle.png", 5);

    EXPECT_TRUE (differ (zero, zeroHovered));
    EXPECT_TRUE (differ (zero, threeAndAHalf));

    // The footswitch is invisible at rest and drawn at 85 % while held; the captions follow the state.
    EXPECT_EQ (countPixels (hidden, [] (juce::Colour c) { return c.getAlpha() > 0; }), 0);
    int mostOpaque = 0;
    // countPixels is used only to visit every pixel. The lambda records the highest alpha and
    // returns false. The expected value is 0.85 × 255 ≈ 217, within 3.
    countPixels (pressed, [&mostOpaque] (juce::Colour c) { mostOpaque = std::max (mostOpaque, (int) c.getAlpha()); return false; });
    EXPECT_NEAR (mostOpaque, 0.85 * 255, 3);
    EXPECT_TRUE (differ (off, on));
    // Releases the drag started on the box before the pool destroys it.
    dragging.mouseUp (uitest::mouseEvent (dragging, p, {}, p));
}

namespace
{
/** The pedal part of the window: the background image at the window's scale, knobs on top. */
struct PedalArea : juce::Component
{
    // The window position of this area's top-left corner. The background is drawn at half scale
    // and shifted by these amounts, and knobs are placed at their window position minus these
    // amounts. For example, a knob at window (150, 112) lands at (10, 12).
    static constexpr int originX = 140, originY = 100;
    juce::Image background = juce::ImageCache::getFromMemory (BinaryData::PEDALS_BG_png, BinaryData::PEDALS_BG_pngSize);

    void paint (juce::Graphics& g) override
    {
        g.drawImageTransformed (background, juce::AffineTransform::scale (0.5f).translated (-originX, -originY));
    }
};
} // namespace

TEST (ControlGallery, Knobs)
{
    uitest::GallerySheet sheet ("InteractiveSlider with PhatLookAndFeel and the small-knob look");
    PhatLookAndFeel phat;
    Pool<PedalArea> areas;
    Pool<InteractiveSlider> knobs;

    const auto pedal = [&] (double sensitivity, double output, double snap) -> juce::Component&
    {
        auto& area = areas.make();
        // Set on the area so its child knobs inherit the look; cleared at the end of the test.
        area.setLookAndFeel (&phat);
        area.setBounds (0, 0, 232, 180);
        // Window positions of the three pedal knobs. After subtracting the origin they sit at (10,
        // 12), (137, 12) and (75, 92), the squares checked below.
        const std::tuple<int, int, double> places[] = { { 150, 112, sensitivity }, { 277, 112, output }, { 215, 192, snap } };
        for (auto [x, y, v] : places)
        {
            auto& knob = knobs.make();
            knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            knob.setRange (0.0, 1.0);
            knob.setValue (v);
            knob.getProperties().set ("knob_type", "od");
            area.addAndMakeVisible (knob);
            knob.setBounds (x - PedalArea::originX, y - PedalArea::originY, 80, 80);
        }
        return area;
    };

    const auto pedalsA = sheet.add ("pedal knobs at min, middle, max", pedal (0.0, 0.5, 1.0));
    const auto pedalsB = sheet.add ("pedal knobs at 25%, 75%, 10%", pedal (0.25, 0.75, 0.1));

    Pool<InfoPanel> panels;
    Pool<SmallKnobTextOverlay> captions;
    const auto smallKnobs = [&] (double hpf, double mix, double lpf, bool dragMix) -> juce::Component&
    {
        auto& panel = panels.make();
        panel.setBounds (0, 0, 240, 112);
        const std::tuple<int, double, double, double, const char*, int> rows[] = {
            { 16, 10.0, 20000.0, hpf, "hpf", 0 }, { 88, 0.0, 100.0, mix, "mix", 1 }, { 160, 10.0, 20000.0, lpf, "lpf", 0 } };
        for (auto [x, lo, hi, v, text, unit] : rows)
        {
            auto& knob = knobs.make();
            knob.setLookAndFeel (&whiteSmallKnobLnf());
            knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            knob.setRange (lo, hi, 1.0);
            // The frequency knobs put 1000 Hz at the centre of their travel.
            if (hi > 1000.0)
                knob.setSkewFactorFromMidPoint (1000.0);
            knob.setValue (v);
            panel.addAndMakeVisible (knob);
            knob.setBounds (x, 16, 64, 64);

            auto& caption = captions.make();
            caption.slider = &knob;
            caption.caption = text;
            caption.unitMode = unit;
            panel.addAndMakeVisible (caption);
            caption.setBounds (x, 88, 64, 16);
            // When dragMix is set, only the mix caption shows its value instead of its name.
            if (dragMix && unit == 1)
                caption.showValue();
        }
        return panel;
    };

    const auto smallA = sheet.add ("small knobs at their defaults", smallKnobs (10.0, 100.0, 20000.0, false));
    const auto smallB = sheet.add ("1000 Hz, mix 50 (dragging), 1000 Hz", smallKnobs (1000.0, 50.0, 1000.0, true));

    expectSaved (sheet, "knobs.png", 2);

    // Each knob turns with its value: every knob's own square differs between the two settings.
    for (auto [x, y] : { std::make_pair (10, 12), std::make_pair (137, 12), std::make_pair (75, 92) })
        EXPECT_TRUE (differ (pedalsA, pedalsB, { x, y, 80, 80 })) << x << "," << y;
    for (int x : { 16, 88, 160 })
        EXPECT_TRUE (differ (smallA, smallB, { x, 16, 64, 64 })) << x;

    // Detaches the look-and-feels so no component still refers to phat or the small-knob look when
    // they go away.
    for (auto& knob : knobs.items)
        knob->setLookAndFeel (nullptr);
    for (auto& area : areas.items)
        area->setLookAndFeel (nullptr);
}
