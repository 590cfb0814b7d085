// Send by e-mail: the attachment in a private folder, the hand-off, and what the user is told.
#include <sys/stat.h>
#include <unistd.h>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdlib>
#include <filesystem>

#include "mail/MailService.h"
#include "mfm_eng.h"
#include "support/JpegFixtures.h"
#include "support/MailEnvironment.h"
#include "support/StandIn.h"
#include "support/Unprivileged.h"
#include "support/WindowFixture.h"
#include "ui/Application.h"
#include "ui/Button.h"

using fixtures::Bytes;

class MailCommandTest : public fixtures::WindowFixture {
    Q_OBJECT

private:
    fixtures::TempDir* dir = nullptr;
    std::string photo;

    // Every send, as the mail service would receive it.
    struct Sent {
        std::string path;
        std::string subject;
        uint32_t flags;
    };
    std::vector<Sent> sent;

    void OpenAndShrink() {
        Open(photo);
        ShrinkAt(2);
    }

    // The real mail service on desktop, with no default mail program: xdg-email gets the
    // message, takes a while, and adds a line to the file calls at each call.
    void UseASlowXdgEmail(fixtures::MailEnvironment& desktop, const std::string& calls) {
        form->SendMail = mail::HandToMailProgram;
        unlink(calls.c_str());
        desktop.Programs().AddScript("xdg-email", "echo call >> '" + calls + "'\nsleep 0.5");
    }

private slots:
    void initTestCase() {
        dir = new fixtures::TempDir();
        // The private folder for attachments goes into this test's own folder.
        setenv("TMPDIR", dir->Path().c_str(), 1);
        photo = dir->File("My beach.jpg");
        QVERIFY(fixtures::WriteFile(photo, fixtures::Encode(fixtures::PhotoLike(300, 200))));
    }
    void cleanupTestCase() { delete dir; }
    void init() {
        sent.clear();
        WindowFixture::init();
        form->SendMail = [this](const mail::MapiMessage& m, uint32_t flags, const auto&,
                                const auto&) {
            sent.push_back({m.lpFiles[0].lpszPathName, m.lpszSubject, flags});
            return mail::SendOutcome{};
        };
    }
    void cleanup() { WindowFixture::cleanup(); }

    void withoutAShrunkResultNothingHappens() {
        form->MailResult();
        Open(photo);
        form->MailResult();
        QVERIFY(sent.empty());
        QVERIFY(modal->messages.empty());
    }

    // The send folder's rules (new, private, never replacing a file) are mail_test's; here, the
    // one path through the window that shows them.
    void eachSendLeavesItsOwnFile() {
        OpenAndShrink();
        form->MailResult();
        QCOMPARE(sent.size(), size_t{1});
        QCOMPARE(sent[0].subject, std::string("My beach.jpg"));
        QCOMPARE(sent[0].flags, mail::MAPI_DIALOG);
        QCOMPARE(std::filesystem::path(sent[0].path).filename().string(),
                 std::string("My beach.jpg"));
        const Bytes first = fixtures::ReadFile(sent[0].path);
        QCOMPARE(fixtures::Decode(first).width, 90);
        QVERIFY(modal->messages.empty());

        // Sent at 30%, then at 100% while the first compose window is still open: the first
        // file keeps the 30% picture.
        ShrinkAt(9);
        form->MailResult();
        QCOMPARE(sent.size(), size_t{2});
        QVERIFY(sent[1].path != sent[0].path);
        QCOMPARE(std::filesystem::path(sent[1].path).filename().string(),
                 std::string("My beach.jpg"));
        QCOMPARE(sent[1].subject, std::string("My beach.jpg"));
        QVERIFY(fixtures::ReadFile(sent[0].path) == first);
        QCOMPARE(fixtures::Decode(fixtures::ReadFile(sent[1].path)).width, 300);
    }

    void onlyASlashSeparatesFolders() {
        const std::string name = "Trip: day 1\\2.jpg";
        QVERIFY(fixtures::WriteFile(dir->File(name), fixtures::ReadFile(photo)));
        Open(dir->File(name));
        form->ShrinkPicture();
        form->MailResult();
        QCOMPARE(sent.size(), size_t{1});
        QCOMPARE(sent[0].subject, name);
        QCOMPARE(std::filesystem::path(sent[0].path).filename().string(), name);
    }

