/*
 * Builds the fill path for a box, rounding only the flagged corners.
 */
#include "RoundedCornerPath.h"

juce::Path makeRoundedCornerPath (juce::Rectangle<float> area, float cornerRadius, RoundedCorners corners)
{
    juce::Path path;

    // The one radius serves both axes of every flagged corner; unflagged corners stay square.
    if (cornerRadius > 0.0f && corners.any())
        path.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                  cornerRadius, cornerRadius,
                                  corners.topLeft, corners.topRight,
                                  corners.bottomLeft, corners.bottomRight);
    else
        path.addRectangle (area);

    return path;
}
