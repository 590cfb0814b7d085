/*
 * Covers the platform streams: MemoryStream grows in memory as it is written, FileReadStream opens
 * only plain files for reading, and FileWriteStream leaves its target untouched until Commit, then
 * swaps in exactly what was written. Every Read and Write gives a Transfer, a byte count with a
 * Result, and every open gives a stream or a Result; a Result pairs a Reason with the errno behind
 * it. Each file test works in a fresh fixtures::TempDir, so names never clash between tests.
 */
#include "platform/Stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "support/JpegFixtures.h"
#include "support/Unprivileged.h"

using fixtures::Bytes;
using platform::FileReadStream;
using platform::FileWriteStream;
using platform::MemoryStream;
using platform::Reason;
using platform::Result;

TEST(MemoryStream, GrowsOnWriteAndReadsBack) {
    MemoryStream s;
    EXPECT_EQ(s.Size(), 0u);
    // The values 0 to 9999 wrap at 256 when cast, so neighbouring bytes differ and the memcmp
    // below catches a read from the wrong offset.
    Bytes block(10000);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(s.Write(block.data(), block.size()).count, block.size());
    EXPECT_EQ(s.Size(), 10000u);
    EXPECT_EQ(s.Position(), 10000u);
    ASSERT_TRUE(s.SetPosition(5000));
    uint8_t out[8];
    EXPECT_EQ(s.Read(out, sizeof out).count, sizeof out);
    EXPECT_EQ(0, std::memcmp(out, block.data() + 5000, sizeof out));
    // From 9998 only 10000 - 9998 = 2 of the 8 requested bytes remain.
    ASSERT_TRUE(s.SetPosition(9998));
    const platform::Transfer atEnd = s.Read(out, sizeof out);
    EXPECT_EQ(atEnd.count, 2u) << "a read stops at the end";
    EXPECT_TRUE(atEnd.result.Ok()) << "the end is no failure";
    // A position one past the 10000-byte size is refused.
    EXPECT_FALSE(s.SetPosition(10001));
}

TEST(MemoryStream, SetSizeAllocatesZeroedBytesAndKeepsPosition) {
    MemoryStream s;
    // Growing with SetSize fills the new bytes with zeros and leaves the position at 0, unlike
    // Write.
    ASSERT_TRUE(s.SetSize(300));
    EXPECT_EQ(s.Size(), 300u);
    EXPECT_EQ(s.Position(), 0u);
    ASSERT_NE(s.Memory(), nullptr);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(s.Memory()[i], 0);
    // A refused size of 2^62 leaves the stream as it was: the size stays 300.
    EXPECT_FALSE(s.SetSize(uint64_t{1} << 62)) << "an impossible size is refused";
    EXPECT_EQ(s.Size(), 300u);
}

TEST(FileReadStream, ReadsFromPositionAndRefusesNonFiles) {
    fixtures::TempDir dir;
    ASSERT_TRUE(fixtures::WriteFile(dir.File("a"), {1, 2, 3, 4, 5}));
    auto opened = FileReadStream::Open(dir.File("a"));
    ASSERT_TRUE(opened.stream);
    EXPECT_TRUE(opened.result.Ok());
    auto& s = opened.stream;
    EXPECT_EQ(s->Size(), 5u);
    // Reading 4 bytes from position 3 of 5 yields only the last 2. The short read is still Ok.
    ASSERT_TRUE(s->SetPosition(3));
    uint8_t out[4] = {};
    const platform::Transfer read = s->Read(out, 4);
    EXPECT_EQ(read.count, 2u);
    EXPECT_TRUE(read.result.Ok());
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 5);

    const auto missing = FileReadStream::Open(dir.File("missing"));
    EXPECT_FALSE(missing.stream);
    EXPECT_EQ(missing.result, (Result{Reason::CannotOpen, ENOENT}));
    const auto folder = FileReadStream::Open(dir.Path());
    EXPECT_FALSE(folder.stream);
    EXPECT_EQ(folder.result, (Result{Reason::CannotOpen, EISDIR}));
    ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
    // A plain open of a FIFO for reading waits for a writer, so Open must refuse the pipe without
    // waiting, or this test would hang.
    EXPECT_FALSE(FileReadStream::Open(dir.File("pipe")).stream) << "a pipe must not block the open";
}

