// Open, Shrink and Save driven through the window layer, with scripted dialogs.
#include <sys/stat.h>
#include <unistd.h>
#include <QTest>

#include <filesystem>

#include "mail/MailService.h"
#include "mfm_eng.h"
#include "platform/MemoryBudget.h"
#include "support/JpegFixtures.h"
#include "support/Unprivileged.h"
#include "support/WindowFixture.h"
#include "ui/Label.h"
#include "ui/PaintBox.h"

using fixtures::Bytes;

namespace {

// The exact words Save shows when the chosen name leads to the opened file; the tests compare
// whole message lists against it, so any change to the wording must be made here too.
constexpr const char* kRefusal = "Save better with different name (old file has better quality).";

// Gives a label's caption as a std::string, so it compares directly with the result of
// FormatSizeReport.
std::string Caption(ui::Label* label) {
    return label->Caption();
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // Counting starts when the filter is installed, so paints that arrived before the counter was
    // built are never seen; each test therefore builds it only after the window has settled.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    // Only counts: returning false lets every event, paints included, go on to the widget as
    // usual.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

}  // namespace

// Drives Open, Shrink, Save and Send through the form and the scripted dialogs from WindowFixture;
// ShrinkAt takes an index into the percentage list, where 0 is 10%, 2 is 30%, 4 is 50% and 9 is
// 100%.
class ImageCommandsTest : public fixtures::WindowFixture {
    Q_OBJECT

private:
    // Created in initTestCase and deleted in cleanupTestCase, so the picture files below are
    // written once and shared by every test.
    fixtures::TempDir* dir = nullptr;
    std::string photo;   // 1024 x 768
    std::string second;  // 999 x 333
    std::string gray;    // 64 x 48 grayscale
    // 2000 bytes of 'a': not a JPEG at all, yet its size report still shows 2000 bytes.
    std::string notJpeg;
    std::string tiny;  // 5 x 5

private slots:
    // Runs once before the first test, so no test may change these files; tests that need to alter
    // a file copy one into their own TempDir.
    void initTestCase() {
        dir = new fixtures::TempDir();
        photo = dir->File("photo.jpg");
        second = dir->File("second.jpg");
        gray = dir->File("gray.jpg");
        notJpeg = dir->File("notes.jpg");
        tiny = dir->File("tiny.jpg");
        QVERIFY(fixtures::WriteFile(photo, fixtures::Encode(fixtures::PhotoLike(1024, 768))));
        QVERIFY(fixtures::WriteFile(second, fixtures::Encode(fixtures::PhotoLike(999, 333, 2))));
        // A one-component picture of 64 x 48 samples, each i * 7 cut to a byte: for example, i =
        // 37 gives 259, which becomes 3.
        fixtures::Picture g;
        g.width = 64;
        g.height = 48;
        g.components = 1;
        for (int i = 0; i < 64 * 48; ++i)
            g.samples.push_back(static_cast<uint8_t>(i * 7));
        // Encoded as grayscale, so the source has one component, and
        // grayscaleShrinksToThreeComponents can show that the saved result has three.
        QVERIFY(fixtures::WriteFile(gray, fixtures::Encode(g, {.space = fixtures::Space::Gray})));
        QVERIFY(fixtures::WriteFile(notJpeg, Bytes(2000, 'a')));
        Bytes tinyJpeg = fixtures::Encode(fixtures::PhotoLike(5, 5));
        // Inserted at offset 2, right after the file's first two bytes, so the comment segment
        // comes first in the file.
        tinyJpeg.insert(tinyJpeg.begin() + 2, {0xFF, 0xFE, 0x01, 0xF6});  // a 500-byte comment
        // The 500 comment bytes go at offset 6, right after the four header bytes inserted above,
        // so the segment's body follows its header.
        tinyJpeg.insert(tinyJpeg.begin() + 6, 500, 'c');
        QVERIFY(fixtures::WriteFile(tiny, tinyJpeg));
    }
    void cleanupTestCase() { delete dir; }

