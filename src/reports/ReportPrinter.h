#pragma once

#include <QString>
#include <QStringList>

// The printer a printed report draws on: fonts, a current position, text extents, lines, boxes,
// pages and documents.
//
// Units: every position and extent is in twips (1440 to the inch), measured from the top left of
// the printable area; scaleWidth() and scaleHeight() are the size of that area. The next output
// goes to the current position (currentX, currentY).
//
// Text: printText() draws a text with its top at the current position and moves currentX past it
// (the line stays open). printLine() does the same and then ends the line: currentX
// goes back to 0 and currentY moves down by textHeight() of the current font;
// printLine() without a text is an empty line. Numbers are printed as texts made by PrintNumber
// (TextReport.h), which adds the blanks around a number.
//
// Lines and boxes are black, drawWidth() device dots thick (1 = the thinnest line); both leave
// the current position at their end point (for a box, its bottom right corner).
//
// Pages and documents: the first output of a document starts it. newPage() ends the page and puts
// the position at (0, 0); a page on which nothing is drawn before endDoc() is not printed, so a
// report whose last row started a new page prints no empty sheet. endDoc() ends the document and
// sends it to the printer (one print job, one PDF file); the next output starts a new document.
// Every document is printed once: a report that wants several copies prints itself once per copy.
//
// Errors: a printer that cannot print throws GavError (482, printer error); an output file that
// cannot be written throws GavError (75, path/file access).
class ReportPrinter {
  public:
    virtual ~ReportPrinter() = default;

    // The names of the fonts this printer can print, in its own order.
    virtual QStringList fonts() const = 0;

    // The current font. Changes apply to the next output and to the text extents.
    virtual QString fontName() const = 0;
    virtual void setFontName(const QString& name) = 0;
    // Size in points, as the printer took it.
    virtual double fontSize() const = 0;
    virtual void setFontSize(double points) = 0;
    virtual bool bold() const = 0;
    virtual void setBold(bool on) = 0;
    virtual bool italic() const = 0;
    virtual void setItalic(bool on) = 0;
    virtual bool underline() const = 0;
    virtual void setUnderline(bool on) = 0;

    // The position of the next output, twips.
    virtual double currentX() const = 0;
    virtual void setCurrentX(double x) = 0;
    virtual double currentY() const = 0;
    virtual void setCurrentY(double y) = 0;
    void moveTo(double x, double y) {
        setCurrentX(x);
        setCurrentY(y);
    }

    // The printable area, twips; they swap when the orientation changes.
    virtual double scaleWidth() const = 0;
    virtual double scaleHeight() const = 0;
    // The extent of text in the current font, twips. textHeight is the height of one line.
    virtual double textWidth(const QString& text) const = 0;
    virtual double textHeight(const QString& text) const = 0;

    // See the class comment.
    virtual void printText(const QString& text) = 0;
    void printLine(const QString& text = {}) {
        printText(text);
        endLine();
    }
    void endLine() {
        setCurrentX(0);
        setCurrentY(currentY() + textHeight(QStringLiteral("X")));
    }

    // Line width in device dots for line() and box().
    virtual int drawWidth() const = 0;
    virtual void setDrawWidth(int dots) = 0;
    // A line from (x1, y1) to (x2, y2).
    virtual void line(double x1, double y1, double x2, double y2) = 0;
    // The outline of a box with its top left corner at (x, y), width w and height h.
    virtual void box(double x, double y, double w, double h) = 0;

    virtual void newPage() = 0;
    virtual void endDoc() = 0;
    // The page of the current document that output goes to, from 1.
    virtual int page() const = 0;

    // Switches to landscape (true) or portrait (false) for the next page; false when the printer
    // cannot print in that orientation, which then stays as it was.
    virtual bool setLandscape(bool on) = 0;
    virtual bool landscape() const = 0;

    // The number of copies chosen for the report; informational (see the class comment).
    virtual int copies() const = 0;
};
