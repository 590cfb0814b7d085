// The picture commands' pure rules and their work without a window: the size report, and what
// Open, Shrink and Save return. (The new sides and the fit in a pane are imaging's geometry,
// tested in imaging/geometry_test.)
#include "PictureCommands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Messages.h"
#include "mail/SimpleMapi.h"
#include "support/JpegFixtures.h"

using fixtures::Bytes;
using picture::Reason;
using picture::Result;

namespace {

// Saves the image into a memory stream and copies out every byte it wrote, so the tests can
// compare a reported encoded size or a written file with exactly what the image encodes to.
Bytes EncodingOf(JpegImage& image) {
    platform::MemoryStream out;
    image.SaveToStream(out);
    return Bytes(out.Memory(), out.Memory() + out.Size());
}

}  // namespace

// ---- pure rules ----

TEST(SizeReport, WholeKilobytesAndHundredthsAreCutOff) {
    struct Row {
        uint32_t bytes;
        const char* shown;
    };
    // Hundredths are cut off, not rounded: 1075 bytes is 1075 / 1024 = 1.0498 Kb, shown as 1.04;
    // 1023 bytes gives 0.999, shown as 0.99; 0xFFFFFFFF bytes gives 4194303.999, shown as
    // 4194303.99.
    for (const Row& row :
         {Row{0, "0.00"}, Row{512, "0.50"}, Row{1023, "0.99"}, Row{1024, "1.00"},
          Row{1024 + 51, "1.04"}, Row{150 * 1024, "150.00"}, Row{0xFFFFFFFFu, "4194303.99"}}) {
        // The sides 7 and 9 stay fixed so that each row checks only how the byte count turns into
        // kilobytes.
        EXPECT_EQ(FormatSizeReport(7, 9, row.bytes),
                  std::string("Size: 7x9 , ") + row.shown + " Kb")
            << row.bytes << " bytes";
    }
    // 45310 / 1024 = 44.248, cut off to 44.24.
    EXPECT_EQ(FormatSizeReport(640, 480, 45310), "Size: 640x480 , 44.24 Kb");
}

// ---- Open ----

TEST(PictureOpen, ReportsTheFileSizeAndDecodesAtOnce) {
    fixtures::TempDir dir;
    const Bytes jpeg = fixtures::Encode(fixtures::PhotoLike(120, 80));
    ASSERT_TRUE(fixtures::WriteFile(dir.File("a.jpg"), jpeg));
    const picture::OpenedPicture opened = picture::OpenFile(dir.File("a.jpg"));
    EXPECT_TRUE(opened.result.Ok());
    // The reported size is the file's length on disk, not anything taken from the decoded picture.
    EXPECT_EQ(opened.fileSize, jpeg.size());
    EXPECT_TRUE(opened.image->HasBitmap());
    EXPECT_EQ(opened.image->Width(), 120);
    EXPECT_EQ(opened.image->Height(), 80);
}

TEST(PictureOpen, EachFailureHasItsOwnReason) {
    fixtures::TempDir dir;
    const Bytes photo = fixtures::Encode(fixtures::PhotoLike(64, 48));
    // 2000 bytes of the letter a, which cannot be read as a JPEG.
    ASSERT_TRUE(fixtures::WriteFile(dir.File("notes.jpg"), Bytes(2000, 'a')));
    // The photo's bytes with a claimed size of 65500 x 65500 written in; its length still equals
    // photo.size(), as the row for huge.jpg expects.
    ASSERT_TRUE(
        fixtures::WriteFile(dir.File("huge.jpg"), fixtures::WithClaimedSize(photo, 65500, 65500)));
    ASSERT_TRUE(fixtures::WriteFile(dir.File("photo.jpg"), photo));
    struct Row {
        std::string file;
        Result result;
        uint64_t fileSize;
    };
    // The empty name makes dir.File("") the temporary folder itself, so opening it fails with
    // EISDIR. A missing file reports a size of 0, while a file that opens but cannot be shown
    // reports its real length.
    for (const Row& row :
         {Row{"missing.jpg", {Reason::CannotOpen, ENOENT}, 0},
          Row{"", {Reason::CannotOpen, EISDIR}, 0}, Row{"notes.jpg", {Reason::NotJpeg}, 2000},
          Row{"huge.jpg", {Reason::PictureTooLarge}, photo.size()}}) {
        const picture::OpenedPicture opened = picture::OpenFile(dir.File(row.file));
        EXPECT_EQ(opened.result, row.result) << row.file;
        EXPECT_EQ(opened.fileSize, row.fileSize) << row.file;
        // Open still hands back a picture object on every failure, just one without a bitmap, so
        // callers can dereference opened.image without checking it first.
        ASSERT_TRUE(opened.image) << "a picture even when it cannot be shown: " << row.file;
        EXPECT_FALSE(opened.image->HasBitmap()) << row.file;
    }
}