TEST(FileStreams, EachRefusesTheOtherDirectionWithItsReason) {
    fixtures::TempDir dir;
    ASSERT_TRUE(fixtures::WriteFile(dir.File("a"), {1, 2, 3}));
    auto reader = FileReadStream::Open(dir.File("a")).stream;
    ASSERT_TRUE(reader);
    // Writing to a reader fails with EBADF and leaves the file's three bytes as they were.
    const platform::Transfer written = reader->Write("x", 1);
    EXPECT_EQ(written.count, 0u);
    EXPECT_EQ(written.result, (Result{Reason::CannotWrite, EBADF}));
    EXPECT_EQ(fixtures::ReadFile(dir.File("a")), (Bytes{1, 2, 3}));

    auto writer = FileWriteStream::Create(dir.File("b")).stream;
    ASSERT_TRUE(writer);
    uint8_t out[2];
    const platform::Transfer read = writer->Read(out, sizeof out);
    EXPECT_EQ(read.count, 0u);
    EXPECT_EQ(read.result, (Result{Reason::CannotRead, EBADF}));
}

TEST(FileWriteStream, ReplacesTargetOnlyOnCommit) {
    fixtures::TempDir dir;
    const std::string target = dir.File("out.jpg");
    ASSERT_TRUE(fixtures::WriteFile(target, Bytes(100, 7)));
    {
        // The stream is destroyed at the closing brace without Commit, so the 100 bytes of 7 must
        // survive.
        auto s = FileWriteStream::Create(target).stream;
        ASSERT_TRUE(s);
        EXPECT_EQ(s->Write("abc", 3).count, 3u);
        EXPECT_EQ(fixtures::ReadFile(target).size(), 100u) << "not replaced before commit";
    }
    EXPECT_EQ(fixtures::ReadFile(target), Bytes(100, 7)) << "dropped without commit";
    {
        auto s = FileWriteStream::Create(target).stream;
        ASSERT_TRUE(s);
        EXPECT_EQ(s->Write("abc", 3).count, 3u);
        EXPECT_TRUE(s->Commit().Ok());
    }
    // Three new bytes replace 100 old ones, and no tail of the old file remains.
    EXPECT_EQ(fixtures::ReadFile(target), (Bytes{'a', 'b', 'c'})) << "exactly the new length";
    // No temporary file is left behind.
    int entries = 0;
    // Only out.jpg may remain in the folder after a commit.
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

// A replaced file keeps its permission bits, whatever the umask would give a new file; a new
// file gets the umask's; through a link, the file linked to keeps its own.
TEST(FileWriteStream, AReplacedFileKeepsItsPermissions) {
    // With umask 022 a new file gets 0666 & ~022 = 0644, so rows that expect other modes show that
    // the old mode was kept. The mask is restored after the rows.
    const mode_t savedMask = umask(022);
    struct Row {
        const char* what;
        const char* name;        // the name written
        unsigned existing;       // mode of the file there before, 0 for none
        const char* linkTarget;  // the name is a link to this file, or null
        unsigned expected;
    };
    const Row rows[] = {
        {"group may read", "shared.jpg", 0640, nullptr, 0640},
        {"others may read", "public.jpg", 0604, nullptr, 0604},
        {"owner only", "private.jpg", 0600, nullptr, 0600},
        {"group may write", "team.jpg", 0664, nullptr, 0664},
        {"a new file", "new.jpg", 0, nullptr, 0644},
        {"through a link", "link.jpg", 0640, "real.jpg", 0640},
    };
    fixtures::TempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // For the link row the file checked is real.jpg. It is the file created and chmodded here,
        // and the stat below follows the link to it.
        const std::string file = dir.File(row.linkTarget != nullptr ? row.linkTarget : row.name);
        if (row.existing != 0) {
            ASSERT_TRUE(fixtures::WriteFile(file, Bytes(10, 1)));
            ASSERT_EQ(chmod(file.c_str(), row.existing), 0);
        }
        if (row.linkTarget != nullptr) {
            ASSERT_EQ(symlink(row.linkTarget, dir.File(row.name).c_str()), 0);
        }
        auto s = FileWriteStream::Create(dir.File(row.name)).stream;
        ASSERT_TRUE(s);
        EXPECT_EQ(s->Write("xy", 2).count, 2u);
        EXPECT_TRUE(s->Commit().Ok());
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, row.expected);
        EXPECT_EQ(fixtures::ReadFile(file), (Bytes{'x', 'y'}));
    }
    umask(savedMask);
}

