#pragma once
// Picture files as the capture path uses them: their upright size read from the header,
// reduced-size decoding (a big camera JPEG is decoded at a fraction of its size, never
// whole), and the scaled JPEG that is stored for upload, written atomically.
#include <optional>
#include <string>

#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"

namespace platform::media {

// The size in pixels as the picture is shown (its recorded orientation applied); 0 x 0
// when the file is not a readable picture. Reads the header only.
Size pictureFileSize(const std::string& path);

// The size fitting `picture` into `bound` keeping its proportions: r = min(bw / w, bh / h),
// so the longer side meets the bound exactly (smaller pictures are enlarged). Whole
// pixels, at least 1.
Size fittedSize(Size picture, Size bound);

// The picture upright, decoded at no more than `maxPixels` (fitted, never enlarged), at
// scale 1. A null image when the file cannot be read.
Image loadPictureFile(const std::string& path, Size maxPixels);

// The middle square of the picture, upright, `side` pixels a side (decoded at the reduced
// size that covers it), at scale 1. A null image when the file cannot be read.
Image loadSquareThumbnail(const std::string& path, int side);

// Decodes the picture (or the `crop` of it, in upright pixels), fits it into `bound`,
// encodes it as JPEG at `quality` (0..1) and writes it to `destination` atomically, owner
// only, replacing any file there. False, with a reason, when nothing was written.
bool storeScaledPicture(const std::string& source, const std::optional<Rect>& crop, Size bound, double quality,
                        const std::string& destination, std::string* error = nullptr);

// A made-up JPEG of the given size (a colour gradient with a few shapes), for trying and
// testing the capture path.
bool writeSamplePicture(const std::string& path, int width, int height, std::string* error = nullptr);

}  // namespace platform::media