TEST(PictureOpen, AFileTooLargeToReadIsNotAPictureTooLarge) {
    fixtures::TempDir dir;
    ASSERT_TRUE(
        fixtures::WriteFile(dir.File("photo.jpg"), fixtures::Encode(fixtures::PhotoLike(64, 48))));
    // A budget of 1000 bytes, in place while limit exists, so the whole file cannot be read into
    // memory; Open must report that as FileTooLarge, not as PictureTooLarge.
    const fixtures::MemoryLimit limit(1000);
    const picture::OpenedPicture opened = picture::OpenFile(dir.File("photo.jpg"));
    EXPECT_EQ(opened.result, Result{Reason::FileTooLarge});
    EXPECT_EQ(opened.image->Width(), 0);
    EXPECT_NE(messages::AfterOpen("photo.jpg", opened).find("the file does not fit"),
              std::string::npos);
}

// A read that breaks off, as on a failing disk or a vanished network share, is told with the
// system's cause, not as a damaged picture.
TEST(PictureOpen, AReadThatBreaksOffIsToldWithItsCause) {
    // A stream that fails partway through every read, so Open meets a real read error and not a
    // damaged picture.
    class BreakingStream final : public platform::Stream {
    public:
        explicit BreakingStream(Bytes bytes) : bytes_(std::move(bytes)) {}
        uint64_t Size() const override { return bytes_.size(); }
        uint64_t Position() const override { return position_; }
        // Takes any position but reports success only when it is within the bytes, so seeking past
        // the end is seen as a failure.
        bool SetPosition(uint64_t position) override {
            position_ = position;
            return position <= bytes_.size();
        }
        platform::Transfer Read(void* buffer, size_t count) override {
            // Copies half of what was asked, bounded by what is left. For example, a request for
            // 4096 bytes with 10000 left gives 2048 bytes, and every call also carries CannotRead
            // with EIO.
            const size_t half = std::min<size_t>(count, bytes_.size() - position_) / 2;
            std::memcpy(buffer, bytes_.data() + position_, half);
            position_ += half;
            return {half, platform::SystemFailure(platform::Reason::CannotRead, EIO)};
        }
        // Writing is never expected here, and it always fails with EBADF.
        platform::Transfer Write(const void*, size_t) override {
            return {0, platform::SystemFailure(platform::Reason::CannotWrite, EBADF)};
        }

    private:
        Bytes bytes_;
        uint64_t position_ = 0;
    };
    BreakingStream file(fixtures::Encode(fixtures::PhotoLike(320, 240)));
    const picture::OpenedPicture opened = picture::OpenStream(file);
    // The EIO from the stream reaches both the result and the picture's own Problem(), and the
    // message turns that code into the system's text.
    EXPECT_EQ(opened.result, (Result{Reason::CannotRead, EIO}));
    EXPECT_EQ(opened.image->Problem(), (Result{Reason::CannotRead, EIO}));
    EXPECT_EQ(messages::AfterOpen("photo.jpg", opened),
              "Vantoro could not read all of \u201Cphoto.jpg\u201D: Input/output error.");
}

