#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "ReportPrinter.h"

// A printer that prints nothing and records every output, for tests of the printed reports.
//
// Its metrics are simple and exact, so a test can work out every position by hand: every
// character is fontSize x 12 twips wide (10 point: 120 twips, twelve to the inch) whatever the
// font, bold or not; a line is fontSize x 24 twips high (10 point: 240 twips, six lines to the
// inch). The printable area is 11520 x 15120 twips (8 x 10.5 inches) upright and the same turned
// on its side in landscape.
//
// Every text, line, box, new page, end of document and change of orientation is recorded as a
// Call, together with the position, the font and the page and document it went to. Pages and
// documents follow the rules of ReportPrinter: an empty page at the end of a document does not
// count, and a document without any output is not a document.
class RecordingPrinter : public ReportPrinter {
  public:
    struct Options {
        QStringList fonts{QStringLiteral("Arial"), QStringLiteral("Courier New"),
                          QStringLiteral("Times New Roman")};
        QString fontName = QStringLiteral("Courier New");  // the printer's own font
        double fontSize = 12;
        double width = 11520;  // printable area upright, twips
        double height = 15120;
        bool canLandscape = true;  // false: setLandscape(true) is refused
        int copies = 1;
    };

    struct Call {
        enum class Kind { Text, Line, Box, NewPage, EndDoc, Orientation };
        Kind kind = Kind::Text;
        QString text;           // Text: the text; Orientation: "landscape" or "portrait"
        double x = 0, y = 0;    // Text: top left; Line: start; Box: top left
        double x2 = 0, y2 = 0;  // Line: end; Box: width and height
        QString fontName;
        double fontSize = 0;
        bool bold = false, italic = false, underline = false;
        int drawWidth = 1;
        int document = 1;  // the document, from 1, that the call went to
        int page = 1;      // the page of that document, from 1

        // A compact line for test failures, e.g. `text p1 (500,240) "Name:" Arial 10 b`.
        QString toString() const;
    };

    RecordingPrinter();
    explicit RecordingPrinter(Options options);

    // Everything recorded, in order.
    const QList<Call>& calls() const { return m_calls; }
    // The texts (Kind::Text) of document doc and page pg, in order; page 0: every page.
    QList<Call> textCalls(int doc = 1, int pg = 0) const;
    QStringList texts(int doc = 1, int pg = 0) const;
    // The documents ended by endDoc() that hold any output.
    int documentCount() const { return static_cast<int>(m_documentPages.size()); }
    // The number of printed pages of a finished document (1-based).
    int pageCount(int doc) const;
    // Forgets everything recorded (not the current font or position).
    void clearCalls();

    QStringList fonts() const override { return m_options.fonts; }
    QString fontName() const override { return m_fontName; }
    void setFontName(const QString& name) override { m_fontName = name; }
    double fontSize() const override { return m_fontSize; }
    void setFontSize(double points) override { m_fontSize = points; }
    bool bold() const override { return m_bold; }
    void setBold(bool on) override { m_bold = on; }
    bool italic() const override { return m_italic; }
    void setItalic(bool on) override { m_italic = on; }
    bool underline() const override { return m_underline; }
    void setUnderline(bool on) override { m_underline = on; }

    double currentX() const override { return m_x; }
    void setCurrentX(double x) override { m_x = x; }
    double currentY() const override { return m_y; }
    void setCurrentY(double y) override { m_y = y; }

    double scaleWidth() const override;
    double scaleHeight() const override;
    double textWidth(const QString& text) const override;
    double textHeight(const QString& text) const override;

    void printText(const QString& text) override;
    int drawWidth() const override { return m_drawWidth; }
    void setDrawWidth(int dots) override { m_drawWidth = dots; }
    void line(double x1, double y1, double x2, double y2) override;
    void box(double x, double y, double w, double h) override;
    void newPage() override;
    void endDoc() override;
    int page() const override { return m_page; }
    bool setLandscape(bool on) override;
    bool landscape() const override { return m_landscape; }
    int copies() const override { return m_options.copies; }

  private:
    Call state(Call::Kind kind) const;
    void draw(const Call& call);

    Options m_options;
    QString m_fontName;
    double m_fontSize;
    bool m_bold = false, m_italic = false, m_underline = false;
    double m_x = 0, m_y = 0;
    int m_drawWidth = 1;
    bool m_landscape = false;
    int m_document = 1;
    int m_page = 1;
    bool m_pageUsed = false;      // something drawn on the current page
    bool m_documentUsed = false;  // something drawn in the current document
    QList<Call> m_calls;
    QList<int> m_documentPages;  // printed pages of each finished document
};
