// The reports' print dialog: the printers and the PDF file, "Print to text file", copies and
// orientation, the answer it gives, and the dialog shown through the program's prompts.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "support/ScriptedPrompts.h"
#include "support/UiTest.h"
#include "ui/FPrinter.h"
#include "ui/GuiPrompts.h"

namespace {

// The order counts: the printers take indexes 0 and 1 of the dialog's list, and "PDF file" follows
// at index 2, which the tests choose by number. Another printer here would shift it.
const QStringList kPrinters{QStringLiteral("Office Laser"), QStringLiteral("Front Desk")};

// Sets only the document name, which the dialog uses to propose a PDF file name, and leaves the
// rest at the defaults of PrintSetup.
Prompts::PrintSetup Report(const QString& name) {
    Prompts::PrintSetup setup;
    setup.documentName = name;
    return setup;
}

// setCurrentIndex() alone does not emit activated(), which Qt keeps for choices by the user, so
// the signal is sent by hand to make the change count as one.
void Choose(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

}  // namespace

// The tests work on a dialog that is shown but not run modally, so they can click and read
// form().Result() in turn. Only the last one goes through the modal call.
class TstFPrinter : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void startsOnTheDefaultPrinter();
    void pdfFileCopiesAndOrientation();
    void printToTextFileIsOneCopy();
    void landscapeOnlyReports_data();
    void landscapeOnlyReports();
    void paperSizes();
    void pdfNeedsAFileName();
    void bareNameGoesIntoTheFolder();
    void withoutPrintersOnlyPdf();
    void shownByTheProgramsPrompts();
};

void TstFPrinter::startsOnTheDefaultPrinter() {
    ScriptedPrompts p;
    FPrinter dialog(kPrinters, QStringLiteral("Front Desk"), Report(QStringLiteral("RANK02")),
                    QStringLiteral("/home/pat"));
    dialog.show();
    auto* printer = UiTest::Find<QComboBox>(&dialog, QStringLiteral("cboPrinter"));
    // Two printers and the PDF entry. The default printer is the second in the list, so finding it
    // selected shows that it was looked up by name.
    QCOMPARE(printer->count(), 3);
    QCOMPARE(printer->itemText(2), QStringLiteral("PDF file"));
    QCOMPARE(printer->currentText(), QStringLiteral("Front Desk"));
    QVERIFY(!UiTest::Find<QLineEdit>(&dialog, QStringLiteral("txtPdfFile"))->isEnabled());
    QVERIFY(UiTest::Find<QPushButton>(&dialog, QStringLiteral("cmdProperties"))->isEnabled());
    QCOMPARE(UiTest::Find<QSpinBox>(&dialog, QStringLiteral("txtCopies"))->value(), 1);
    QVERIFY(UiTest::Find<QRadioButton>(&dialog, QStringLiteral("optPortrait"))->isChecked());
    const Prompts::PrintSetup r = dialog.form().Result();
    QCOMPARE(r.printerName, QStringLiteral("Front Desk"));
    // A result names either a printer or an output file. With a printer chosen the file stays
    // empty, and with the PDF entry it is the other way round.
    QVERIFY(r.outputFile.isEmpty());
    QVERIFY(!r.printToFile);
    QCOMPARE(r.copies, 1);
    VERIFY_PROMPTS(p);
}

// Follows one PDF print from the proposed name through Browse to OK, with copies and orientation
// changed on the way, and checks that the result holds all of it.
void TstFPrinter::pdfFileCopiesAndOrientation() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ScriptedPrompts p;
    FPrinter dialog(kPrinters, QString(), Report(QStringLiteral("RANK02")),
                    QStringLiteral("/home/pat/Documents"));
    dialog.show();
    Choose(UiTest::Find<QComboBox>(&dialog, QStringLiteral("cboPrinter")), 2);
    auto* file = UiTest::Find<QLineEdit>(&dialog, QStringLiteral("txtPdfFile"));
    QVERIFY(file->isEnabled());
    // The proposal is the folder, the document name and ".pdf": "/home/pat/Documents" and "RANK02"
    // give this path.
    QCOMPARE(file->text(), QStringLiteral("/home/pat/Documents/RANK02.pdf"));
    QVERIFY(!UiTest::Find<QPushButton>(&dialog, QStringLiteral("cmdProperties"))->isEnabled());
    UiTest::Find<QSpinBox>(&dialog, QStringLiteral("txtCopies"))->setValue(3);
    UiTest::Click(UiTest::Find<QRadioButton>(&dialog, QStringLiteral("optLandscape")));
    UiTest::Screenshot(&dialog, QStringLiteral("printer"));
    // Browse chooses another file.
    p.expectFile(dir.filePath(QStringLiteral("ranking")));
    UiTest::Click(UiTest::Find<QPushButton>(&dialog, QStringLiteral("cmdBrowse")));
    QCOMPARE(file->text(), dir.filePath(QStringLiteral("ranking.pdf")));
    UiTest::Click(UiTest::Find<QPushButton>(&dialog, QStringLiteral("cmdOK")));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const Prompts::PrintSetup r = dialog.form().Result();
    QCOMPARE(r.outputFile, dir.filePath(QStringLiteral("ranking.pdf")));
    QVERIFY(r.printerName.isEmpty());
    QCOMPARE(r.copies, 3);
    QVERIFY(r.landscape);
    VERIFY_PROMPTS(p);
}