// ---- Shrink ----

TEST(PictureShrink, ReportsTheExactEncodingThatIsWritten) {
    platform::MemoryStream file;
    const Bytes jpeg = fixtures::Encode(fixtures::PhotoLike(1024, 768));
    (void)file.Write(jpeg.data(), jpeg.size());
    (void)file.SetPosition(0);
    picture::OpenedPicture opened = picture::OpenStream(file);
    ASSERT_TRUE(opened.result.Ok());
    // 30% of 1024 x 768 gives 307.2 x 230.4; the sides are cut down to 307 x 230, as the next
    // lines expect.
    picture::ShrunkPicture shrunk = picture::Shrink(*opened.image, 30);
    ASSERT_TRUE(shrunk.result.Ok());
    EXPECT_EQ(shrunk.image->Width(), 307);
    EXPECT_EQ(shrunk.image->Height(), 230);
    // encodedSize must match the bytes a fresh save of the shrunk image gives, and the next lines
    // check it also matches the written file.
    EXPECT_EQ(shrunk.encodedSize, EncodingOf(*shrunk.image).size());

    fixtures::TempDir dir;
    EXPECT_TRUE(picture::WriteResult(*shrunk.image, dir.File("out.jpg")).Ok());
    EXPECT_EQ(fixtures::ReadFile(dir.File("out.jpg")).size(), shrunk.encodedSize);
}

TEST(PictureShrink, RefusesWhatCannotBeShrunk) {
    // Writes the bytes into a memory stream and rewinds it to 0 before OpenStream, which reads
    // from the current position.
    const auto open = [](const Bytes& bytes) {
        platform::MemoryStream file;
        (void)file.Write(bytes.data(), bytes.size());
        (void)file.SetPosition(0);
        return picture::OpenStream(file);
    };
    // A strip only 9 pixels high: at 10% that is 0.9, less than one pixel.
    picture::OpenedPicture small = open(fixtures::Encode(fixtures::PhotoLike(64, 9)));
    ASSERT_TRUE(small.result.Ok());
    struct Row {
        int percent;
        Result result;
        const char* told;
    };
    // Each row expects no shrunk image at all, and a message naming the percent that was asked
    // for.
    for (const Row& row :
         {Row{0, {Reason::TooSmall}, "The picture is too small to shrink to 0%."},
          Row{10, {Reason::TooSmall}, "The picture is too small to shrink to 10%."}}) {
        const picture::ShrunkPicture shrunk = picture::Shrink(*small.image, row.percent);
        EXPECT_EQ(shrunk.result, row.result) << row.percent;
        EXPECT_FALSE(shrunk.image) << row.percent;
        EXPECT_EQ(messages::AfterShrink(shrunk.result, row.percent), row.told);
    }
    // A source that failed to decode makes Shrink return the source's own NotJpeg reason, not a
    // new one.
    picture::OpenedPicture junk = open(Bytes(2000, 'a'));
    EXPECT_EQ(picture::Shrink(*junk.image, 30).result, Result{Reason::NotJpeg})
        << "a source without a bitmap passes on its own reason";

    // The shrunk bitmap takes 4 bytes a pixel where the decoded one takes 3, so at 100% it can
    // exceed the memory one picture may take although the source did not.
    picture::OpenedPicture photo = open(fixtures::Encode(fixtures::PhotoLike(64, 48)));
    ASSERT_TRUE(photo.result.Ok());
    // 64 * 48 * 3 + 100 = 9316 bytes fits the decoded source, but the shrunk bitmap at 100% needs
    // 64 * 48 * 4 = 12288 bytes.
    const fixtures::MemoryLimit limit(64 * 48 * 3 + 100);
    const picture::ShrunkPicture overBudget = picture::Shrink(*photo.image, 100);
    EXPECT_EQ(overBudget.result, Result{Reason::OutOfMemory});
    EXPECT_FALSE(overBudget.image);
    EXPECT_EQ(messages::AfterShrink(overBudget.result, 100),
              "There is not enough memory to shrink the picture.");
}

