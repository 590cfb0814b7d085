#include "mfm_eng.h"

#include <algorithm>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>

#include "Messages.h"
#include "PictureCommands.h"
#include "imaging/Geometry.h"
#include "imaging/HalftoneStretch.h"
#include "mail/MailService.h"
#include "mail/SendFolder.h"
#include "mapimail.h"
#include "platform/Environment.h"
#include "platform/FileNames.h"
#include "platform/Process.h"
#include "ui/Activation.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/ComboBox.h"
#include "ui/Dialogs.h"
#include "ui/DiscardInput.h"
#include "ui/FontScale.h"
#include "ui/Label.h"
#include "ui/PaintBox.h"
#include "ui/Panel.h"
#include "ui/Splitter.h"
#include "ui/Window.h"

using imaging::Bitmap;

// The program has one main window; the entry reaches it through here. It goes back to null when
// the window releases the form, so that nothing reaches a freed one.
MainForm* TheMainForm = nullptr;

// ---- start-up ----

void MainForm::MainFormCreated() {
    Loaded = false;
    Shrunk = false;
    PercentCombo->SetSelectedIndex(2);
}

namespace {

// The layout as drawn, in pixels of the layout's font (ui::FontScale).
constexpr int kClientWidth = 775;
constexpr int kClientHeight = 513;
constexpr int kStripHeight = 65;
constexpr int kLeftPaneWidth = 389;

// The window, the form it releases, and the two file dialogs it owns. A larger font makes the
// tool strip taller and the window wider by its scale; the panes keep their height.
ui::Window* CreateWindowAndDialogs(MainForm* form, const ui::FontScale& scale) {
    auto* window = new ui::Window("Vantoro");
    form->MainWindow = window;
    window->setObjectName("MainWindow");
    window->SetClientSize(scale.X(kClientWidth),
                          kClientHeight + scale.Y(kStripHeight) - kStripHeight);
    window->RegisterRelease([form] {
        if (TheMainForm == form)
            TheMainForm = nullptr;
        delete form;
    });
    form->OpenDialog = new ui::FileDialog(window);
    window->RegisterRelease([form] { delete form->OpenDialog; });
    form->SaveDialog = new ui::FileDialog(window);
    form->SaveDialog->DialogKind = ui::FileDialog::Kind::Save;
    window->RegisterRelease([form] { delete form->SaveDialog; });
    return window;
}

// The tool strip along the top: buttons, the percentage and the size reports, each at its fixed
// pixel place, scaled for a larger font. The percentage box and the link are never narrower
// than their text.
void LayOutToolStrip(MainForm* form, ui::Window* window, const ui::FontScale& scale) {
    form->TopPanel = new ui::Panel(window);
    form->TopPanel->setObjectName("TopPanel");
    form->TopPanel->SetBounds(2, 2, window->width() - 4, scale.Y(kStripHeight));
    form->TopPanel->SetDock(ui::Dock::Top);

    ui::Panel* top = form->TopPanel;
    const auto place = [&scale](auto* control, const char* name, int x, int y) {
        control->setObjectName(name);
        control->SetBounds(scale.X(x), scale.Y(y), control->Width(), control->Height());
    };
    const auto placeButton = [&scale](ui::Button* button, const char* name, int x, int y) {
        button->setObjectName(name);
        button->SetBounds(scale.X(x), scale.Y(y), button->Width(), scale.Y(ui::Button::kHeight));
    };
    form->ResultSizeLabel = new ui::Label(top, "", true);
    place(form->ResultSizeLabel, "ResultSizeLabel", 342, 33);
    form->SourceSizeLabel = new ui::Label(top, "", true);
    place(form->SourceSizeLabel, "SourceSizeLabel", 12, 33);
    form->HomeLink = new ui::Label(top, "Quennick Software", false);
    // MS Sans Serif where the machine has it, else the controls' own font, at their height.
    QFont linkFont = QApplication::font();
    linkFont.setFamilies({"MS Sans Serif", QApplication::font().family()});
    linkFont.setUnderline(true);
    form->HomeLink->setFont(linkFont);
    const QFontMetrics link(linkFont);
    form->HomeLink->setObjectName("HomeLink");
    form->HomeLink->SetBounds(
        scale.X(648), scale.Y(42),
        std::max(scale.X(115), link.horizontalAdvance(form->HomeLink->text()) + 2),
        std::max(scale.Y(16), link.height()));
    form->HomeLink->SetTextColour(QColor(0, 0, 128));  // navy
    form->HomeLink->MakeLink();
    form->PercentLabel = new ui::Label(top, "Shrink percent", true);
    place(form->PercentLabel, "PercentLabel", 93, 8);
    form->OpenButton = new ui::Button(top, "Open ...", false);
    form->OpenButton->setObjectName("OpenButton");
    form->OpenButton->SetBounds(scale.X(6), scale.Y(5), scale.X(79), scale.Y(ui::Button::kHeight));
    form->ShrinkButton = new ui::Button(top, "Shrink", true);
    placeButton(form->ShrinkButton, "ShrinkButton", 339, 6);
    form->SaveButton = new ui::Button(top, "Save...", true);
    placeButton(form->SaveButton, "SaveButton", 504, 6);
    form->PercentCombo = new ui::ComboBox(
        top, {"10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%", "100%"});
    form->PercentCombo->setObjectName("PercentCombo");
    form->PercentCombo->SetBounds(scale.X(248), scale.Y(5),
                                  std::max(scale.X(49), form->PercentCombo->WidthForEntries()),
                                  form->PercentCombo->Height());
    form->MailButton = new ui::Button(top, "Send by e-mail", true);
    placeButton(form->MailButton, "MailButton", 615, 6);
}

// The two picture panes side by side under the tool strip, with the splitter between them; the
// docking places them, below the strip, from their widths.
void LayOutPanes(MainForm* form, ui::Window* window, const ui::FontScale& scale) {
    const int top = scale.Y(kStripHeight) + 4;
    const int height = window->height() - top - 2;
    form->LeftPanel = new ui::Panel(window);
    form->LeftPanel->setObjectName("LeftPanel");
    form->LeftPanel->SetBounds(2, top, scale.X(kLeftPaneWidth), height);
    form->LeftPanel->SetDock(ui::Dock::Left);
    form->SourceBox = new ui::PaintBox(form->LeftPanel, true);
    form->SourceBox->setObjectName("SourceBox");
    form->SourceBox->SetDock(ui::Dock::Fill);

    form->PaneSplitter = new ui::Splitter(window);
    form->PaneSplitter->setObjectName("PaneSplitter");
    form->PaneSplitter->SetBounds(scale.X(kLeftPaneWidth) + 4, top, 4, height);
    form->PaneSplitter->SetDock(ui::Dock::Left);

    form->RightPanel = new ui::Panel(window);
    form->RightPanel->setObjectName("RightPanel");
    form->RightPanel->SetDock(ui::Dock::Fill);
    form->ResultBox = new ui::PaintBox(form->RightPanel, false);
    form->ResultBox->setObjectName("ResultBox");
    form->ResultBox->SetDock(ui::Dock::Fill);
}

// What a screen reader hears: the size labels as their text, the percentage with its caption,
// the panes by what they show, and the tool strip in the order of its row under Tab.
void DescribeForScreenReaders(MainForm* form) {
    form->SourceSizeLabel->setAccessibleDescription("Size of the opened picture");
    form->ResultSizeLabel->setAccessibleDescription("Size of the shrunk picture");
    form->PercentLabel->setBuddy(form->PercentCombo);
    QWidget::setTabOrder(form->OpenButton, form->PercentCombo);
    QWidget::setTabOrder(form->PercentCombo, form->ShrinkButton);
    QWidget::setTabOrder(form->ShrinkButton, form->SaveButton);
    QWidget::setTabOrder(form->SaveButton, form->MailButton);
    QWidget::setTabOrder(form->MailButton, form->HomeLink);
    form->OpenButton->setFocus();

    form->SourceBox->setAccessibleName("Original picture");
    form->ResultBox->setAccessibleName("Shrunk picture");
    form->SourceBox->Describe = [form] {
        if (!form->Loaded)
            return messages::DescribeSourcePane(nullptr, {});
        return messages::DescribeSourcePane(form->SourceImage.get(),
                                            platform::FileNamePart(form->OpenDialog->FileName));
    };
    form->ResultBox->Describe = [form] {
        return messages::DescribeResultPane(form->Shrunk ? form->ResultImage.get() : nullptr,
                                            platform::FileNamePart(form->OpenDialog->FileName));
    };
}

// The clicks run the commands; the panes' paints draw the pictures.
void ConnectEvents(MainForm* form) {
    form->OpenButton->OnClick = [form](ui::Button&) { form->OpenPicture(); };
    form->ShrinkButton->OnClick = [form](ui::Button&) { form->ShrinkPicture(); };
    form->SaveButton->OnClick = [form](ui::Button&) { form->SaveResult(); };
    form->MailButton->OnClick = [form](ui::Button&) { form->MailResult(); };
    form->HomeLink->OnClick = [form](ui::Label& sender) { form->OpenHomePage(sender); };
    form->SourceBox->OnPaint = [form](ui::PaintBox& box, ui::Canvas& canvas) {
        form->PaintSourcePreview(box, canvas);
    };
    form->ResultBox->OnPaint = [form](ui::PaintBox& box, ui::Canvas& canvas) {
        form->PaintResultPreview(box, canvas);
    };
}

}  // namespace

