#pragma once

#include "ArtFonts.h"

#include <functional>
#include <vector>

/** Every embedded image: its file name, pixel size and how to draw it. */
struct PedalImage
{
    juce::String fileName;
    int width = 0, height = 0;
    std::function<juce::Image (const ArtFonts&)> render;
};

/** The images in resources/images/, all drawn at twice the window's pixel size. */
std::vector<PedalImage> allPedalImages();
