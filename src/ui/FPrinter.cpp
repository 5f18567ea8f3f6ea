/*
 * Builds the print dialog and keeps it in step with m_form, a CPrintSetupForm that holds the
 * choices and decides which controls are enabled. What the user does goes to m_form through its
 * Select and Set calls, and Repaint copies the form's state back into the widgets where other
 * controls may be affected. FormLoad runs the dialog modally and takes the result from m_form, not
 * from the widgets. On OK, accept comes first and keeps the window open as long as m_form has a
 * refusal.
 */
#include "FPrinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "GuiPrompts.h"
#include "Twips.h"
#include "UiHelpers.h"

FPrinter::FPrinter(const QStringList& printers, const QString& defaultPrinter,
                   const Prompts::PrintSetup& initial, const QString& folder, QWidget* parent)
    : QDialog(parent), m_form(printers, defaultPrinter, initial, folder) {
    setObjectName(QStringLiteral("FPrinter"));
    setWindowTitle(QStringLiteral("Print"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(Twips(240), Twips(240), Twips(240), Twips(180));
    main->setSpacing(Twips(120));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(Twips(120));
    grid->setVerticalSpacing(Twips(90));
    auto* printerLabel = new QLabel(QStringLiteral("&Printer:"), this);
    m_printer = new QComboBox(this);
    m_printer->setObjectName(QStringLiteral("cboPrinter"));
    m_printer->addItems(m_form.PrinterEntries());
    m_printer->setMinimumWidth(Twips(3600));
    printerLabel->setBuddy(m_printer);
    SetAccessible(m_printer, QStringLiteral("Printer"));
    m_properties = new QPushButton(QStringLiteral("P&roperties..."), this);
    m_properties->setObjectName(QStringLiteral("cmdProperties"));
    grid->addWidget(printerLabel, 0, 0);
    grid->addWidget(m_printer, 0, 1);
    grid->addWidget(m_properties, 0, 2);

    auto* pdfLabel = new QLabel(QStringLiteral("PDF &file:"), this);
    m_pdfFile = new QLineEdit(this);
    m_pdfFile->setObjectName(QStringLiteral("txtPdfFile"));
    m_pdfFile->setMinimumWidth(Twips(3600));
    pdfLabel->setBuddy(m_pdfFile);
    SetAccessible(m_pdfFile, QStringLiteral("PDF file"));
    m_browse = new QPushButton(QStringLiteral("&Browse..."), this);
    m_browse->setObjectName(QStringLiteral("cmdBrowse"));
    grid->addWidget(pdfLabel, 1, 0);
    grid->addWidget(m_pdfFile, 1, 1);
    grid->addWidget(m_browse, 1, 2);

    auto* paperLabel = new QLabel(QStringLiteral("P&aper:"), this);
    m_paper = new QComboBox(this);
    m_paper->setObjectName(QStringLiteral("cboPaper"));
    // The raw paper name is kept as item data beside the visible text. The empty name is shown as
    // "The printer's own", but the handler below passes on the empty string and Repaint finds the
    // entry by it, so the caption can be reworded freely.
    for (const QString& paper : CPrintSetupForm::PaperSizes())
        m_paper->addItem(paper.isEmpty() ? QStringLiteral("The printer's own") : paper, paper);
    paperLabel->setBuddy(m_paper);
    SetAccessible(m_paper, QStringLiteral("Paper"));
    grid->addWidget(paperLabel, 2, 0);
    grid->addWidget(m_paper, 2, 1, Qt::AlignLeft);

    m_toFile = new QCheckBox(QStringLiteral("Print to &text file"), this);
    m_toFile->setObjectName(QStringLiteral("chkPrintToFile"));
    grid->addWidget(m_toFile, 3, 1, 1, 2, Qt::AlignLeft);
    main->addLayout(grid);

    auto* lower = new QHBoxLayout;
    lower->setSpacing(Twips(240));
    auto* copiesBox = new QGroupBox(QStringLiteral("Copies"), this);
    auto* copiesLayout = new QHBoxLayout(copiesBox);
    auto* copiesLabel = new QLabel(QStringLiteral("Number of &copies:"), copiesBox);
    m_copies = new QSpinBox(copiesBox);
    m_copies->setObjectName(QStringLiteral("txtCopies"));
    m_copies->setRange(1, CPrintSetupForm::kMaxCopies);
    copiesLabel->setBuddy(m_copies);
    SetAccessible(m_copies, QStringLiteral("Number of copies"));
    copiesLayout->addWidget(copiesLabel);
    copiesLayout->addWidget(m_copies);
    lower->addWidget(copiesBox);

    auto* orientation = new QGroupBox(QStringLiteral("Orientation"), this);
    auto* orientationLayout = new QVBoxLayout(orientation);
    m_portrait = new QRadioButton(QStringLiteral("P&ortrait"), orientation);
    m_portrait->setObjectName(QStringLiteral("optPortrait"));
    m_landscape = new QRadioButton(QStringLiteral("&Landscape"), orientation);
    m_landscape->setObjectName(QStringLiteral("optLandscape"));
    orientationLayout->addWidget(m_portrait);
    orientationLayout->addWidget(m_landscape);
    lower->addWidget(orientation);
    main->addLayout(lower);

    auto* note = new QLabel(
        QStringLiteral("The ranking and All Picks reports always print in landscape."), this);
    note->setObjectName(QStringLiteral("lblOrientationNote"));
    note->setWordWrap(true);
    note->setVisible(m_form.LandscapeOnly());
    main->addWidget(note);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    main->addWidget(buttons);

    // activated comes only from the user's choice, not from setCurrentIndex. The form gets the
    // bare index, so the combo has to keep the order of PrinterEntries.
    connect(m_printer, &QComboBox::activated, this, [this](int index) {
        m_form.SelectPrinter(index);
        Repaint();
    });
    connect(m_paper, &QComboBox::activated, this, [this](int index) {
        m_form.SetPaperSize(m_paper->itemData(index).toString());
        Repaint();
    });
    connect(m_toFile, &QCheckBox::toggled, this, [this](bool on) {
        m_form.SetPrintToFile(on);
        Repaint();
    });
    // editingFinished comes on Enter or when the box loses the focus, not on each key, so m_form
    // can lag behind the typed text until then.
    connect(m_pdfFile, &QLineEdit::editingFinished, this, [this] {
        m_form.SetPdfFile(m_pdfFile->text());
        Repaint();
    });
    connect(m_copies, &QSpinBox::valueChanged, this, [this](int v) { m_form.SetCopies(v); });
    // One connection serves both buttons. They share a parent and so exclude each other: choosing
    // Portrait switches Landscape off, which arrives here as false.
    connect(m_landscape, &QRadioButton::toggled, this,
            [this](bool on) { m_form.SetLandscape(on); });
    connect(m_browse, &QPushButton::clicked, this, &FPrinter::Browse);
    connect(m_properties, &QPushButton::clicked, this, &FPrinter::Properties);
    connect(buttons, &QDialogButtonBox::accepted, this, &FPrinter::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Repaint();
}

// Shows the form's state in the widgets. Without the blockers, setChecked and setValue would run
// the handlers above, which write to m_form and may call Repaint again from within itself.
// m_pdfFile needs no blocker, as setText doesn't emit editingFinished.
void FPrinter::Repaint() {
    const QSignalBlocker b1(m_printer), b2(m_toFile), b3(m_copies), b4(m_portrait), b5(m_landscape),
        b6(m_paper);
    m_printer->setCurrentIndex(m_form.PrinterIndex());
    // findData gives -1 for a paper that isn't in the list; the combo then shows no selection
    // while m_form keeps its value.
    m_paper->setCurrentIndex(m_paper->findData(m_form.PaperSize()));
    m_toFile->setChecked(m_form.PrintToFile());
    // setText moves the cursor to the end and drops the undo history, so an unchanged text is left
    // alone.
    if (m_pdfFile->text() != m_form.PdfFile())
        m_pdfFile->setText(m_form.PdfFile());
    m_pdfFile->setEnabled(m_form.PdfFileEnabled());
    m_browse->setEnabled(m_form.PdfFileEnabled());
    m_properties->setEnabled(m_form.PropertiesEnabled());
    m_copies->setValue(m_form.Copies());
    m_copies->setEnabled(m_form.CopiesEnabled());
    // Qt ignores setChecked(false) on the checked button of an exclusive pair, so the call that
    // passes true makes the change. From portrait to landscape this line does nothing, and the
    // next one checks Landscape and thereby unchecks Portrait.
    m_portrait->setChecked(!m_form.Landscape());
    m_landscape->setChecked(m_form.Landscape());
    m_portrait->setEnabled(m_form.OrientationEnabled());
    m_landscape->setEnabled(m_form.OrientationEnabled());
}

void FPrinter::Browse() {
    Prompts::FileDialog dialog;
    dialog.title = QStringLiteral("PDF File");
    // For C:/Reports/week.pdf the chooser starts in C:/Reports.
    dialog.initialDir = QFileInfo(m_form.PdfFile()).absolutePath();
    dialog.fileName = m_form.PdfFile();
    dialog.filter = QStringLiteral("PDF Files (*.pdf)");
    dialog.save = true;
    if (const auto file = prompts().ChooseFile(dialog)) {
        m_form.SetPdfFile(*file);
        Repaint();
    }
}

// The system's dialog starts from the choices made so far. An empty result changes nothing;
// otherwise Repaint has to follow, since Apply takes over a whole setup at once.
void FPrinter::Properties() {
    if (const auto setup = GuiPrompts::SystemPrintDialog(m_form.Result(), this)) {
        m_form.Apply(*setup);
        Repaint();
    }
}

// Takes the PDF box's text once more, so that the check sees what is on screen. With a refusal it
// returns before QDialog::accept, so exec goes on and the user can correct the entry.
void FPrinter::accept() {
    m_form.SetPdfFile(m_pdfFile->text());
    const QString refusal = m_form.Refusal();
    if (!refusal.isEmpty()) {
        prompts().Message(refusal);
        m_pdfFile->setFocus();
        return;
    }
    QDialog::accept();
}

// Fixes the size just before showing, when the widgets have their contents. After a cancel the
// caller gets nothing, although m_form still holds the changed choices.
std::optional<Prompts::PrintSetup> FPrinter::FormLoad() {
    adjustSize();
    setFixedSize(sizeHint());
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return m_form.Result();
}
