/*
 * Loads a set of HTML pages into memory and shows them in a window with a contents list, a keyword
 * search and a page view. The shipped book is built once, on first use, and a page's position in
 * pages() ties the parts together: contents rows, index entries and the current page. List choices
 * and searches lead to ShowPage, which loads the page's address into the browser. Links and the
 * Back button change the browser directly, and its sourceChanged signal brings the contents list
 * and m_page back in step.
 */
#include "FHelp.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

#include "Twips.h"
#include "UiHelpers.h"

namespace {

QString ReadText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// The content of <meta name="name" content="...">.
QString Meta(const QString& html, const QString& name) {
    // Finds the tag only with name before content and both values in double quotes; letter case
    // does not matter.
    const QRegularExpression re(
        QStringLiteral("<meta\\s+name=\"%1\"\\s+content=\"([^\"]*)\"").arg(name),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(html);
    return m.hasMatch() ? m.captured(1) : QString();
}

}  // namespace

HelpBook::HelpBook(const QString& folder) : m_folder(folder) {
    const QStringList lines =
        ReadText(folder + QStringLiteral("/contents.txt")).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // Trimming also takes off the carriage return that a CRLF file leaves after the split at
        // the newline.
        const QString file = line.trimmed();
        if (file.isEmpty() || file.startsWith(QLatin1Char('#')))
            continue;
        const QString html = ReadText(folder + QLatin1Char('/') + file);
        // A listed page without text gets no entry, so page numbers count the loaded pages, not
        // the lines of contents.txt.
        if (html.isEmpty())
            continue;
        Page page;
        page.file = file;
        QTextDocument doc;
        doc.setHtml(html);
        page.title = doc.metaInformation(QTextDocument::DocumentTitle);
        if (page.title.isEmpty())
            page.title = file;
        page.text = doc.toPlainText();
        for (const QString& k : Meta(html, QStringLiteral("keywords")).split(QLatin1Char(',')))
            if (!k.trimmed().isEmpty())
                page.keywords << k.trimmed();
        // Text that is no number converts to 0 and is dropped: "41005, x" yields only 41005.
        for (const QString& t : Meta(html, QStringLiteral("topics")).split(QLatin1Char(',')))
            if (const int n = t.trimmed().toInt(); n > 0)
                page.topics << n;
        m_pages << page;
    }
    for (int i = 0; i < m_pages.size(); ++i)
        for (const QString& k : std::as_const(m_pages[i].keywords))
            m_index.append({k, i});
    // Entries were added in contents order, and the stable sort keeps that order where two pages
    // share a keyword.
    std::stable_sort(m_index.begin(), m_index.end(), [](const IndexEntry& a, const IndexEntry& b) {
        return a.keyword.compare(b.keyword, Qt::CaseInsensitive) < 0;
    });
}

// Q_INIT_RESOURCE declares a global function where it is used, so this wrapper must stay outside
// any namespace.
static void LoadHelpResource() {
    Q_INIT_RESOURCE(help);
}

const HelpBook& HelpBook::Shipped() {
    // Statics in a function are initialised once and in order, so the resource is registered
    // before the book reads from it.
    static const bool loaded = (LoadHelpResource(), true);
    Q_UNUSED(loaded);
    static const HelpBook book(QStringLiteral(":/help"));
    return book;
}

// If two pages list the topic, the first in contents order wins.
int HelpBook::PageForTopic(int topic) const {
    for (int i = 0; i < m_pages.size(); ++i)
        if (m_pages[i].topics.contains(topic))
            return i;
    return -1;
}

QList<HelpBook::IndexEntry> HelpBook::Search(const QString& text) const {
    const QString t = text.trimmed();
    QList<IndexEntry> found;
    // Every string contains the empty string, so empty text collects the whole index and returns
    // before the page texts are scanned. For other text a page can appear twice, once under its
    // keyword and once for its text.
    for (const IndexEntry& e : m_index)
        if (e.keyword.contains(t, Qt::CaseInsensitive))
            found << e;
    if (t.isEmpty())
        return found;
    for (int i = 0; i < m_pages.size(); ++i)
        if (m_pages[i].text.contains(t, Qt::CaseInsensitive) ||
            m_pages[i].title.contains(t, Qt::CaseInsensitive))
            found.append({QString(), i});
    return found;
}