    void failuresAreToldWithThePath_data() {
        using mail::HandOffFailure;
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("words");
        QTest::newRow("no xdg-email")
            << static_cast<int>(HandOffFailure::NoXdgEmail) << "No mail program is set up";
        QTest::newRow("no mail program")
            << static_cast<int>(HandOffFailure::ProgramMissing) << "No mail program is set up";
        QTest::newRow("sandboxed")
            << static_cast<int>(HandOffFailure::SandboxCannotRead) << "cannot read the picture";
        QTest::newRow("failed") << static_cast<int>(HandOffFailure::ExitCode)
                                << "could not take the picture";
    }
    void failuresAreToldWithThePath() {
        QFETCH(int, failure);
        QFETCH(QString, words);
        std::string path;
        form->SendMail = [&](const mail::MapiMessage& m, uint32_t, const auto&, const auto&) {
            path = m.lpFiles[0].lpszPathName;
            mail::SendOutcome outcome;
            outcome.failure = static_cast<mail::HandOffFailure>(failure);
            return outcome;
        };
        OpenAndShrink();
        form->MailResult();
        QCOMPARE(modal->messages.size(), size_t{1});
        QVERIFY2(modal->messages[0].find(words.toStdString()) != std::string::npos,
                 modal->messages[0].c_str());
        QVERIFY(modal->messages[0].find(path) != std::string::npos);
    }

    void withTheRealServiceAndAMissingXdgEmail() {
        form->SendMail = mail::HandToMailProgram;
        fixtures::StandInPath empty;
        OpenAndShrink();
        form->MailResult();
        QCOMPARE(modal->messages.size(), size_t{1});
        QVERIFY2(modal->messages[0].find("xdg-email was not found") != std::string::npos,
                 modal->messages[0].c_str());
    }

    // While the hand-off waits for the mail program, clicks on the window run nowhere, neither
    // then nor later; once it is over, a click works again.
    void inputDuringTheWaitIsDropped() {
        fixtures::MailEnvironment desktop;
        const std::string calls = dir->File("calls");
        UseASlowXdgEmail(desktop, calls);
        OpenAndShrink();
        const size_t dialogs = modal->shownNames.size();
        auto click = [](QWidget* button) {
            const QPointF at(button->width() / 2.0, button->height() / 2.0);
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QCoreApplication::postEvent(
                    button, new QMouseEvent(
                                type, at, button->mapToGlobal(at), Qt::LeftButton,
                                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                Qt::NoModifier));
            }
        };
        // A double-click on Send and a click on "Open ...", waiting to be handled once the
        // hand-off has begun.
        click(form->MailButton);
        click(form->MailButton);
        click(form->OpenButton);
        form->MailResult();
        QCoreApplication::processEvents();
        QCOMPARE(fixtures::ReadFile(calls).size(), std::string("call\n").size());
        QCOMPARE(modal->shownNames.size(), dialogs);
        QVERIFY(modal->messages.empty());

        click(form->MailButton);
        QTRY_COMPARE(fixtures::ReadFile(calls).size(), std::string("call\ncall\n").size());
    }

    // The user closes the window while the hand-off waits for the mail program, the way the
    // window manager closes it: the close is dropped with the rest of the input, the wait ends
    // as usual with the message handed over, and the window closes when asked afterwards. In
    // the sanitizer build this also shows that nothing of the form is used after it is freed.
    void closingTheWindowDuringTheWait() {
        fixtures::MailEnvironment desktop;
        const std::string calls = dir->File("close-calls");
        UseASlowXdgEmail(desktop, calls);
        OpenAndShrink();
        bool visibleAfterTheWait = false;
        bool closeSent = false;
        QTimer::singleShot(0, form->MainWindow, [&] {
            QTimer::singleShot(150, [&] {
                QCoreApplication::postEvent(form->MainWindow->windowHandle(), new QCloseEvent());
                closeSent = true;
            });
            form->MailResult();
            QCoreApplication::processEvents();
            visibleAfterTheWait = form->MainWindow->isVisible();
            QTimer::singleShot(20, form->MainWindow, [&] { form->MainWindow->close(); });
        });
        ui::RunMessageLoop(*form->MainWindow);
        QVERIFY(closeSent);
        QVERIFY(visibleAfterTheWait);
        QVERIFY(!form->MainWindow->isVisible());
        QCOMPARE(fixtures::ReadFile(calls).size(), std::string("call\n").size());
        QVERIFY(modal->messages.empty());
    }

    void anAttachmentThatCannotBeWrittenIsNotSent() {
        OpenAndShrink();
        const std::string locked = dir->File("locked-tmp");
        QCOMPARE(mkdir(locked.c_str(), 0555), 0);
        setenv("TMPDIR", locked.c_str(), 1);
        const int outcome = fixtures::RunUnprivileged([&] {
            form->MailResult();
            const bool told =
                modal->messages.size() == 1 &&
                modal->messages[0].find("could not be prepared for mail") != std::string::npos;
            return told && sent.empty() ? 0 : 1;
        });
        setenv("TMPDIR", dir->Path().c_str(), 1);
        QCOMPARE(outcome, 0);
    }
};

QTEST_MAIN(MailCommandTest)
#include "mail_command_test.moc"
