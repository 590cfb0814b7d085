// The work of the picture commands, without a window: opening a file as the source picture,
// shrinking it, and writing the result for Save and for the mail attachment. Each returns plain
// values (the picture, its sizes and a Result); the window keeps the pictures and shows the rest.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "PictureResult.h"
#include "TJpegObj.h"
#include "platform/Stream.h"

namespace picture {

/// The steps of the commands, in the order a whole job runs them.
enum class Step { Load, Decode, Stretch, Encode, Write };

/// Told as each step ends, so that a bench can time the steps of the very path the window takes.
class StepObserver {
public:
    virtual ~StepObserver() = default;
    /// Called right after step has ended.
    virtual void StepDone(Step step) = 0;
};

/// What opening a file made.
struct OpenedPicture {
    /// The new source picture; present also when it cannot be shown (then it is 0 x 0, or has
    /// only its header's size).
    std::unique_ptr<JpegImage> image;
    /// The file's size as opened: the byte count of its size report (0 when it did not open).
    uint64_t fileSize = 0;
    /// Ok when the picture is decoded (perhaps only in part, see JpegImage::Incomplete): else
    /// CannotOpen or CannotRead with the errno, or the picture's own reason.
    Result result;
};

/// Opens the file at path, loads it whole into a new image and decodes it, so that a picture
/// that cannot be shown is known at once and the first paint finds the bitmap ready.
[[nodiscard]] OpenedPicture OpenFile(const std::string& path, StepObserver* observer = nullptr);

/// The same for bytes already in a stream, from its position to its end (fileSize is the
/// stream's size).
[[nodiscard]] OpenedPicture OpenStream(platform::Stream& stream, StepObserver* observer = nullptr);

/// What shrinking made.
struct ShrunkPicture {
    /// The shrunk picture, encoded; null unless result is Ok.
    std::unique_ptr<JpegImage> image;
    /// The exact size of the encoding that Save and the mail attachment write.
    uint64_t encodedSize = 0;
    /// Ok, TooSmall when a new side would be 0 (always so for a percent of 0), OutOfMemory when
    /// the new bitmap cannot be had, or the source's own reason when it has no bitmap.
    Result result;
};

/// Stretches the source's bitmap to percent of its width and height ((side x percent) div 100)
/// with the halftone stretch into a new 32-bit bitmap that keeps the source's colour profile,
/// makes that the picture of a new image and encodes it once, in memory.
[[nodiscard]] ShrunkPicture Shrink(JpegImage& source, int percent,
                                   StepObserver* observer = nullptr);

/// Writes the encoding of the shrunk result to path, safely (an existing file is replaced only
/// by a complete one): what Save does.
[[nodiscard]] Result WriteResult(JpegImage& result, const std::string& path,
                                 StepObserver* observer = nullptr);

/// Save: SameFile when chosen is the opened file's name or another way to reach that file
/// (./a.jpg, a link), and nothing is written; else WriteResult.
[[nodiscard]] Result SaveResult(JpegImage& result, const std::string& chosen,
                                const std::string& opened);

/// What preparing the mail attachment made.
struct MailAttachment {
    /// The attachment's full path: the file inside its new folder; empty unless result is Ok.
    std::string path;
    /// Ok, CannotWrite with the errno when the folder or the file could not be made, or
    /// CannotEncode when the picture could not be encoded.
    Result result;
};

/// Writes the encoding of the shrunk result as the file name inside a new private folder made
/// in parent (mail::SendFolder), so that no later send can replace it while a mail program
/// may still read it. name is a file-name part: it holds no "/".
[[nodiscard]] MailAttachment PrepareMailAttachment(JpegImage& result, const std::string& name,
                                                   const std::string& parent);

}  // namespace picture