void TstFPrinter::landscapeOnlyReports_data() {
    QTest::addColumn<bool>("landscapeOnly");
    QTest::newRow("the ranking") << true;
    QTest::newRow("a sheet") << false;
}

// A report that always prints in landscape shows Landscape, offers no other orientation and says
// why; the others leave the choice to the user.
void TstFPrinter::landscapeOnlyReports() {
    QFETCH(bool, landscapeOnly);
    ScriptedPrompts p;
    Prompts::PrintSetup initial = Report(QStringLiteral("RANK02"));
    // The two fields go together here: landscapeOnly locks the choice, and landscape is the
    // orientation the dialog starts with.
    initial.landscapeOnly = landscapeOnly;
    initial.landscape = landscapeOnly;
    FPrinter dialog(kPrinters, QString(), initial, QString());
    dialog.show();
    auto* portrait = UiTest::Find<QRadioButton>(&dialog, QStringLiteral("optPortrait"));
    auto* landscape = UiTest::Find<QRadioButton>(&dialog, QStringLiteral("optLandscape"));
    QCOMPARE(landscape->isChecked(), landscapeOnly);
    QCOMPARE(portrait->isChecked(), !landscapeOnly);
    QCOMPARE(portrait->isEnabled(), !landscapeOnly);
    QCOMPARE(landscape->isEnabled(), !landscapeOnly);
    QCOMPARE(UiTest::Find<QLabel>(&dialog, QStringLiteral("lblOrientationNote"))->isVisible(),
             landscapeOnly);
    // In the locked case the button is disabled and already checked, so the click changes nothing.
    // In the other case it switches from portrait, and both rows end in landscape.
    UiTest::Click(landscape);
    QVERIFY(dialog.form().Result().landscape);
    QCOMPARE(dialog.form().Result().landscapeOnly, landscapeOnly);
    VERIFY_PROMPTS(p);
}

void TstFPrinter::paperSizes() {
    ScriptedPrompts p;
    Prompts::PrintSetup initial = Report(QStringLiteral("BSHEET02"));
    FPrinter dialog(kPrinters, QString(), initial, QString());
    dialog.show();
    auto* paper = UiTest::Find<QComboBox>(&dialog, QStringLiteral("cboPaper"));
    // The printer's own paper first, then the sizes every report fits.
    QCOMPARE(paper->count(), 4);
    QCOMPARE(paper->currentIndex(), 0);
    // An empty paper size stands for the printer's own paper, the first entry. The named sizes
    // come back by name.
    QVERIFY(dialog.form().Result().paperSize.isEmpty());
    Choose(paper, paper->findText(QStringLiteral("A4")));
    QCOMPARE(dialog.form().Result().paperSize, QStringLiteral("A4"));
    Choose(paper, paper->findText(QStringLiteral("Letter")));
    QCOMPARE(dialog.form().Result().paperSize, QStringLiteral("Letter"));
    // A paper the dialog does not offer is the printer's own.
    initial.paperSize = QStringLiteral("B5");
    FPrinter other(kPrinters, QString(), initial, QString());
    QVERIFY(other.form().Result().paperSize.isEmpty());
    VERIFY_PROMPTS(p);
}

