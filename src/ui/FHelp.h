#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;

// The help pages shipped in the program's resource (edited as HTML files in docs/help): the
// contents in their order, each page's title, keywords and the window topics it answers.
class HelpBook {
  public:
    struct Page {
        QString file;  // "login.html"
        QString title;
        QStringList keywords;
        QList<int> topics;  // window topic numbers, e.g. 41005
        QString text;       // the page as plain text, for the search
    };
    struct IndexEntry {
        QString keyword;
        int page = -1;
    };

    // The book of the resource ":/help".
    static const HelpBook& Shipped();
    // Reads a book from a folder holding contents.txt and the pages it lists.
    explicit HelpBook(const QString& folder);

    const QList<Page>& pages() const { return m_pages; }
    // The page of a window topic; -1 when no page has it.
    int PageForTopic(int topic) const;
    // Keywords containing text (letter case ignored), in alphabetical order, then the pages whose
    // text holds it (keyword empty); every keyword when text is empty.
    QList<IndexEntry> Search(const QString& text) const;
    QString Url(int page) const;

  private:
    QString m_folder;
    QList<Page> m_pages;
    QList<IndexEntry> m_index;
};

// The help viewer: the contents, a keyword search and the page.
class FHelp : public QDialog {
    Q_OBJECT
  public:
    explicit FHelp(QWidget* parent = nullptr);

    void ShowTopic(int topic);
    void ShowContents();
    void ShowSearch();
    void ShowPage(int page);
    // The title of the page shown.
    QString PageTitle() const;

  private:
    void search(const QString& text);
    void openIndexEntry(int row);

    QTabWidget* m_tabs = nullptr;
    QListWidget* m_lstContents = nullptr;
    QLineEdit* m_txtSearch = nullptr;
    QListWidget* m_lstIndex = nullptr;
    QTextBrowser* m_txtTopic = nullptr;
    QList<HelpBook::IndexEntry> m_found;
    int m_page = -1;
};