QString HelpBook::Url(int page) const {
    // With the folder ":/help" the address of login.html becomes "qrc:/help/login.html"; a number
    // out of range gives an empty string.
    if (page < 0 || page >= m_pages.size())
        return {};
    return QStringLiteral("qrc") + m_folder + QLatin1Char('/') + m_pages[page].file;
}

FHelp::FHelp(QWidget* parent) : QDialog(parent, Qt::Window) {
    setObjectName(QStringLiteral("FHelp"));
    setWindowTitle(QStringLiteral("GAV 96 Help"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Twips(120), Twips(120), Twips(120), Twips(120));
    auto* splitter = new QSplitter(this);
    layout->addWidget(splitter);

    m_tabs = new QTabWidget(splitter);
    m_tabs->setObjectName(QStringLiteral("tabHelp"));
    m_lstContents = new QListWidget(m_tabs);
    m_lstContents->setObjectName(QStringLiteral("lstContents"));
    SetAccessible(m_lstContents, QStringLiteral("Contents"));
    const HelpBook& book = HelpBook::Shipped();
    for (const HelpBook::Page& p : book.pages())
        m_lstContents->addItem(p.title);
    m_tabs->addTab(m_lstContents, QStringLiteral("&Contents"));

    auto* searchPage = new QWidget(m_tabs);
    auto* searchLayout = new QVBoxLayout(searchPage);
    auto* lblSearch = new QLabel(QStringLiteral("&Type a word to look for:"), searchPage);
    lblSearch->setObjectName(QStringLiteral("lblSearch"));
    lblSearch->setWordWrap(true);
    m_txtSearch = new QLineEdit(searchPage);
    m_txtSearch->setObjectName(QStringLiteral("txtSearch"));
    m_txtSearch->setClearButtonEnabled(true);
    lblSearch->setBuddy(m_txtSearch);
    SetAccessible(m_txtSearch, QStringLiteral("Type a word to look for"));
    m_lstIndex = new QListWidget(searchPage);
    m_lstIndex->setObjectName(QStringLiteral("lstIndex"));
    SetAccessible(m_lstIndex, QStringLiteral("Index"));
    m_lstIndex->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lstIndex->setTextElideMode(Qt::ElideRight);
    searchLayout->addWidget(lblSearch);
    searchLayout->addWidget(m_txtSearch);
    searchLayout->addWidget(m_lstIndex);
    m_tabs->addTab(searchPage, QStringLiteral("&Search"));
    m_tabs->setMinimumWidth(Twips(3900));

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    auto* cmdBack = new QPushButton(QStringLiteral("&Back"), right);
    cmdBack->setObjectName(QStringLiteral("cmdBack"));
    cmdBack->setEnabled(false);
    auto* cmdClose = new QPushButton(QStringLiteral("Close"), right);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // Return in the search box opens the entry found; it presses no button.
    cmdBack->setAutoDefault(false);
    cmdClose->setAutoDefault(false);
    bar->addWidget(cmdBack);
    bar->addStretch(1);
    bar->addWidget(cmdClose);
    m_txtTopic = new QTextBrowser(right);
    m_txtTopic->setObjectName(QStringLiteral("txtTopic"));
    m_txtTopic->setOpenLinks(true);
    SetAccessible(m_txtTopic, QStringLiteral("Help page"));
    rightLayout->addLayout(bar);
    rightLayout->addWidget(m_txtTopic);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);

    connect(m_lstContents, &QListWidget::currentRowChanged, this, &FHelp::ShowPage);
    connect(m_txtSearch, &QLineEdit::textChanged, this, &FHelp::search);
    connect(m_txtSearch, &QLineEdit::returnPressed, this, [this] {
        if (m_lstIndex->count() > 0)
            openIndexEntry(m_lstIndex->currentRow() >= 0 ? m_lstIndex->currentRow() : 0);
    });
    // currentRowChanged is silent when the user picks the row that is already current, so
    // activation and clicks are connected too; they bring its page back after a link has led
    // elsewhere.
    connect(m_lstIndex, &QListWidget::currentRowChanged, this, &FHelp::openIndexEntry);
    connect(m_lstIndex, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { openIndexEntry(m_lstIndex->row(item)); });
    connect(m_lstIndex, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { openIndexEntry(m_lstIndex->row(item)); });
    connect(m_txtTopic, &QTextBrowser::backwardAvailable, cmdBack, &QPushButton::setEnabled);
    connect(cmdBack, &QPushButton::clicked, m_txtTopic, &QTextBrowser::backward);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    // Reached by links and Back as well as by ShowPage. fileName() leaves out path and fragment,
    // so "qrc:/help/login.html#top" matches "login.html". The blocker keeps the new row from
    // calling ShowPage and setting the source again.
    connect(m_txtTopic, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        const QList<HelpBook::Page>& pages = HelpBook::Shipped().pages();
        for (int i = 0; i < pages.size(); ++i)
            if (url.fileName() == pages[i].file) {
                m_page = i;
                const QSignalBlocker block(m_lstContents);
                m_lstContents->setCurrentRow(i);
            }
    });

    // Fills the index with every keyword; empty text opens no page.
    search(QString());
    resize(TwipsSize(10800, 7200));
}