// ---- Save ----

// Every name the user may choose for the opened file photo.jpg, with whether Save refuses it as
// that file (and then touches nothing) or writes the result there.
TEST(PictureSave, RefusesTheOpenedFileUnderAnyNameAndWritesAnyOther) {
    fixtures::TempDir dir;
    const std::string opened = dir.File("photo.jpg");
    const Bytes original = fixtures::Encode(fixtures::PhotoLike(64, 48));
    ASSERT_TRUE(fixtures::WriteFile(opened, original));
    // A symbolic link and a hard link both lead to photo.jpg, and sub exists only so that
    // sub/../photo.jpg is a real path.
    ASSERT_EQ(symlink(opened.c_str(), dir.File("link.jpg").c_str()), 0);
    ASSERT_EQ(link(opened.c_str(), dir.File("hard.jpg").c_str()), 0);
    ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0700), 0);
    picture::OpenedPicture source = picture::OpenFile(opened);
    picture::ShrunkPicture shrunk = picture::Shrink(*source.image, 50);
    ASSERT_TRUE(shrunk.result.Ok());
    // The bytes expected in every file that Save is allowed to write.
    const Bytes encoding = EncodingOf(*shrunk.image);

    struct Row {
        const char* what;
        std::string chosen;
        bool refused;
    };
    // Photo.jpg differs from photo.jpg only in letter case and is expected to be written as a
    // separate file, which holds on a case-sensitive file system.
    const Row rows[] = {
        {"the same name", opened, true},
        {"a ./ spelling", dir.Path() + "/./photo.jpg", true},
        {"a ../ spelling", dir.File("sub/../photo.jpg"), true},
        {"a symbolic link", dir.File("link.jpg"), true},
        {"a hard link", dir.File("hard.jpg"), true},
        {"another case", dir.File("Photo.jpg"), false},
        {"another name", dir.File("small.jpg"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The third argument is the opened file; Save compares the chosen name with it, and the
        // rows show that a match through ./, ../ or either kind of link counts as the same file.
        const Result saved = picture::SaveResult(*shrunk.image, row.chosen, opened);
        if (row.refused) {
            EXPECT_EQ(saved, Result{Reason::SameFile});
        } else {
            EXPECT_TRUE(saved.Ok());
            EXPECT_EQ(fixtures::ReadFile(row.chosen), encoding);
        }
        // Checked after every row, refused or not, so no row may change the opened file's bytes.
        EXPECT_EQ(fixtures::ReadFile(opened), original);
    }
    EXPECT_EQ(messages::AfterSave(opened, {Reason::SameFile}),
              "Save better with different name (old file has better quality).");

    // Naming the folder itself is a write failure with EISDIR, not a SameFile refusal.
    const Result intoFolder = picture::SaveResult(*shrunk.image, dir.Path(), opened);
    EXPECT_EQ(intoFolder, (Result{Reason::CannotWrite, EISDIR}));
    EXPECT_NE(messages::AfterSave(dir.Path(), intoFolder).find("was not saved"), std::string::npos);
}

TEST(PictureSave, AReplacedFileKeepsItsPermissions) {
    fixtures::TempDir dir;
    const Bytes photo = fixtures::Encode(fixtures::PhotoLike(64, 48));
    ASSERT_TRUE(fixtures::WriteFile(dir.File("photo.jpg"), photo));
    // A file that already exists, with 100 bytes of value 5 and mode 0640, which Save will
    // replace.
    ASSERT_TRUE(fixtures::WriteFile(dir.File("shared.jpg"), Bytes(100, 5)));
    ASSERT_EQ(chmod(dir.File("shared.jpg").c_str(), 0640), 0);
    picture::OpenedPicture source = picture::OpenFile(dir.File("photo.jpg"));
    picture::ShrunkPicture shrunk = picture::Shrink(*source.image, 50);
    ASSERT_TRUE(shrunk.result.Ok());
    ASSERT_TRUE(
        picture::SaveResult(*shrunk.image, dir.File("shared.jpg"), dir.File("photo.jpg")).Ok());
    struct stat st {};
    ASSERT_EQ(stat(dir.File("shared.jpg").c_str(), &st), 0);
    // Only the permission bits are compared, with the file type masked off, and they must still be
    // 0640 after the replace.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(fixtures::ReadFile(dir.File("shared.jpg")), EncodingOf(*shrunk.image));
}

// ---- what a screen reader hears of the panes ----

TEST(PaneDescription, SaysWhatEachPaneShows) {
    fixtures::TempDir dir;
    ASSERT_TRUE(
        fixtures::WriteFile(dir.File("a.jpg"), fixtures::Encode(fixtures::PhotoLike(120, 80))));
    ASSERT_TRUE(fixtures::WriteFile(dir.File("notes.jpg"), Bytes(2000, 'a')));
    const picture::OpenedPicture photo = picture::OpenFile(dir.File("a.jpg"));
    const picture::OpenedPicture notes = picture::OpenFile(dir.File("notes.jpg"));
    ASSERT_TRUE(photo.result.Ok());
    const picture::ShrunkPicture shrunk = picture::Shrink(*photo.image, 50);
    ASSERT_TRUE(shrunk.result.Ok());

    // With no picture the source pane ignores the empty name, and a picture without a bitmap is
    // described as one that cannot be shown.
    EXPECT_EQ(messages::DescribeSourcePane(nullptr, {}), "No picture opened");
    EXPECT_EQ(messages::DescribeSourcePane(photo.image.get(), "a.jpg"), "a.jpg, 120 x 80 pixels");
    EXPECT_EQ(messages::DescribeSourcePane(notes.image.get(), "notes.jpg"),
              "notes.jpg cannot be shown");
    EXPECT_EQ(messages::DescribeResultPane(nullptr, "a.jpg"), "No shrunk picture");
    // 50% of 120 x 80 gives 60 x 40; the result pane names the source file it came from.
    EXPECT_EQ(messages::DescribeResultPane(shrunk.image.get(), "a.jpg"),
              "60 x 40 pixels, shrunk from a.jpg");
}

// ---- the mail attachment ----

// The attachment under the opened file's name (any characters but "/"), holding the exact
// encoding; the folder it is made in is mail::SendFolder's (mail_test).
TEST(MailAttachment, IsTheEncodingUnderTheOpenedFilesName) {
    fixtures::TempDir dir;
    const Bytes jpeg = fixtures::Encode(fixtures::PhotoLike(200, 100));
    ASSERT_TRUE(fixtures::WriteFile(dir.File("a.jpg"), jpeg));
    picture::OpenedPicture opened = picture::OpenFile(dir.File("a.jpg"));
    ASSERT_TRUE(opened.result.Ok());
    picture::ShrunkPicture small = picture::Shrink(*opened.image, 30);
    picture::ShrunkPicture large = picture::Shrink(*opened.image, 100);
    ASSERT_TRUE(small.result.Ok() && large.result.Ok());

    // The name keeps its colon and backslash; only "/" would split it. dir.File("") is the folder
    // the attachment is made in.
    const picture::MailAttachment first =
        picture::PrepareMailAttachment(*small.image, "Trip: day 1\\2.jpg", dir.File(""));
    const picture::MailAttachment second =
        picture::PrepareMailAttachment(*large.image, "Trip: day 1\\2.jpg", dir.File(""));
    ASSERT_TRUE(first.result.Ok());
    ASSERT_TRUE(second.result.Ok());
    // Both calls use the same name and folder, yet the next lines expect each path to hold its own
    // encoding, so the second file must not replace the first.
    for (const std::string& path : {first.path, second.path})
        EXPECT_EQ(path.substr(path.rfind('/') + 1), "Trip: day 1\\2.jpg");
    EXPECT_EQ(fixtures::ReadFile(first.path).size(), small.encodedSize);
    EXPECT_EQ(fixtures::ReadFile(second.path).size(), large.encodedSize);

    // The folder given is a regular file, so the attachment cannot be made: the result is
    // CannotWrite and the path is left empty.
    const picture::MailAttachment nowhere =
        picture::PrepareMailAttachment(*small.image, "a.jpg", dir.File("a.jpg"));
    EXPECT_EQ(nowhere.result.reason, Reason::CannotWrite);
    EXPECT_TRUE(nowhere.path.empty());
    EXPECT_NE(messages::AfterMailPreparation(nowhere.result).find("could not be prepared for mail"),
              std::string::npos);
}

TEST(MailAttachment, EveryFailedSendNamesTheFileToAttachByHand) {
    using mail::HandOffFailure;
    struct Row {
        uint32_t code;
        HandOffFailure failure;
        int value;
        const char* text;
    };
    // Each failure maps to one of four result codes, and its message names the client or program,
    // the sandbox and the stored value. That value is read as a system error code or, for
    // ExitCode, as the exit status.
    const Row rows[] = {
        {mail::MAPI_E_USER_ABORT, HandOffFailure::NoXdgEmail, 0,
         "No mail program is set up (xdg-email was not found; the package xdg-utils provides it)"},
        {mail::MAPI_E_NOT_SUPPORTED, HandOffFailure::ProgramMissing, 0,
         "No mail program is set up (the default mail program Mail (mailer) is not installed)"},
        {mail::MAPI_E_NOT_SUPPORTED, HandOffFailure::XdgEmailNoProgram, 0,
         "No mail program is set up (xdg-email found no mail program)"},
        {mail::MAPI_E_ATTACHMENT_NOT_FOUND, HandOffFailure::SandboxCannotRead, 0,
         "The mail program cannot read the picture (Mail runs in a Flatpak sandbox that may not "
         "read the picture's folder)"},
        {mail::MAPI_E_ATTACHMENT_NOT_FOUND, HandOffFailure::SandboxCopyFailed, ENOSPC,
         "The mail program cannot read the picture (Mail runs in a Flatpak sandbox, and the "
         "picture could not be copied where it can read it: No space left on device)"},
        {mail::MAPI_E_ATTACHMENT_NOT_FOUND, HandOffFailure::XdgEmailCannotRead, 0,
         "The mail program cannot read the picture (xdg-email could not read the picture)"},
        {mail::MAPI_E_FAILURE, HandOffFailure::CannotStart, ENOENT,
         "The mail program could not take the picture (Mail could not be started: No such file "
         "or directory)"},
        {mail::MAPI_E_FAILURE, HandOffFailure::CannotWait, ECHILD,
         "The mail program could not take the picture (Mail was started but could not be "
         "waited for: No child processes)"},
        {mail::MAPI_E_FAILURE, HandOffFailure::ExitCode, 4,
         "The mail program could not take the picture (Mail ended with exit code 4)"},
    };
    // All rows share the client Mail, the program mailer and a Flatpak sandbox, so only the
    // failure and its value change from row to row.
    for (const Row& row : rows) {
        mail::SendOutcome outcome;
        outcome.client = "Mail";
        outcome.program = "mailer";
        outcome.sandbox = mail::Sandbox::Flatpak;
        outcome.failure = row.failure;
        outcome.code = row.value;
        // Every message ends with the path of the prepared file, so the user can attach it by
        // hand.
        EXPECT_EQ(outcome.ResultCode(), row.code) << row.text;
        EXPECT_EQ(messages::AfterSend(outcome, "/tmp/x/a.jpg"),
                  std::string(row.text) + ". The picture is ready to attach by hand: /tmp/x/a.jpg");
    }
    // An outcome left at its defaults counts as success and gives an empty message.
    EXPECT_EQ(mail::SendOutcome{}.ResultCode(), mail::SUCCESS_SUCCESS);
    EXPECT_EQ(messages::AfterSend({}, "/tmp/x/a.jpg"), "");
}