MainForm* BuildMainForm(ui::Window*) {
    auto* form = new MainForm();
    TheMainForm = form;
    const ui::FontScale scale(QApplication::font());
    ui::Window* window = CreateWindowAndDialogs(form, scale);
    LayOutToolStrip(form, window, scale);
    LayOutPanes(form, window, scale);
    DescribeForScreenReaders(form);
    ConnectEvents(form);
    window->CentreOnScreen();
    form->MainFormCreated();
    return form;
}

void MainForm::OpenHomePage(ui::Label&) {
    // A failed start of the browser shows nothing; the opener is reaped when it ends. The token
    // lets the browser's window come to the front for this click.
    (void)platform::StartDetachedProcess({"xdg-open", kHomePageAddress},
                                         ui::ActivationTokenForStart(*MainWindow, "xdg-open"));
}

// ---- image commands ----

int MainForm::ShrinkPercent() const {
    return 10 * (PercentCombo->SelectedIndex() + 1);
}

void MainForm::Tell(const std::string& text) {
    ui::ShowMessage(*MainWindow, text);
}

void MainForm::OpenPicture() {
    if (!OpenDialog->Execute()) {
        SourceBox->Invalidate();
        return;
    }
    const std::string name = OpenDialog->FileName;
    std::string trouble;
    {
        ui::BusyCursor busy;
        // The old picture goes before the new one is read, so that both never fill memory.
        SourceImage.reset();
        picture::OpenedPicture opened = picture::OpenFile(name);
        trouble = messages::AfterOpen(name, opened);
        SourceImage = std::move(opened.image);
        Loaded = true;
        Shrunk = false;
        SourceSizeLabel->SetCaption(FormatSizeReport(SourceImage->Width(), SourceImage->Height(),
                                                     static_cast<uint32_t>(opened.fileSize)));
    }
    SourceBox->Invalidate();
    // The old result is no longer shown: its pane goes back to its background now, not at some
    // later repaint that a compositor may never ask for.
    ResultBox->Invalidate();
    if (!trouble.empty())
        Tell(trouble);
}

