// Clipping and rectangle copies with the five raster operations, on plain
// pixel buffers.
#include "platform/kob_raster.h"

#include <vector>

namespace {

// A source pixel outside the source buffer reads as black.
uint32_t SourcePixel(const KobRaster& p, long long x, long long y)
{
    if (x < 0 || y < 0 || x >= p.width || y >= p.height)
        return 0;
    return p.bits[y * p.stride + x];
}

bool InsideBuffer(const KobRaster& p, long long x, long long y, long long w, long long h)
{
    return x >= 0 && y >= 0 && x + w <= p.width && y + h <= p.height;
}

} // namespace

KobDeviceRect KobRaster_Clip(KobDeviceRect r, long long width, long long height)
{
    long long left = r.x < 0 ? 0 : r.x;
    long long top = r.y < 0 ? 0 : r.y;
    long long right = r.x + r.w > width ? width : r.x + r.w;
    long long bottom = r.y + r.h > height ? height : r.y + r.h;
    if (right <= left || bottom <= top)
        return {0, 0, 0, 0};
    return {left, top, right - left, bottom - top};
}

KobDeviceRect KobRaster_CombineRect(const KobRaster& source, long long sx, long long sy,
                                    const KobRaster& target, long long tx, long long ty,
                                    long long w, long long h, int rop)
{
    KobDeviceRect clip = KobRaster_Clip({tx, ty, w, h}, target.width, target.height);
    if (clip.w == 0)
        return clip;
    const long long dx = sx - tx, dy = sy - ty;
    const bool same = source.bits == target.bits;
    // The common case, a source wholly inside its buffer: whole rows at a time.
    if (!same && InsideBuffer(source, clip.x + dx, clip.y + dy, clip.w, clip.h)) {
        KobRaster_CombineRows(source.bits + (clip.y + dy) * source.stride + (clip.x + dx),
                              source.stride, target.bits + clip.y * target.stride + clip.x,
                              target.stride, clip.w, clip.h, rop);
        return clip;
    }
    // A copy within one buffer reads its source before writing anything, so
    // overlapping rectangles copy as if from a separate picture.
    std::vector<uint32_t> snapshot;
    if (same) {
        snapshot.resize(static_cast<size_t>(clip.w * clip.h));
        for (long long row = 0; row < clip.h; ++row)
            for (long long col = 0; col < clip.w; ++col)
                snapshot[static_cast<size_t>(row * clip.w + col)] =
                    SourcePixel(source, clip.x + col + dx, clip.y + row + dy);
    }
    for (long long row = 0; row < clip.h; ++row) {
        uint32_t* out = target.bits + (clip.y + row) * target.stride + clip.x;
        for (long long col = 0; col < clip.w; ++col) {
            uint32_t s = same ? snapshot[static_cast<size_t>(row * clip.w + col)]
                              : SourcePixel(source, clip.x + col + dx, clip.y + row + dy);
            out[col] = KobRaster_CombinePixel(s, out[col], rop);
        }
    }
    return clip;
}
