/*
 * Allocates, frees and copies bitmap pixel storage. Create checks the size and the picture memory
 * limit before anything is allocated. AllocateZeroed takes small buffers from calloc and large
 * ones from an anonymous mapping aligned to 2 MiB. Release chooses between free and munmap by
 * recomputing the byte size from width, height and format, so those must stay as they were at
 * creation. Copy duplicates pixels, colour table and profile, and ReadRowAsBgr turns one row of
 * any format into 3-byte pixels.
 */
#include "imaging/Bitmap.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/MemoryBudget.h"

namespace imaging {

namespace {

// Large pixel buffers are mapped directly, aligned to 2 MiB and marked for transparent huge
// pages: a 24-megapixel picture then costs a few dozen page faults instead of some twenty
// thousand, which otherwise add a quarter to its decode time. Sanitizer builds keep the heap so
// that every access is checked.
#if defined(VANTORO_SANITIZE)
constexpr uint64_t kMappedSize = UINT64_MAX;
#else
constexpr uint64_t kMappedSize = uint64_t{4} << 20;
#endif
constexpr size_t kHugePage = size_t{2} << 20;

size_t MappedLength(uint64_t bytes) {
    // Rounds up to a whole number of huge pages, e.g. 5,000,000 bytes becomes 6,291,456 (three 2
    // MiB pages).
    return (static_cast<size_t>(bytes) + kHugePage - 1) & ~(kHugePage - 1);
}

uint8_t* AllocateZeroed(uint64_t bytes) {
    if (bytes < kMappedSize) {
        // Zero bytes still asks for one byte, so a null result always means failure.
        return static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes == 0 ? 1 : bytes), 1));
    }
    const size_t length = MappedLength(bytes);
    // One extra huge page is mapped so that a 2 MiB-aligned block of length bytes fits inside; the
    // part before the aligned start and the part after its end are unmapped below.
    void* mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    auto* start = static_cast<uint8_t*>(mapped);
    auto* aligned = reinterpret_cast<uint8_t*>(
        (reinterpret_cast<uintptr_t>(start) + kHugePage - 1) & ~uintptr_t{kHugePage - 1});
    if (aligned > start)
        munmap(start, static_cast<size_t>(aligned - start));
    // The bytes from the end of the aligned block to the end of the mapping; together with the
    // unmapped head they make up exactly kHugePage.
    const size_t tail = static_cast<size_t>(start + length + kHugePage - (aligned + length));
    if (tail > 0)
        munmap(aligned + length, tail);
    madvise(aligned, length, MADV_HUGEPAGE);
    return aligned;
}

void Release(uint8_t* pixels, uint64_t bytes) {
    // The same threshold test as in AllocateZeroed, so bytes must be the size the buffer was
    // allocated with, or the wrong release is used.
    if (bytes < kMappedSize) {
        std::free(pixels);
    } else {
        munmap(pixels, MappedLength(bytes));
    }
}

}  // namespace

uint64_t Bitmap::RowStride(int width, PixelFormat format) {
    const uint64_t bytes =
        static_cast<uint64_t>(width) * static_cast<uint64_t>(BytesPerPixel(format));
    // Rounds up to a multiple of 4, e.g. width 5 in Bgr24 gives 15 bytes and a stride of 16.
    return (bytes + 3) & ~uint64_t{3};
}

uint64_t Bitmap::ByteSize(int width, int height, PixelFormat format) {
    return RowStride(width, format) * static_cast<uint64_t>(height);
}

Bitmap::Bitmap(int width, int height, PixelFormat format, uint8_t* pixels)
    : width_(width),
      height_(height),
      format_(format),
      stride_(static_cast<size_t>(RowStride(width, format))),
      pixels_(pixels) {}

Bitmap::~Bitmap() {
    Release(pixels_, ByteSize(width_, height_, format_));
}

NewBitmap Bitmap::Create(int width, int height, PixelFormat format) {
    if (width < 0 || height < 0)
        return {nullptr, {Reason::BadSize}};
    const uint64_t bytes = ByteSize(width, height, format);
    if (bytes > platform::PictureMemoryLimit())
        return {nullptr, {Reason::OverBudget}};
    uint8_t* pixels = AllocateZeroed(bytes);
    // errno is whatever calloc or mmap left behind when they failed.
    if (pixels == nullptr)
        return {nullptr, {Reason::OutOfMemory, errno}};
    return {std::unique_ptr<Bitmap>(new Bitmap(width, height, format, pixels)), {}};
}

NewBitmap Bitmap::Copy() const {
    NewBitmap copy = Create(width_, height_, format_);
    if (!copy.bitmap)
        return copy;
    Bitmap& made = *copy.bitmap;
    // Copies the whole buffer, row padding included, since both bitmaps have the same stride.
    std::memcpy(made.pixels_, pixels_, static_cast<size_t>(ByteSize(width_, height_, format_)));
    made.colours_ = colours_;
    made.profile_ = profile_;
    return copy;
}

void ReadRowAsBgr(const Bitmap& bitmap, int y, uint8_t* out) {
    const uint8_t* in = bitmap.Row(y);
    const int width = bitmap.Width();
    switch (bitmap.Format()) {
        case PixelFormat::Bgr24:
            std::memcpy(out, in, static_cast<size_t>(width) * 3);
            break;
        case PixelFormat::Bgrx32:
            for (int x = 0; x < width; ++x, in += 4, out += 3) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            }
            break;
        case PixelFormat::Indexed8: {
            const auto& colours = bitmap.Colours();
            for (int x = 0; x < width; ++x, out += 3) {
                // in[x] is a single byte, so the index always lies within the 256 entries.
                const Rgb& c = colours[in[x]];
                out[0] = c.blue;
                out[1] = c.green;
                out[2] = c.red;
            }
            break;
        }
    }
}

}  // namespace imaging