void MainForm::ShrinkPicture() {
    if (!Loaded)
        return;
    // A picture that did not open or decode has nothing to shrink; Open has said why.
    if (SourceImage->IsEmpty() || !SourceImage->Problem().Ok())
        return;
    const int percent = ShrinkPercent();
    if (percent == 0) {
        Tell(messages::NoPercentChosen());
        return;
    }
    picture::ShrunkPicture shrunk;
    {
        ui::BusyCursor busy;
        shrunk = picture::Shrink(*SourceImage, percent);
        if (shrunk.result.Ok()) {
            ResultImage = std::move(shrunk.image);
            Shrunk = true;
            ResultSizeLabel->SetCaption(
                FormatSizeReport(ResultImage->Width(), ResultImage->Height(),
                                 static_cast<uint32_t>(shrunk.encodedSize)));
        }
    }
    if (shrunk.result.Ok()) {
        ResultBox->Invalidate();
        return;
    }
    const std::string trouble = messages::AfterShrink(shrunk.result, percent);
    if (!trouble.empty())
        Tell(trouble);
}

void MainForm::SaveResult() {
    if (!Shrunk)
        return;
    if (!SaveDialog->Execute())
        return;
    const std::string chosen = SaveDialog->FileName;
    picture::Result saved;
    {
        ui::BusyCursor busy;
        saved = picture::SaveResult(*ResultImage, chosen, OpenDialog->FileName);
    }
    const std::string trouble = messages::AfterSave(chosen, saved);
    if (!trouble.empty())
        Tell(trouble);
}