TEST(FileWriteStream, RefusesFoldersAndDevices) {
    fixtures::TempDir dir;
    const auto folder = FileWriteStream::Create(dir.Path());
    EXPECT_FALSE(folder.stream);
    EXPECT_EQ(folder.result, (Result{Reason::CannotWrite, EISDIR}));
    // /dev/null is a device, which Create refuses instead of replacing.
    EXPECT_FALSE(FileWriteStream::Create("/dev/null").stream) << "a device is never replaced";
    // A missing parent folder gives ENOENT.
    const auto gone = FileWriteStream::Create(dir.File("gone/x.jpg"));
    EXPECT_FALSE(gone.stream);
    EXPECT_EQ(gone.result, (Result{Reason::CannotWrite, ENOENT}));
}

TEST(FileWriteStream, WritesThroughASymbolicLink) {
    fixtures::TempDir dir;
    ASSERT_TRUE(fixtures::WriteFile(dir.File("real.jpg"), Bytes(10, 1)));
    ASSERT_EQ(symlink("real.jpg", dir.File("link.jpg").c_str()), 0);
    auto s = FileWriteStream::Create(dir.File("link.jpg")).stream;
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Write("xy", 2).count, 2u);
    EXPECT_TRUE(s->Commit().Ok());
    struct stat st {};
    // lstat, not stat, confirms that link.jpg is still a link and was not replaced by a plain
    // file.
    ASSERT_EQ(lstat(dir.File("link.jpg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(fixtures::ReadFile(dir.File("real.jpg")), (Bytes{'x', 'y'}));
}

TEST(FileWriteStream, KeepsTheOldFileWhenTheDeviceIsFull) {
    fixtures::TempDir dir;
    const std::string target = dir.File("old.jpg");
    ASSERT_TRUE(fixtures::WriteFile(target, Bytes(50, 9)));
    {
        // The limit in force for this block makes the 5000-byte write fall short, standing for a
        // full device.
        const fixtures::FileSizeLimit deviceFull(1000);
        auto s = FileWriteStream::Create(target).stream;
        ASSERT_TRUE(s);
        const Bytes big(5000, 3);
        const platform::Transfer written = s->Write(big.data(), big.size());
        EXPECT_LT(written.count, big.size());
        EXPECT_EQ(written.result.reason, Reason::CannotWrite) << "the short write says why";
        EXPECT_NE(written.result.error, 0);
        // After a failed write, Commit fails too, and the old 50 bytes stay in place.
        EXPECT_FALSE(s->Commit().Ok());
    }
    EXPECT_EQ(fixtures::ReadFile(target), Bytes(50, 9));
}

TEST(FileWriteStream, FailsInAFolderWithoutWritePermission) {
    fixtures::TempDir dir;
    const std::string folder = dir.File("locked");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(fixtures::WriteFile(folder + "/old.jpg", Bytes(20, 4)));
    ASSERT_EQ(chmod((folder + "/old.jpg").c_str(), 0666), 0);
    // old.jpg itself is writable (0666), but the folder (0555) allows no new entries, so Create
    // must fail with EACCES instead of writing in place. Root ignores these bits, so the check
    // runs unprivileged, and 0 means the expected failure.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    const int result = fixtures::RunUnprivileged([&] {
        const auto s = FileWriteStream::Create(folder + "/old.jpg");
        return !s.stream && s.result == Result{Reason::CannotWrite, EACCES} ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
    // This restores the folder's write bit before the old file is read back.
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(fixtures::ReadFile(folder + "/old.jpg"), Bytes(20, 4));
}
