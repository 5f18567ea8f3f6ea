/*
 * Answers the program's prompts with Qt dialogs. Each request arrives in the neutral types of
 * Prompts, is translated to Qt's, run modally and translated back; a cancelled file or system
 * print dialog comes back as an empty optional. Dialogs are parented to the window active at that
 * moment. The wait box is made on first use and then kept, and Message takes it off the screen
 * while a question is open.
 */
#include "GuiPrompts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <utility>

#include "FPrinter.h"
#include "FWaitBox.h"

namespace {

// The modal window comes first, so that a new dialog belongs to the one currently blocking input.
// The result is null when the program has no active window, and the dialog then has no parent.
QWidget* ActiveParent() {
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}

QMessageBox::StandardButton ButtonFor(Prompts::Answer a) {
    switch (a) {
        case Prompts::Answer::Ok:
            return QMessageBox::Ok;
        case Prompts::Answer::Yes:
            return QMessageBox::Yes;
        case Prompts::Answer::No:
            return QMessageBox::No;
        case Prompts::Answer::Cancel:
            return QMessageBox::Cancel;
        case Prompts::Answer::Retry:
            return QMessageBox::Retry;
        // None ends as NoButton, which Message reads as a request to leave the default button to
        // Qt. The switch has no default case, so a compiler can point out an Answer added later.
        case Prompts::Answer::None:
            break;
    }
    return QMessageBox::NoButton;
}

}  // namespace

// Defined here rather than in the header because destroying the unique_ptr needs the full FWaitBox
// type, which the header only declares.
GuiPrompts::GuiPrompts() = default;
GuiPrompts::~GuiPrompts() = default;

Prompts::Answer GuiPrompts::Message(const QString& text, Buttons buttons, Icon icon,
                                    Answer defaultAnswer, const QString& title) {
    QMessageBox box(ActiveParent());
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
        case Icon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case Icon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case Icon::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case Icon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        case Icon::Question:
            box.setIcon(QMessageBox::Question);
            break;
    }
    switch (buttons) {
        case Buttons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case Buttons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case Buttons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case Buttons::RetryCancel:
            box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
            break;
    }
    // Has to follow setStandardButtons: Qt ignores a default button that is not yet in the box. A
    // default of No thus works with YesNo but has no effect with RetryCancel.
    if (const auto b = ButtonFor(defaultAnswer); b != QMessageBox::NoButton)
        box.setDefaultButton(b);
    // A question asked while the wait box is up must still be answerable.
    const bool waitShown = m_waitBox && m_waitBox->isVisible();
    // The check above reads the pointer itself, not waitBox(), so a plain message does not create
    // a wait box. The box is only hidden, and comes back once the answer is in.
    if (waitShown)
        m_waitBox->hide();
    // Stacked on top of a wait cursor that may be set; the restore removes only this arrow, so the
    // earlier cursor returns.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int result = box.exec();
    QApplication::restoreOverrideCursor();
    if (waitShown)
        m_waitBox->show();
    switch (result) {
        case QMessageBox::Ok:
            return Answer::Ok;
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Retry:
            return Answer::Retry;
        case QMessageBox::Cancel:
            return Answer::Cancel;
        default:
            // Closed with Escape or the title bar: the answer that changes nothing.
            return buttons == Buttons::Ok
                       ? Answer::Ok
                       : (buttons == Buttons::YesNo ? Answer::No : Answer::Cancel);
    }
}