// ---- mail ----

void MainForm::MailResult() {
    if (!Shrunk)
        return;
    // Asked for while the click is the user's last input, so that the compositor ties it to it.
    const std::string token = ui::ActivationTokenForStart(*MainWindow, "mail");
    const std::string subject = platform::FileNamePart(OpenDialog->FileName);
    picture::MailAttachment attachment;
    {
        ui::BusyCursor busy;
        attachment =
            picture::PrepareMailAttachment(*ResultImage, subject, platform::TemporaryFolder());
    }
    if (!attachment.result.Ok()) {
        Tell(messages::AfterMailPreparation(attachment.result));
        return;
    }
    mail::SendOutcome outcome;
    {
        // The wait cursor says why clicks do nothing while the mail program starts: the window
        // goes on painting, and what the user does to it meanwhile is dropped rather than run
        // once the wait is over.
        ui::BusyCursor busy;
        outcome = SendFileByMailWithOutcome({.attachmentPath = attachment.path,
                                             .subject = subject,
                                             .whileWaiting = ui::ProcessEventsDiscardingInput,
                                             .activationToken = token,
                                             .send = SendMail});
    }
    const std::string told = messages::AfterSend(outcome, attachment.path);
    if (!told.empty())
        Tell(told);
}

// ---- preview painting ----

void MainForm::PaintPreview(ui::PaintBox& box, ui::Canvas& canvas, JpegImage* image, bool show) {
    canvas.Fill(box.Background(), box.Width(), box.Height());
    if (!show || image == nullptr || image->IsEmpty())
        return;
    const Bitmap* picture = image->Bitmap();
    if (picture == nullptr)
        return;
    // The fit is made in the window's logical pixels; the picture is then stretched once,
    // straight to the device pixels that the fitted rectangle covers, and copied there as it is,
    // so that a screen with more device pixels per logical pixel shows more of the picture.
    // Every paint stretches the whole picture again; nothing scaled is kept.
    const imaging::Size fitted =
        imaging::FitInside(box.Width(), box.Height(), picture->Width(), picture->Height());
    const imaging::Rect device = canvas.DeviceRect({0, 0, fitted.width, fitted.height});
    // A pane too small for a pixel of the picture, or no memory for it, shows the background.
    const imaging::NewBitmap drawn = imaging::StretchWhole(*picture, device.width, device.height);
    if (drawn.bitmap)
        canvas.DrawBitmapOnDevicePixels(*drawn.bitmap, device.x, device.y);
}

void MainForm::PaintSourcePreview(ui::PaintBox& sender, ui::Canvas& canvas) {
    PaintPreview(sender, canvas, SourceImage.get(), Loaded);
}

void MainForm::PaintResultPreview(ui::PaintBox& sender, ui::Canvas& canvas) {
    PaintPreview(sender, canvas, ResultImage.get(), Shrunk);
}
