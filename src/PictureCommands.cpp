/*
 * Carries out the window's picture commands: opening a JPEG from a file or a stream, shrinking it
 * to a percentage, writing or saving the result, and encoding it into a new send folder for mail.
 * Failures come back as Result values, taken from the JpegImage's Problem or converted from
 * platform results. Open, Shrink and WriteResult tell an optional StepObserver about each step as
 * it finishes, in the order Load, Decode, Stretch, Encode, Write, so the gaps between calls time
 * the stages.
 */
#include "PictureCommands.h"

#include "imaging/Geometry.h"
#include "imaging/HalftoneStretch.h"
#include "mail/SendFolder.h"
#include "platform/FileIdentity.h"

using imaging::Bitmap;

namespace picture {

namespace {

// A null observer means no one is timing, so the step is not reported.
void Tell(StepObserver* observer, Step step) {
    if (observer != nullptr)
        observer->StepDone(step);
}

// Loads and decodes the bytes of stream into opened, which has its image and file size.
void LoadAndDecode(platform::Stream& stream, OpenedPicture& opened, StepObserver* observer) {
    opened.image->LoadFromStream(stream);
    Tell(observer, Step::Load);
    // A read failure stops before decoding, so the observer hears Load but not Decode. Any other
    // load problem still goes through Bitmap(), and the result is whatever Problem reports
    // afterwards.
    if (opened.image->Problem().reason == Reason::CannotRead) {
        opened.result = opened.image->Problem();
        return;
    }
    (void)opened.image->Bitmap();
    Tell(observer, Step::Decode);
    opened.result = opened.image->Problem();
}

}  // namespace

// The image is created before the file is opened, so opened.image is set even on failure. When the
// file cannot be opened, fileSize keeps its default and no step is reported.
OpenedPicture OpenFile(const std::string& path, StepObserver* observer) {
    OpenedPicture opened;
    opened.image = CreateJpegImage();
    auto file = platform::FileReadStream::Open(path);
    if (!file.stream) {
        opened.result = FromPlatform(file.result);
        return opened;
    }
    opened.fileSize = file.stream->Size();
    LoadAndDecode(*file.stream, opened, observer);
    return opened;
}

OpenedPicture OpenStream(platform::Stream& stream, StepObserver* observer) {
    OpenedPicture opened;
    opened.image = CreateJpegImage();
    opened.fileSize = stream.Size();
    LoadAndDecode(stream, opened, observer);
    return opened;
}

ShrunkPicture Shrink(JpegImage& source, int percent, StepObserver* observer) {
    ShrunkPicture shrunk;
    const Bitmap* bitmap = source.Bitmap();
    if (bitmap == nullptr) {
        shrunk.result = source.Problem();
        return shrunk;
    }
    const int width = imaging::ShrunkSide(bitmap->Width(), percent);
    const int height = imaging::ShrunkSide(bitmap->Height(), percent);
    // ShrunkSide can give zero for a small side at a low percent. Such a request is refused before
    // any memory is asked for.
    if (width <= 0 || height <= 0) {
        shrunk.result = {Reason::TooSmall};
        return shrunk;
    }
    // Over the memory budget or refused by the system: either way the memory for the shrunk
    // picture cannot be had.
    auto target = Bitmap::Create(width, height, imaging::PixelFormat::Bgrx32).bitmap;
    if (!target) {
        shrunk.result = {Reason::OutOfMemory};
        return shrunk;
    }
    (void)imaging::StretchHalftone(*bitmap, {0, 0, bitmap->Width(), bitmap->Height()}, *target,
                                   {0, 0, width, height});
    target->SetProfile(bitmap->Profile());
    shrunk.image = CreateJpegImage();
    shrunk.image->AssignBitmap(std::move(target));
    Tell(observer, Step::Stretch);
    // Encode is told after EncodedSize, so the observer's gap for that step covers this call.
    shrunk.encodedSize = shrunk.image->EncodedSize();
    Tell(observer, Step::Encode);
    return shrunk;
}

// The Write step is reported whether or not the write succeeded.
Result WriteResult(JpegImage& result, const std::string& path, StepObserver* observer) {
    const Result written = result.WriteFile(path);
    Tell(observer, Step::Write);
    return written;
}

// The string comparison catches an identical path at once; IsSameFile is then asked about other
// paths. In either case nothing is written.
Result SaveResult(JpegImage& result, const std::string& chosen, const std::string& opened) {
    if (chosen == opened || platform::IsSameFile(chosen, opened))
        return {Reason::SameFile};
    return WriteResult(result, chosen);
}

MailAttachment PrepareMailAttachment(JpegImage& result, const std::string& name,
                                     const std::string& parent) {
    const mail::NewSendFolder made = mail::SendFolder::Create(parent);
    if (!made.folder)
        return {{}, FromPlatform(made.result)};
    platform::MemoryStream encoded;
    result.SaveToStream(encoded);
    // An empty encoding counts as a failed encode.
    if (encoded.Size() == 0)
        return {{}, {Reason::CannotEncode}};
    const platform::Result written =
        made.folder->WriteNewFile(name, encoded.Memory(), encoded.Size());
    if (!written.Ok())
        return {{}, FromPlatform(written)};
    // On success the Result is default-constructed, and the path comes from the folder.
    return {made.folder->File(name), {}};
}

}  // namespace picture