std::optional<QString> GuiPrompts::ChooseFile(const FileDialog& dialog) {
    QFileDialog fd(ActiveParent(), dialog.title, dialog.initialDir, dialog.filter);
    fd.setObjectName(QStringLiteral("FileDialog"));
    fd.setAcceptMode(dialog.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving must accept a name that does not exist yet, while opening insists on an existing
    // file.
    fd.setFileMode(dialog.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The program asks itself before it replaces a file, with its own checks of the target.
    fd.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!dialog.fileName.isEmpty())
        fd.selectFile(dialog.fileName);
    // Accepting without a selection counts as a cancel, which also keeps constFirst from being
    // called on an empty list.
    if (fd.exec() != QDialog::Accepted || fd.selectedFiles().isEmpty())
        return std::nullopt;
    return fd.selectedFiles().constFirst();
}

std::optional<Prompts::PrintSetup> GuiPrompts::ChoosePrinter(const PrintSetup& initial) {
    // The reports' own dialog: a system printer or a PDF file, the text file, copies and
    // orientation.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the system names no documents folder or the one it names
    // is not there.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    FPrinter dialog(QPrinterInfo::availablePrinterNames(), QPrinterInfo::defaultPrinterName(),
                    initial, folder, ActiveParent());
    return dialog.FormLoad();
}

std::optional<Prompts::PrintSetup> GuiPrompts::SystemPrintDialog(const PrintSetup& initial,
                                                                 QWidget* parent) {
    // The QPrinter carries the settings both ways: it is loaded from initial, changed by the
    // dialog and read back after OK. An empty printer name keeps the system's default printer.
    QPrinter printer;
    if (!initial.printerName.isEmpty())
        printer.setPrinterName(initial.printerName);
    // An output file takes precedence over a printer name, since the switch to PDF comes after the
    // name is set.
    if (!initial.outputFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(initial.outputFile);
    }
    printer.setCopyCount(initial.copies);
    printer.setPageOrientation(initial.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The paper sizes the reports' dialog offers, by name.
    const std::pair<QString, QPageSize::PageSizeId> papers[] = {
        {QStringLiteral("Letter"), QPageSize::Letter},
        {QStringLiteral("Legal"), QPageSize::Legal},
        {QStringLiteral("A4"), QPageSize::A4}};
    // A paper name outside the three leaves the printer's own size in force.
    for (const auto& [name, id] : papers)
        if (initial.paperSize == name)
            printer.setPageSize(QPageSize(id));
    QPrintDialog pd(&printer, parent ? parent : ActiveParent());
    pd.setObjectName(QStringLiteral("PrintDialog"));
    // Page range and selection are switched off because nothing below reads them back.
    pd.setOption(QAbstractPrintDialog::PrintPageRange, false);
    pd.setOption(QAbstractPrintDialog::PrintSelection, false);
    if (pd.exec() != QDialog::Accepted)
        return std::nullopt;
    // Starts as a copy, so whatever the dialog does not cover keeps its initial value.
    PrintSetup out = initial;
    // Printer name and output file exclude each other: a PDF result empties the first, a real
    // printer the second.
    out.printerName =
        printer.outputFormat() == QPrinter::PdfFormat ? QString() : printer.printerName();
    out.outputFile =
        printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    out.copies = printer.copyCount();
    out.landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    // Cleared first so that a size outside the table is not reported under the old name. If A4
    // came in and the user picks A5, the result is empty.
    out.paperSize.clear();
    for (const auto& [name, id] : papers)
        if (printer.pageLayout().pageSize().id() == id)
            out.paperSize = name;
    return out;
}

// Made on first use and not replaced afterwards, so the reference stays good as long as this
// object. Being a widget, the box needs a running QApplication.
FWaitBox& GuiPrompts::waitBox() {
    if (!m_waitBox)
        m_waitBox = std::make_unique<FWaitBox>();
    return *m_waitBox;
}

void GuiPrompts::WaitShow(const QString& msg1, const QString& msg2, const QString& msg3) {
    waitBox().FormLoad(ActiveParent(), msg1, msg2, msg3);
}

void GuiPrompts::WaitUpdate(int msgId, const QString& msg) {
    // Going through waitBox() means an update or a close without an earlier WaitShow meets a real
    // box instead of a null pointer.
    waitBox().UpdateMsg(msgId, msg);
}

void GuiPrompts::WaitClose() {
    waitBox().FormUnload();
}
