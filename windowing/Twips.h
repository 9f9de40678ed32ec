#pragma once

// Window layouts keep the positions and sizes they were drawn with, in twips
// (1440 to the inch); here a pixel is 15 of them.
namespace Twips {

constexpr int kPerPixel = 15;

constexpr int px(int twips)
{
    return twips / kPerPixel;
}

} // namespace Twips
