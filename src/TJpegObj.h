// JpegImage: a picture held as compressed JPEG bytes and as a bitmap, each derived from the
// other only when it is needed, read and written through libjpeg-turbo.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "PictureResult.h"
#include "imaging/Bitmap.h"
#include "platform/Stream.h"

/// Encoder quality and decoder smoothing of an image.
struct JpegSettings {
    uint8_t Quality;
    bool Smoothing;
};

/// The defaults every new image takes; nothing in the program changes them.
inline constexpr JpegSettings JpegDefaults{90, true};

/// The compressed form of an image.
struct JpegData {
    /// The compressed bytes: the whole buffer of the stream, whatever its position.
    std::unique_ptr<platform::MemoryStream> stream;
    /// The picture's size: the upright size from the header after a load, the bitmap's size
    /// after an encode, 0 otherwise.
    int Width = 0;
    int Height = 0;
};

class JpegImage {
public:
    JpegImage();
    ~JpegImage();
    JpegImage(const JpegImage&) = delete;
    JpegImage& operator=(const JpegImage&) = delete;

    /// The bitmap's width when there is a bitmap, else the data's.
    [[nodiscard]] int Width() const;
    /// The bitmap's height when there is a bitmap, else the data's.
    [[nodiscard]] int Height() const;
    /// True when Width() or Height() is 0.
    [[nodiscard]] bool IsEmpty() const { return Width() == 0 || Height() == 0; }

    /// Takes every byte from the stream's position to its end as the compressed data and reads
    /// its header (only for more than 450 bytes); drops the bitmap. Never decodes pixels; the
    /// decoder that read the header is kept for the first Bitmap(), so the header is read once.
    /// A failed header read leaves the image empty.
    void LoadFromStream(platform::Stream& stream);

    /// The decoded picture, decoding it at the first call. Null when Width() or Height() is 0
    /// or the picture cannot be decoded (see Problem()). The image keeps owning the bitmap.
    [[nodiscard]] const imaging::Bitmap* Bitmap();

    /// Writes the whole compressed data at the stream's position, encoding the bitmap first
    /// when no compressed data is held.
    void SaveToStream(platform::Stream& stream);
    /// The number of bytes SaveToStream writes, encoding the bitmap first when no compressed
    /// data is held; the encoding is kept, not copied.
    [[nodiscard]] uint64_t EncodedSize();

    /// Writes the compressed data into a file that replaces path only once it is complete; an
    /// existing file stays untouched on any failure. Nothing happens for an empty picture, which
    /// gives CannotWrite with no errno, nor when the bitmap cannot be encoded (CannotEncode).
    [[nodiscard]] picture::Result WriteFile(const std::string& path);
    /// WriteFile, answering only whether the file was written.
    [[nodiscard]] bool SaveToFile(const std::string& path) { return WriteFile(path).Ok(); }

    /// Makes a copy of bitmap the picture and drops the compressed data.
    void AssignBitmap(const imaging::Bitmap& bitmap);
    /// The same for a bitmap the caller no longer needs: it becomes the picture without a copy.
    void AssignBitmap(std::unique_ptr<imaging::Bitmap> bitmap);

    /// Why the last load, decode or assignment left no bitmap to offer, or CannotRead with the
    /// errno when the last load's read broke off (the bytes it got are still the data); Ok when
    /// nothing went wrong.
    [[nodiscard]] picture::Result Problem() const {
        return readProblem_.Ok() ? picture::Result{problem_} : readProblem_;
    }
    /// True when the decoded bitmap holds only part of the picture: the data ended early or the
    /// decode broke off, and the rest was filled in or left black.
    [[nodiscard]] bool Incomplete() const { return incomplete_; }
    /// True once a bitmap exists (decoded or assigned).
    [[nodiscard]] bool HasBitmap() const { return bitmap_ != nullptr; }
    /// The compressed form, for inspection.
    [[nodiscard]] const JpegData& Data() const { return *data_; }

    uint8_t Quality;
    bool Smoothing;

private:
    struct PendingDecode;

    void Decode();
    void Encode();

    std::unique_ptr<JpegData> data_;
    /// The decoder that read the header at the last load, until the first decode takes it.
    std::unique_ptr<PendingDecode> pending_;
    std::unique_ptr<imaging::Bitmap> bitmap_;
    picture::Reason problem_ = picture::Reason::None;
    /// How the last load's read of its stream ended.
    picture::Result readProblem_;
    bool incomplete_ = false;
};

/// A new, empty image: no data, no bitmap, the default quality and smoothing.
[[nodiscard]] std::unique_ptr<JpegImage> CreateJpegImage();

/// Files of this many bytes or fewer are never parsed: they count as not a JPEG picture. A
/// colour JPEG written with the usual tables is larger even at one pixel (its quantization and
/// Huffman tables alone take about 570 bytes), so a file this small is a cut-off or damaged one,
/// or a tiny made one (a few gray pixels, or optimized tables), never a photo to shrink. Refusing
/// it before the decoder sees it gives every such file the same answer.
inline constexpr uint64_t kSmallestParsedFile = 450;
/// Progressive files with more scans than this are refused.
inline constexpr int kMaxScans = 256;