// A number out of range has an empty address, and the page shown stays.
void FHelp::ShowPage(int page) {
    const QString url = HelpBook::Shipped().Url(page);
    if (url.isEmpty())
        return;
    m_page = page;
    m_txtTopic->setSource(QUrl(url));
    const QSignalBlocker block(m_lstContents);
    m_lstContents->setCurrentRow(page);
}

QString FHelp::PageTitle() const {
    const QList<HelpBook::Page>& pages = HelpBook::Shipped().pages();
    return m_page >= 0 && m_page < pages.size() ? pages[m_page].title : QString();
}

void FHelp::ShowTopic(int topic) {
    const int page = HelpBook::Shipped().PageForTopic(topic);
    if (page < 0) {
        ShowContents();
        return;
    }
    m_tabs->setCurrentIndex(0);
    ShowPage(page);
}

void FHelp::ShowContents() {
    m_tabs->setCurrentIndex(0);
    // Keeps the page last shown; before the first one, m_page is -1 and page 0 opens.
    ShowPage(m_page >= 0 ? m_page : 0);
    m_lstContents->setFocus(Qt::OtherFocusReason);
}

void FHelp::ShowSearch() {
    if (m_page < 0)
        ShowPage(0);
    m_tabs->setCurrentIndex(1);
    m_txtSearch->setFocus(Qt::OtherFocusReason);
    // Typing then replaces the former word.
    m_txtSearch->selectAll();
}

void FHelp::search(const QString& text) {
    const HelpBook& book = HelpBook::Shipped();
    // Row n of m_lstIndex stands for m_found[n], so both are replaced together. Signals are
    // blocked while the list is refilled, or clear() and setCurrentRow() could open pages halfway
    // through.
    m_found = book.Search(text);
    {
        const QSignalBlocker block(m_lstIndex);
        m_lstIndex->clear();
        for (const HelpBook::IndexEntry& e : std::as_const(m_found)) {
            const QString title = book.pages().at(e.page).title;
            // The two-argument arg() fills both places in one pass, so a "%1" typed by the user
            // stays as typed. Keyword "spread" on a page titled "Picks" reads "spread – Picks".
            const QString entry =
                e.keyword.isEmpty()
                    ? QStringLiteral("%1 (mentions \u201c%2\u201d)").arg(title, text.trimmed())
                    : QStringLiteral("%1 \u2013 %2").arg(e.keyword, title);
            m_lstIndex->addItem(entry);
            m_lstIndex->item(m_lstIndex->count() - 1)->setToolTip(entry);
        }
        if (m_lstIndex->count() > 0)
            m_lstIndex->setCurrentRow(0);
    }
    // What the user typed shows its first find at once.
    if (!text.trimmed().isEmpty() && !m_found.isEmpty())
        openIndexEntry(0);
}

void FHelp::openIndexEntry(int row) {
    if (row >= 0 && row < m_found.size())
        ShowPage(m_found[row].page);
}