    // Every command in every state: what the state is afterwards and whether a dialog showed.
    void stateTable_data() {
        QTest::addColumn<int>("state");  // 0 Empty, 1 Opened, 2 Shrunk
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("shrunk");
        QTest::addColumn<int>("dialogs");
        // Five rows for each of the three starting states, 15 in all, named as "state, command",
        // for example "Shrunk, save".
        const char* states[] = {"Empty", "Opened", "Shrunk"};
        for (int s = 0; s < 3; ++s) {
            // Opened and Shrunk both have a picture loaded; only Shrunk also has a result.
            const bool loaded = s > 0, shrunk = s == 2;
            // Captures s by reference, so each row carries the state number of the current pass
            // through the loop.
            const auto row = [&](const char* command, bool l, bool r, int d) {
                QTest::addRow("%s, %s", states[s], command) << s << QString(command) << l << r << d;
            };
            // Opening always leaves a freshly loaded, unshrunk picture and shows one file dialog.
            row("open", true, false, 1);
            // A cancelled open still shows its dialog but leaves loaded and shrunk exactly as they
            // were.
            row("open cancelled", loaded, shrunk, 1);
            // Shrink shows no dialog and succeeds only if a picture is loaded.
            row("shrink", loaded, loaded, 0);
            // Save shows its dialog only when there is a shrunk result; without one it does
            // nothing, and in no case does it change the state.
            row("save", loaded, shrunk, shrunk ? 1 : 0);
            row("mail", loaded, shrunk, 0);
        }
    }
    // Builds the starting state, runs one command, then checks the state flags, the number of file
    // dialogs and that no message box appeared.
    void stateTable() {
        QFETCH(int, state);
        QFETCH(QString, command);
        QFETCH(bool, loaded);
        QFETCH(bool, shrunk);
        QFETCH(int, dialogs);
        // A stub that returns a default outcome, so the mail command starts no mail program in any
        // row.
        form->SendMail = [](const auto&...) { return mail::SendOutcome{}; };
        if (state >= 1)
            Open(photo);
        if (state == 2)
            ShrinkAt(2);
        // Cleared after the setup, so the dialogs shown by Open in the setup are not counted
        // against the command.
        modal->shownNames.clear();
        if (command == "open") {
            Open(second);
        } else if (command == "open cancelled") {
            // The dialog's answer is scripted before the command that shows it.
            modal->Cancel();
            form->OpenPicture();
        } else if (command == "shrink") {
            form->ShrinkPicture();
        } else if (command == "save") {
            // A name not used by the opened file, so Save is not refused and no message appears.
            modal->Choose(dir->File("state-table.jpg"));
            form->SaveResult();
        } else {
            form->MailResult();
        }
        QCOMPARE(form->Loaded, loaded);
        QCOMPARE(form->Shrunk, shrunk);
        QCOMPARE(static_cast<int>(modal->shownNames.size()), dialogs);
        QVERIFY(modal->messages.empty());
        // The source image exists exactly when a picture is loaded, in every row.
        QCOMPARE(static_cast<bool>(form->SourceImage), loaded);
    }

    // The window is shown and given time for its first paints before the counter is built; the 50
    // ms wait afterwards gives any queued repaint time to arrive.
    void shrinkWithoutAPictureDoesNotEvenRepaint() {
        form->MainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(form->MainWindow));
        QTest::qWait(20);
        PaintCounter resultPaints(form->ResultBox);
        form->ShrinkPicture();
        QTest::qWait(50);
        QCOMPARE(resultPaints.paints, 0);
        QVERIFY(!form->ResultImage);
    }

    void openReportsTheFileSizeWithoutDecodingTwice() {
        Open(photo);
        QVERIFY(form->Loaded);
        const auto size = std::filesystem::file_size(photo);
        QCOMPARE(Caption(form->SourceSizeLabel),
                 FormatSizeReport(1024, 768, static_cast<uint32_t>(size)));
        // The source report sits at x = 12 and is sized to its text: the text's advance plus 4
        // pixels.
        QCOMPARE(form->SourceSizeLabel->Left(), 12);
        QCOMPARE(form->SourceSizeLabel->width(),
                 QFontMetrics(form->SourceSizeLabel->font())
                         .horizontalAdvance(form->SourceSizeLabel->text()) +
                     4);
        QVERIFY(form->SourceImage->HasBitmap());
    }