void TstFPrinter::printToTextFileIsOneCopy() {
    ScriptedPrompts p;
    FPrinter dialog(kPrinters, QString(), Report(QStringLiteral("ALLPIX02")), QString());
    dialog.show();
    auto* copies = UiTest::Find<QSpinBox>(&dialog, QStringLiteral("txtCopies"));
    // Set to 4 first, so that the 1 in the result must come from the text file choice and not from
    // the starting value.
    copies->setValue(4);
    UiTest::Click(UiTest::Find<QCheckBox>(&dialog, QStringLiteral("chkPrintToFile")));
    QVERIFY(!copies->isEnabled());
    QVERIFY(!UiTest::Find<QPushButton>(&dialog, QStringLiteral("cmdProperties"))->isEnabled());
    const Prompts::PrintSetup r = dialog.form().Result();
    QVERIFY(r.printToFile);
    QCOMPARE(r.copies, 1);
    VERIFY_PROMPTS(p);
}

void TstFPrinter::pdfNeedsAFileName() {
    ScriptedPrompts p;
    FPrinter dialog(kPrinters, QString(), Report(QStringLiteral("RANK02")), QString());
    dialog.show();
    Choose(UiTest::Find<QComboBox>(&dialog, QStringLiteral("cboPrinter")), 2);
    UiTest::Find<QLineEdit>(&dialog, QStringLiteral("txtPdfFile"))->clear();
    // The click on OK raises this message, so it is scripted first. The dialog must stay open
    // afterwards for the user to enter a name.
    p.expect(QStringLiteral("Please enter the name of the PDF file."));
    UiTest::Click(UiTest::Find<QPushButton>(&dialog, QStringLiteral("cmdOK")));
    QVERIFY(dialog.isVisible());
    VERIFY_PROMPTS(p);
}

// A name typed without folder or extension is completed on OK: "week2" becomes
// "/home/pat/week2.pdf", using the folder given to the dialog.
void TstFPrinter::bareNameGoesIntoTheFolder() {
    ScriptedPrompts p;
    FPrinter dialog(kPrinters, QString(), Report(QStringLiteral("RANK02")),
                    QStringLiteral("/home/pat"));
    dialog.show();
    Choose(UiTest::Find<QComboBox>(&dialog, QStringLiteral("cboPrinter")), 2);
    UiTest::Retype(UiTest::Find<QLineEdit>(&dialog, QStringLiteral("txtPdfFile")),
                   QStringLiteral("week2"));
    UiTest::Click(UiTest::Find<QPushButton>(&dialog, QStringLiteral("cmdOK")));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.form().Result().outputFile, QStringLiteral("/home/pat/week2.pdf"));
    VERIFY_PROMPTS(p);
}

void TstFPrinter::withoutPrintersOnlyPdf() {
    ScriptedPrompts p;
    FPrinter dialog({}, QString(), Report(QStringLiteral("TBASE02")), QStringLiteral("/srv"));
    auto* printer = UiTest::Find<QComboBox>(&dialog, QStringLiteral("cboPrinter"));
    QCOMPARE(printer->count(), 1);
    // With no printers the PDF entry is the only one and is selected from the start, so the result
    // has its file before anything is chosen or even shown.
    QCOMPARE(dialog.form().Result().outputFile, QStringLiteral("/srv/TBASE02.pdf"));
    VERIFY_PROMPTS(p);
}

void TstFPrinter::shownByTheProgramsPrompts() {
    // The program's prompts show this dialog for every report; OK gives its choice.
    GuiPrompts prompts;
    bool seen = false;
    // ChoosePrinter() blocks in the dialog's own event loop, so the clicks are queued beforehand
    // and run inside that loop. If some other window is active then, "seen" stays false and the
    // test fails below.
    QTimer::singleShot(0, [&seen] {
        auto* dialog = qobject_cast<FPrinter*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = true;
        UiTest::Click(UiTest::Find<QCheckBox>(dialog, QStringLiteral("chkPrintToFile")));
        UiTest::Click(UiTest::Find<QPushButton>(dialog, QStringLiteral("cmdOK")));
    });
    const auto answer = prompts.ChoosePrinter(Report(QStringLiteral("RANK02")));
    QVERIFY(seen);
    // Checked before the answer is used, since a cancelled dialog gives none.
    QVERIFY(answer);
    QVERIFY(answer->printToFile);

    // A single shot timer fires once, so the second dialog needs one of its own. This one clicks
    // Cancel, and ChoosePrinter() must then return no setup at all.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<FPrinter*>(QApplication::activeModalWidget()))
            UiTest::Click(UiTest::Find<QPushButton>(dialog, QStringLiteral("cmdCancel")));
    });
    QVERIFY(!prompts.ChoosePrinter(Report(QStringLiteral("RANK02"))));
}

QTEST_MAIN(TstFPrinter)
#include "tst_fprinter.moc"
