#pragma once

#include <cstdint>
#include <vector>

#include "tga/tga_format.h"

// Fills `output` with 3 bytes (blue, green, red) per pixel in stored order, for a header
// the rewrite handles. `pixels` holds the input pixels (index, grey or true-colour bytes)
// and `colormap` the colour map of a colour-mapped image, entry after entry; an index past
// the last entry takes entry 0, and only the first three bytes of an entry are used.
// False when the output buffer cannot be had, or when the input holds fewer pixels or the
// map fewer usable entries than a lookup needs: nothing outside the buffers is ever read.
bool expand_to_bgr(const TgaHeader& header, const std::vector<uint8_t>& colormap,
                   const std::vector<uint8_t>& pixels, std::vector<uint8_t>& output);

// Turns an image of 3-byte pixels upside down in place.
void flip_rows(std::vector<uint8_t>& pixels, uint16_t width, uint16_t height);