    void cancelledOpenKeepsEverything() {
        Open(photo);
        ShrinkAt(2);
        const std::string source = Caption(form->SourceSizeLabel);
        const std::string result = Caption(form->ResultSizeLabel);
        // The pointer is kept so the test can show later that the cancelled open did not replace
        // the image object.
        const JpegImage* image = form->SourceImage.get();
        form->MainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(form->MainWindow));
        QTest::qWait(20);
        PaintCounter sourcePaints(form->SourceBox);
        modal->Cancel();
        form->OpenPicture();
        // Polls until a paint arrives: the cancel still repaints the source pane, while the
        // captions and the image stay the same.
        QTRY_VERIFY(sourcePaints.paints > 0);  // the source pane is repainted all the same
        QCOMPARE(form->SourceImage.get(), image);
        QCOMPARE(Caption(form->SourceSizeLabel), source);
        QCOMPARE(Caption(form->ResultSizeLabel), result);
        QVERIFY(form->Loaded && form->Shrunk);
        // The open dialog keeps the name of the opened file after the cancel.
        QCOMPARE(form->OpenDialog->FileName, photo);
        // The next dialog opens on that name, and Save still refuses it.
        modal->Choose(photo);
        form->SaveResult();
        // The save dialog opened on an empty name, not on the opened file's name.
        QCOMPARE(modal->shownNames.back(), std::string());
        QCOMPARE(modal->messages, std::vector<std::string>{kRefusal});
        modal->Cancel();
        form->OpenPicture();
        // The next open dialog starts on the name of the last opened file.
        QCOMPARE(modal->shownNames.back(), photo);
    }

    // The result pane drops the old result at once: under a compositor nothing else may ever
    // repaint it, and the old picture would stand beside the new one.
    void openingASecondFileAfterAShrink() {
        Open(photo);
        ShrinkAt(2);
        const std::string result = Caption(form->ResultSizeLabel);
        // Shown and exposed, so paints to the result pane can be counted.
        QVERIFY(Show());
        PaintCounter resultPaints(form->ResultBox);
        // The window's first paints are over once the pane has gone a while without one.
        for (int quiet = 0; quiet < 5;) {
            const int before = resultPaints.paints;
            QTest::qWait(20);
            // Counts quiet 20 ms polls in a row and resets to zero on any paint; the loop ends
            // after five quiet polls, that is at least 100 ms without a paint.
            quiet = resultPaints.paints == before ? quiet + 1 : 0;
        }
        // Reset, so only the paints caused by the second Open are counted.
        resultPaints.paints = 0;
        Open(second);
        QTRY_VERIFY(resultPaints.paints > 0);
        QCOMPARE(
            Caption(form->SourceSizeLabel),
            FormatSizeReport(999, 333, static_cast<uint32_t>(std::filesystem::file_size(second))));
        // The result caption still shows the old report, though the pane itself is repainted.
        QCOMPARE(Caption(form->ResultSizeLabel), result);
        QVERIFY(!form->Shrunk);
        QVERIFY(form->ResultImage);  // still there, unused until the next Shrink
        // With Shrunk false, neither Save nor Send opens a dialog.
        const size_t dialogs = modal->shownNames.size();
        form->SaveResult();
        form->MailResult();
        QCOMPARE(modal->shownNames.size(), dialogs);
        ShrinkAt(4);
        // 50% of 999 x 333 is 499.5 x 166.5, cut down to 499 x 166.
        QCOMPARE(form->ResultImage->Width(), 499);
        QCOMPARE(form->ResultImage->Height(), 166);
    }

    void shrinkReportsTheExactEncodingThatSaveWrites() {
        Open(photo);
        ShrinkAt(2);
        // 30% of 1024 x 768 is 307.2 x 230.4, cut down to 307 x 230.
        QCOMPARE(form->ResultImage->Width(), 307);
        QCOMPARE(form->ResultImage->Height(), 230);
        const std::string report = Caption(form->ResultSizeLabel);
        // Same place as the result label in the tool strip table.
        QCOMPARE(form->ResultSizeLabel->Left(), 342);
        const std::string out = dir->File("result.jpg");
        modal->Choose(out);
        form->SaveResult();
        QVERIFY(modal->messages.empty());
        const auto size = static_cast<uint32_t>(std::filesystem::file_size(out));
        // The size shown at Shrink equals the size of the file Save wrote.
        QCOMPARE(report, FormatSizeReport(307, 230, size));
        const fixtures::Picture saved = fixtures::Decode(fixtures::ReadFile(out));
        QCOMPARE(saved.width, 307);
        QCOMPARE(saved.components, 3);
        // Shrinking again at the same percentage gives the same report.
        ShrinkAt(2);
        // A second shrink at the same percentage gives a byte-identical size report, so the
        // encoding does not vary between runs.
        QCOMPARE(Caption(form->ResultSizeLabel), report);
    }

    void shrinkAt100PercentEncodesAgain() {
        Open(photo);
        ShrinkAt(9);
        QCOMPARE(form->ResultImage->Width(), 1024);
        QCOMPARE(form->ResultImage->Height(), 768);
        const std::string out = dir->File("full.jpg");
        modal->Choose(out);
        form->SaveResult();
        const Bytes written = fixtures::ReadFile(out);
        // At 100% the saved file differs from the source bytes, so the source file is not simply
        // copied.
        QVERIFY(written != fixtures::ReadFile(photo));
        QCOMPARE(Caption(form->ResultSizeLabel),
                 FormatSizeReport(1024, 768, static_cast<uint32_t>(written.size())));
    }

    void grayscaleShrinksToThreeComponents() {
        Open(gray);
        ShrinkAt(4);
        const std::string out = dir->File("gray-result.jpg");
        modal->Choose(out);
        form->SaveResult();
        const fixtures::Picture saved = fixtures::Decode(fixtures::ReadFile(out));
        // 50% of 64 gives 32, and the result has three components although the source has one.
        QCOMPARE(saved.width, 32);
        QCOMPARE(saved.components, 3);
    }

    // The refusal through the window, for a name that only the file's identity gives away (the
    // names it covers: picture_commands_test): told in a box titled as the window, and the
    // opened file untouched.
    void saveRefusesTheOpenedFileUnderAHardLink() {
        // A TempDir of its own, removed when the test ends, so the hard link does not touch the
        // shared files.
        fixtures::TempDir folder;
        const std::string original = folder.File("a.jpg");
        QVERIFY(fixtures::WriteFile(original, fixtures::ReadFile(photo)));
        const Bytes before = fixtures::ReadFile(original);
        Open(original);
        ShrinkAt(2);
        const std::string hard = folder.File("hard.jpg");
        // link gives the same file a second name; only the file's identity, not its name, shows
        // that it is the opened one.
        QCOMPARE(link(original.c_str(), hard.c_str()), 0);
        modal->Choose(hard);
        form->SaveResult();
        QCOMPARE(modal->messages, std::vector<std::string>{kRefusal});
        QCOMPARE(modal->titles, std::vector<std::string>{"Vantoro"});
        QVERIFY(fixtures::ReadFile(original) == before);
        // A refusal keeps the shrunk result, so it can still be saved under another name.
        QVERIFY(form->Shrunk);
    }

    void aFailedSaveIsReportedAndKeepsTheOldFile() {
        Open(photo);
        ShrinkAt(2);
        const std::string folder = dir->File("locked");
        // The target itself stays writable (0666); only its folder is made read-only (0555), so
        // any failure comes from the folder.
        QCOMPARE(mkdir(folder.c_str(), 0777), 0);
        const std::string target = folder + "/old.jpg";
        QVERIFY(fixtures::WriteFile(target, Bytes(100, 5)));
        QCOMPARE(chmod(target.c_str(), 0666), 0);
        QCOMPARE(chmod(folder.c_str(), 0555), 0);
        // The save runs under RunUnprivileged, which returns the lambda's 0 or 1; the lambda
        // checks for one message that carries both "was not saved" and the system's words.
        const int outcome = fixtures::RunUnprivileged([&] {
            modal->Choose(target);
            form->SaveResult();
            return modal->messages.size() == 1 &&
                           modal->messages[0].find("was not saved") != std::string::npos &&
                           modal->messages[0].find("Permission denied") != std::string::npos
                       ? 0
                       : 1;
        });
        QCOMPARE(outcome, 0);
        // The old file keeps its 100 bytes after the failed save.
        QVERIFY(fixtures::ReadFile(target) == Bytes(100, 5));
        // A folder that vanished after the dialog returned.
        modal->Choose(dir->File("gone/x.jpg"));
        // The chosen name lies in a folder "gone" that does not exist, so the message reports "No
        // such file".
        form->SaveResult();
        QCOMPARE(modal->messages.size(), size_t{1});
        QVERIFY(modal->messages[0].find("No such file") != std::string::npos);
    }

    void theOpenedFileIsOnlyRead() {
        form->SendMail = [](const auto&...) { return mail::SendOutcome{}; };
        fixtures::TempDir folder;
        const std::string original = folder.File("keep.jpg");
        QVERIFY(fixtures::WriteFile(original, fixtures::ReadFile(photo)));
        // Made read-only (0444) before its stat is taken, so the test can show later that the mode
        // was never changed.
        QCOMPARE(chmod(original.c_str(), 0444), 0);
        struct stat before {};
        QCOMPARE(stat(original.c_str(), &before), 0);
        const Bytes bytes = fixtures::ReadFile(original);
        Open(original);
        ShrinkAt(2);
        modal->Choose(original);
        form->SaveResult();  // refused
        modal->Choose(folder.File("other.jpg"));
        form->SaveResult();
        // The result is sent twice, at 30% and again at 100%, to show that sending never writes to
        // the opened file.
        form->MailResult();
        ShrinkAt(9);
        form->MailResult();
        struct stat after {};
        QCOMPARE(stat(original.c_str(), &after), 0);
        QVERIFY(fixtures::ReadFile(original) == bytes);
        // The same inode, mode and modification time: the file was not replaced, its mode was not
        // changed and it was not written.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        // Only the refusal was shown; the save under the other name and both sends showed no
        // message.
        QCOMPARE(modal->messages, std::vector<std::string>{kRefusal});
    }

    void saveFaultsOfTheEnvironmentAreReported_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("words");
        QTest::newRow("a folder's name") << "folder"
                                         << "Is a directory";
        // The full device is imitated by a file size limit, which the system reports as "File too
        // large".
        QTest::newRow("a full device") << "full"
                                       << "File too large";
        QTest::newRow("a device file") << "device"
                                       << "Invalid argument";
    }
    void saveFaultsOfTheEnvironmentAreReported() {
        QFETCH(QString, fault);
        QFETCH(QString, words);
        Open(photo);
        ShrinkAt(2);
        fixtures::TempDir folder;
        const std::string old = folder.File("old.jpg");
        QVERIFY(fixtures::WriteFile(old, Bytes(64, 1)));
        std::string target = old;
        // The temp folder itself as the target, which gives "Is a directory".
        if (fault == "folder")
            target = folder.Path();
        if (fault == "device")
            target = "/dev/null";
        modal->Choose(target);
        if (fault == "full") {
            // The limit lasts only for this scope, so it covers the save and nothing else.
            const fixtures::FileSizeLimit deviceFull(1024);
            form->SaveResult();
        } else {
            form->SaveResult();
        }
        QCOMPARE(modal->messages.size(), size_t{1});
        QVERIFY2(modal->messages[0].find("was not saved") != std::string::npos,
                 modal->messages[0].c_str());
        QVERIFY2(modal->messages[0].find(words.toStdString()) != std::string::npos,
                 modal->messages[0].c_str());
        // In every row the old file keeps its 64 bytes, even where the target was another name.
        QVERIFY(fixtures::ReadFile(old) == Bytes(64, 1));
    }

    void unreadableFilesAreReported_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("words");
        QTest::newRow("not JPEG") << "notJpeg"
                                  << "is not a JPEG picture";
        QTest::newRow("missing") << "missing"
                                 << "could not open";
        QTest::newRow("folder") << "folder"
                                << "could not open";
    }
    void unreadableFilesAreReported() {
        QFETCH(QString, which);
        QFETCH(QString, words);
        // The file not in JPEG form, a name that does not exist, or the shared folder itself.
        const std::string name = which == "notJpeg"   ? notJpeg
                                 : which == "missing" ? dir->File("missing.jpg")
                                                      : dir->Path();
        Open(name);
        // An unreadable file still counts as loaded, with an image 0 pixels wide.
        QVERIFY(form->Loaded);
        QCOMPARE(form->SourceImage->Width(), 0);
        // The report shows the file's byte count, 2000 for the file not in JPEG form, and 0 where
        // nothing could be read.
        const uint32_t size = which == "notJpeg" ? 2000 : 0;
        QCOMPARE(Caption(form->SourceSizeLabel), FormatSizeReport(0, 0, size));
        QCOMPARE(modal->messages.size(), size_t{1});
        QVERIFY2(modal->messages[0].find(words.toStdString()) != std::string::npos,
                 modal->messages[0].c_str());
        // Shrink then does nothing.
        ShrinkAt(2);
        QVERIFY(!form->Shrunk);
        QVERIFY(!form->ResultImage);
        // The shrink adds no message of its own.
        QCOMPARE(modal->messages.size(), size_t{1});
    }

    void aPictureTooLargeForMemoryIsReported() {
        // A 16 x 16 picture whose header claims 65500 x 65500.
        const Bytes jpeg =
            fixtures::WithClaimedSize(fixtures::Encode(fixtures::PhotoLike(16, 16)), 65500, 65500);
        const std::string huge = dir->File("huge.jpg");
        QVERIFY(fixtures::WriteFile(huge, jpeg));
        Open(huge);
        QCOMPARE(modal->messages.size(), size_t{1});
        QVERIFY(modal->messages[0].find("too large") != std::string::npos);
        // rfind with position 0 checks only for a prefix: the report starts with the claimed size.
        QCOMPARE(Caption(form->SourceSizeLabel).rfind("Size: 65500x65500 , ", 0), size_t{0});
        // Even at 10% nothing is shrunk.
        ShrinkAt(0);
        QVERIFY(!form->Shrunk);
    }

    void aFileTooLargeToReadIsReported() {
        const std::string big = dir->File("big.jpg");
        QVERIFY(fixtures::WriteFile(big, fixtures::ReadFile(photo)));
        {
            // Scoped so that only Open runs under the 1000-byte limit.
            const fixtures::MemoryLimit limit(1000);
            Open(big);
        }
        QCOMPARE(modal->messages.size(), size_t{1});
        QVERIFY2(modal->messages[0].find("the file does not fit") != std::string::npos,
                 modal->messages[0].c_str());
        QCOMPARE(form->SourceImage->Width(), 0);
    }

    void aShrinkToNothingIsRefused() {
        Open(tiny);
        QCOMPARE(form->SourceImage->Width(), 5);
        // 10% of 5 is 0.5, which cuts down to 0, so the shrink is refused with a message.
        ShrinkAt(0);
        QCOMPARE(modal->messages,
                 std::vector<std::string>{"The picture is too small to shrink to 10%."});
        QVERIFY(!form->Shrunk);
        QVERIFY(!form->ResultImage);
        // With no entry selected, ShrinkPercent gives 0, and the shrink is refused with its own
        // message.
        form->PercentCombo->SetSelectedIndex(-1);
        form->ShrinkPicture();
        QCOMPARE(modal->messages.back(), std::string("Choose a percentage from the list first."));
        // 100% of 5 x 5 still works after the two refusals.
        ShrinkAt(9);
        QVERIFY(form->Shrunk);
    }
};

// Makes a main function that runs every private slot of this class as a test.
QTEST_MAIN(ImageCommandsTest)
#include "image_commands_test.moc"
