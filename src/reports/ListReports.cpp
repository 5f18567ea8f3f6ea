#include "ListReports.h"

#include <QScopeGuard>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "TextReport.h"
#include "base/GavError.h"
#include "base/PoolConstants.h"
#include "engine/WeekRanking.h"
#include "engine/YearTotals.h"
#include "model/CWeek.h"
#include "model/Picks.h"

namespace {

constexpr int kWideReport = 120;         // text columns of the All Picks and ranking reports
constexpr int kNarrowReport = 80;        // text columns of the touched-base report
constexpr int kGridColumn = 25;          // text column of the All Picks grid
constexpr int kMonColumn = 103;          // text column of the Monday night guess
constexpr int kRankColumn = 110;         // text column of the rank
constexpr int kAllPicksRows = 40;        // heading again once the row counter is past this
constexpr int kTouchedRows = 55;         // the same for the touched-base report
constexpr double kAllPicksSize = 8;      // points, the whole printed All Picks report
constexpr double kRankSize = 10;         // points, the printed ranking report
constexpr int kNameLength = 20;          // player names in the All Picks report
constexpr double kSmallestListSize = 5;  // the list reports' font gives way down to this size

constexpr int kDashCount = 89;  // the line under each All Picks row

using GridBuffer = QVarLengthArray<char, 128>;

// The decimal digits of value (a minus sign first when negative) at text, as QString::number
// writes them; gives their count. A grid line writes one such number a game.
int DecimalText(int value, char* text) {
    char digits[12];
    int n = 0;
    unsigned int x =
        value < 0 ? 0U - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
    do {
        digits[n++] = static_cast<char>('0' + x % 10);
        x /= 10;
    } while (x > 0);
    int length = 0;
    if (value < 0)
        text[length++] = '-';
    while (n > 0)
        text[length++] = digits[--n];
    return length;
}

constexpr int kFixedTextRoom = 40;

// A fixed-point form: rounded half away from zero to `decimals`, grouped in thousands with ","
// when asked, without the "0" before the point when leadingZero is false.
struct FixedForm {
    int decimals;
    bool grouping;
    bool leadingZero;
};
constexpr FixedForm kRatioForm{3, false, false};  // FormatRatio
constexpr FixedForm kAmountForm{2, true, true};   // FormatAmount

// The text of value in that form at text (room for kFixedTextRoom) for every amount a pool has
// (below 10^15 of its last decimal, at most 6 decimals); gives its length, or -1 for other
// values. The digits are written backwards from the whole number of hundredths (or
// thousandths), which the reports do for every row.
int FixedText(double value, FixedForm form, char* text) {
    static constexpr double kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const auto [decimals, grouping, leadingZero] = form;
    if (decimals < 0 || decimals > 6)
        return -1;
    const double scaled = std::round(std::fabs(value) * kScale[decimals]);
    if (!(scaled < 1e15))
        return -1;
    const bool negative = value < 0 && scaled != 0;
    int n = 0;
    auto x = static_cast<qint64>(scaled);
    for (int i = 0; i < decimals; ++i, x /= 10)
        text[n++] = static_cast<char>('0' + x % 10);
    text[n++] = '.';
    if (x == 0 && leadingZero)
        text[n++] = '0';
    for (int k = 0; x > 0; ++k, x /= 10) {
        if (grouping && k > 0 && k % 3 == 0)
            text[n++] = ',';
        text[n++] = static_cast<char>('0' + x % 10);
    }
    if (negative)
        text[n++] = '-';
    std::reverse(text, text + n);
    return n;
}

// Fixed-point text of a number in that form.
QString FormatFixed(double value, FixedForm form) {
    const auto [decimals, grouping, leadingZero] = form;
    char text[kFixedTextRoom];
    const int n = FixedText(value, form, text);
    if (n >= 0)
        return QString::fromLatin1(text, n);
    const double scaled = std::round(std::fabs(value) * std::pow(10.0, decimals));
    const bool negative = value < 0 && scaled != 0;
    QString digits = QString::number(scaled, 'f', 0);
    if (digits.size() <= decimals)
        digits.prepend(QString(decimals + 1 - digits.size(), QLatin1Char('0')));
    QString whole = digits.left(digits.size() - decimals);
    if (!leadingZero && whole == QLatin1String("0"))
        whole.clear();
    if (grouping)
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char(','));
    const QString sign = negative ? QStringLiteral("-") : QString();
    return sign + whole + QLatin1Char('.') + digits.right(decimals);
}

// Where the All Picks text report puts things: a grid cell of five characters (two a club) or,
// with a rating points table above 99, of seven (three a club). The columns after the grid are
// laid out for 15 game rows of five characters; a wider cell or more rows move them and widen
// the report by the extra characters of the week's rows.
struct PicksLayout {
    // The defaults fit the five-character cell. PicksLayoutOf moves them all by the same amount,
    // so the guess and the rank stay seven columns apart.
    int cell = 5;
    int mon = kMonColumn;
    int rank = kRankColumn;
    int dashes = kDashCount;
    int width = kWideReport;
};

PicksLayout PicksLayoutOf(const CRules& rules, int rows) {
    PicksLayout l;
    l.cell = PicksCellWidth(rules);
    const int extra = l.cell * rows - 5 * kDefaultGameRows;
    l.mon += extra;
    l.rank += extra;
    l.dashes += extra;
    l.width += extra;
    return l;
}
// The All Picks column after the Monday night guess holds the sheet's weekly rank.
const QString kRankHeading = QStringLiteral("Week");
const QString kLandscapeRefused = QStringLiteral(
    "Printer doesn't support landscape printing. Select another printer or print to file.");

// Turns the printer to landscape; a printer that cannot is refused with a message.
bool Landscape(ReportPrinter& p) {
    // Callers must stop on false: the picks report throws ReportStopped, the printed ranking
    // returns false.
    if (p.setLandscape(true))
        return true;
    prompts().Message(kLandscapeRefused);
    return false;
}

// The week's sheets from the database, sorted by player name; gives the names in that order.
QStringList LoadSortedByName(const ReportInputs& in, CWeek& week) {
    week.m_SheetList.Fetch(in.db, week.WeekId(), week.WeekStatus());
    return SortByName(week.m_SheetList, in.players);
}

// Runs a report body, showing a GavError; false when it stopped.
bool Trapped(const std::function<void()>& body) {
    // The two exceptions differ in what the user sees: a GavError is displayed here, a
    // ReportStopped ends the report quietly, as after the landscape refusal, which has already
    // given its message. Other exceptions pass through.
    try {
        body();
        return true;
    } catch (const GavError& e) {
        ShowError(e);
    } catch (const ReportStopped&) {
    }
    return false;
}

// A blank stands in for a letter past the end, so a two-letter abbreviation still fills its place
// in the third heading line and the grid below stays aligned.
QChar Letter(const QString& abbrev, int k) {
    return k < abbrev.size() ? abbrev.at(k) : QLatin1Char(' ');
}

// ---- All Picks --------------------------------------------------------------------------

QString AllPicksTitle(const CRules& rules, const CWeek& week) {
    return (rules.ConRating() ? QStringLiteral("All Picks Report with Confidence Rating Points - ")
                              : QStringLiteral("All Picks Report - ")) +
           week.WeekName();
}

// One narrow paper column per character of a grid line, measured in bold, after the name column,
// which is wide enough for the sample name and for widestName (printed from x = 500) with a
// space to spare.
void SetPicksColumns(ReportOutput& out, int positions, double widestName) {
    ReportPrinter& p = out.printer();
    QList<int>& cols = out.state().reportColumns;
    const double space = p.textWidth(QStringLiteral(" "));
    p.setBold(true);
    cols.resize(positions + 1);
    cols[0] = RoundHalfEven(std::max(100 + p.textWidth(QStringLiteral("HiHoLongNameSilverAway")),
                                     500 + widestName + space));
    for (int i = 1; i <= positions; ++i)
        cols[i] = RoundHalfEven(cols[i - 1] + p.textWidth(QStringLiteral("D")));
    p.setBold(false);
}

// Prints a grid line of cells `cell` characters wide on the current line, each "|" and each
// club's characters at the paper column of its first character.
void PrintPicksGrid(ReportPrinter& p, const QString& gridLine, int positions,
                    const QList<int>& cols, int cell) {
    // Characters of one club in a cell, the bar taken off: (5 - 1) / 2 = 2, or (7 - 1) / 2 = 3.
    const int club = (cell - 1) / 2;
    for (int i = 1; i <= positions; ++i) {
        QString text;
        // Place within the cell, 0 being its left bar. With a cell of 5, i = 1 prints the bar, i =
        // 2 the two away characters and i = 4 the two home characters; i = 3 and i = 5 are already
        // covered by those pairs and print nothing. At i = 6 the next bar follows.
        const int r = (i - 1) % cell;
        if (r == 0)
            text = gridLine.mid(i - 1, 1);
        else if (r == 1 || r == 1 + club)
            text = gridLine.mid(i - 1, club);
        // Positions runs ten past the last game, beyond the end of the grid line, where mid gives
        // an empty text.
        if (text.isEmpty())
            continue;
        p.setCurrentX(cols.at(i));
        p.printText(text);
    }
}

// Needs the columns of SetPicksColumns and the three lines of PicksHeaderLines. The guess and the
// rank stand at offsets 3 and 8 after the last game's cell, within the ten spare positions that
// AllPicksReport adds; rows use the same offsets.
void PrintAllPicksHeading(ReportOutput& out, const QString& title, const QStringList& header, int n,
                          int positions, int cell) {
    ReportPrinter& p = out.printer();
    const QList<int>& cols = out.state().reportColumns;
    p.setBold(true);
    p.printLine();
    out.PrintCentredTitle(title);
    p.printLine();
    PrintPicksGrid(p, header[0], positions, cols, cell);
    p.endLine();
    PrintPicksGrid(p, header[1], positions, cols, cell);
    p.setCurrentX(cols.at(cell * n + 3));
    p.printText(QStringLiteral("Mon"));
    p.setCurrentX(cols.at(cell * n + 8));
    p.printText(kRankHeading);
    p.endLine();
    p.setCurrentX(500);
    p.printText(QStringLiteral("Player"));
    PrintPicksGrid(p, header[2], positions, cols, cell);
    p.setCurrentX(cols.at(cell * n + 3));
    p.printText(QStringLiteral("Points"));
    p.setCurrentX(cols.at(cell * n + 8));
    p.printText(QStringLiteral("Rank"));
    // The y position is worked out and set by hand to leave 25 units under the text. The rule is
    // drawn there and the first row starts at the same height.
    const double y = p.currentY() + p.textHeight(QStringLiteral("|")) + 25;
    p.setCurrentY(y);
    p.line(500, y, p.scaleWidth() - 500, y);
    p.setBold(false);
}

// Puts the printed All Picks report on its font size and columns: 8 point when the name column,
// the grid, the Monday night guess and the rank fit between the page's left edge and 500 twips
// before its right edge (where the row lines end), else the largest size at which they do.
void FitAllPicks(ReportOutput& out, const QStringList& names, const CWeek& week,
                 const QString& title, int n, int positions, int cell) {
    ReportPrinter& p = out.printer();
    QStringList shown;
    shown.reserve(names.size());
    for (const QString& name : names)
        shown << name.left(kNameLength);
    int widestRank = 0, widestGuess = 0;
    for (const CSheetList::Ptr& sheet : week.m_SheetList) {
        widestRank = std::max(widestRank, std::abs(static_cast<int>(sheet->Rank())));
        widestGuess = std::max(widestGuess, std::abs(static_cast<int>(sheet->TieBreakerPoints())));
    }
    for (double s = kAllPicksSize; s >= kSmallestListSize; s -= 0.5) {
        p.setFontSize(s);
        double widestName = 0;
        for (const QString& name : std::as_const(shown))
            widestName = std::max(widestName, p.textWidth(name));
        SetPicksColumns(out, positions, widestName);
        QList<int>& cols = out.state().reportColumns;
        p.setBold(true);
        const double labels =
            std::max(p.textWidth(QStringLiteral("Rank")), p.textWidth(kRankHeading));
        const double points =
            std::max(p.textWidth(QStringLiteral("Points")), p.textWidth(QStringLiteral("Mon")));
        const double titleWidth = p.textWidth(title);
        p.setBold(false);
        const double space = p.textWidth(QStringLiteral(" "));
        const double rank = std::max(labels, p.textWidth(PrintNumber(-widestRank)));
        const double guess = std::max(points, p.textWidth(PrintNumber(-widestGuess)));
        // The rank column moves right when the Monday night column's label or guess would run
        // into it.
        const int shift = std::max(
            0, RoundHalfEven(cols.at(cell * n + 3) + guess + space - cols.at(cell * n + 8)));
        for (int i = cell * n + 8; i <= positions; ++i)
            cols[i] += shift;
        if (cols.at(cell * n + 8) + rank <= p.scaleWidth() - 500 && titleWidth <= p.scaleWidth())
            return;
    }
}

// The abbreviations run downwards over three lines, so the two-line labels of the guess and rank
// columns go beside the second and third of them and end just above the dashes.
void WriteAllPicksHeading(TextReport& f, const QString& title, const QStringList& header,
                          const PicksLayout& l) {
    f.writeCentred(title, l.width);
    f.endLine();
    f.writeAt(kGridColumn, header[0]);
    f.endLine();
    f.writeAt(kGridColumn, header[1]);
    f.writeAt(l.mon, QStringLiteral("Mon"));
    f.writeAt(l.rank, kRankHeading);
    f.endLine();
    f.writeAt(kGridColumn, header[2]);
    f.writeAt(l.mon, QStringLiteral("Points"));
    f.writeAt(l.rank, QStringLiteral("Rank"));
    f.endLine();
    f.writeAt(kGridColumn, QString(l.dashes, QLatin1Char('-')));
    f.endLine();
}

// ---- Touched Base -----------------------------------------------------------------------

QString TouchedBaseTitle(const CWeek& week) {
    return QStringLiteral("Touched Base Report for ") + week.WeekName();
}

// The widest name and phone number of the touched-base report's rows.
struct TouchedBaseWidths {
    QStringList names;
    QStringList phones;
};

// The phone, played and touched-base columns at the current font: the phone column after the
// sample name (and the widest name), the played column 1000 twips after "Phone #" (or later, past
// the widest phone number), the touched-base column 500 twips after "Played". The fourth entry
// is where the report's right-most text or box ends.
QList<int> TouchedBaseColumns(ReportPrinter& p, const TouchedBaseWidths& rows) {
    const double space = p.textWidth(QStringLiteral(" "));
    double widestName = 0, widestPhone = 0;
    for (const QString& name : rows.names)
        widestName = std::max(widestName, p.textWidth(name));
    for (const QString& phone : rows.phones)
        widestPhone = std::max(widestPhone, p.textWidth(phone));
    const bool bold = p.bold();
    p.setBold(true);
    QList<int> cols(4);
    cols[0] = RoundHalfEven(
        std::max(75 + p.textWidth(QStringLiteral("BARTHOLOMEW FINCH")), widestName + space));
    // The phone number ends before the played box, which starts 200 twips into its column.
    cols[1] = RoundHalfEven(std::max(cols[0] + p.textWidth(QStringLiteral("Phone #")) + 1000,
                                     cols[0] + widestPhone + space - 200));
    cols[2] = RoundHalfEven(cols[1] + p.textWidth(QStringLiteral("Played")) + 500);
    cols[3] = RoundHalfEven(cols[2] + std::max(p.textWidth(QStringLiteral("Touched Base")), 750.0));
    p.setBold(bold);
    return cols;
}

// The heading at the top of the page; remembers the phone, played and touched-base columns.
void PrintTouchedBaseHeading(ReportOutput& out, const QString& title,
                             const TouchedBaseWidths& rows) {
    ReportPrinter& p = out.printer();
    QList<int>& cols = out.state().reportColumns;
    const QList<int> fitted = TouchedBaseColumns(p, rows);
    cols = fitted.mid(0, 3);
    p.setCurrentX(p.scaleWidth() / 2 - p.textWidth(title) / 2);
    p.setCurrentY(0);
    p.setBold(true);
    p.printLine(title);
    p.printLine();
    p.printText(QStringLiteral("Player"));
    p.setCurrentX(cols[0]);
    p.printText(QStringLiteral("Phone #"));
    p.setCurrentX(cols[1]);
    p.printText(QStringLiteral("Played"));
    p.setCurrentX(cols[2]);
    p.printText(QStringLiteral("Touched Base"));
    p.endLine();
    p.setBold(false);
    p.printLine();
}

void WriteTouchedBaseHeading(TextReport& f, const QString& title) {
    f.writeCentred(title, kNarrowReport);
    f.endLine();
    f.writeAt(1, QStringLiteral("Player"));
    f.writeAt(25, QStringLiteral("Phone"));
    f.writeAt(50, QStringLiteral("Played"));
    f.writeAt(60, QStringLiteral("Touched Base"));
    f.endLine();
}

struct TouchedBaseRow {
    QString name;
    QString phone;
    QString played;
    QString touched;
};

TouchedBaseRow TouchedBaseRowOf(const ReportInputs& in, const CSheet& sheet) {
    const CPlayer& player = ReportPlayer(in.players, sheet.PlayerId());
    TouchedBaseRow row;
    row.name = player.FullName();
    row.phone = player.Phone().isEmpty() ? QStringLiteral(" ") : player.Phone();
    row.played = Picks::Count(sheet.picks()) > 0 ? QStringLiteral("X") : QString();
    row.touched = sheet.TouchedBase() ? QStringLiteral("X") : QString();
    return row;
}

// ---- Ranking ----------------------------------------------------------------------------

struct RankColumn {
    QString sample;  // sets the column's width
    QString label;
};

// The columns of the ranking report; the year block starts at YearBlock().
QList<RankColumn> RankColumnList(bool ratings) {
    QList<RankColumn> list{{QStringLiteral("Bartholomew Q. Finch"), QStringLiteral("Player")},
                           {QStringLiteral("Rank "), QStringLiteral("Rank")}};
    if (ratings)
        list.append({QStringLiteral("CR Points "), QStringLiteral("CR Points")});
    list.append({{QStringLiteral("Correct "), QStringLiteral("Correct")},
                 {QStringLiteral("Wrong "), QStringLiteral("Wrong")},
                 {QStringLiteral("TieBreaker "), QStringLiteral("TieBreaker")},
                 {QStringLiteral("DAL 25-30,NYG 20-20 "), QStringLiteral("Status")},
                 {QStringLiteral("Rank "), QStringLiteral("Rank")},
                 {QStringLiteral("Weeks "), QStringLiteral("Weeks")}});
    if (ratings)
        list.append({QStringLiteral("CR Points "), QStringLiteral("CR Points")});
    list.append({{QStringLiteral("Correct % "), QStringLiteral("Correct %")},
                 {QStringLiteral("Correct "), QStringLiteral("Correct")},
                 {QStringLiteral("Wrong "), QStringLiteral("Wrong")},
                 {QStringLiteral("TieBreaker Avg "), QStringLiteral("TieBreaker Avg")},
                 {QStringLiteral("Pool Points"), QStringLiteral("Pool Points")}});
    return list;
}

// Index of the year block's first column.
int YearBlock(bool ratings) {
    // Without ratings the week block is Player, Rank, Correct, Wrong, TieBreaker and Status,
    // indexes 0 to 5, so the year starts at 6; the week's rating points column pushes it to 7.
    return ratings ? 7 : 6;
}

QString RankTitle(const CWeek& week) {
    return QStringLiteral("Rank Report - ") + week.WeekName();
}

// A text of one ranking report row: at the middle of its column, or (Status) at its start. A
// number is kept as its characters (a report makes a row of them for every player), any other
// text as it is.
struct RankCell {
    int column = 0;
    bool middle = true;
    int length = 0;  // characters in ascii; none for a text
    char ascii[kFixedTextRoom];
    QString text;

    QString Text() const { return length > 0 ? QString::fromLatin1(ascii, length) : text; }
};

// The cells of a row, filled in place row after row.
class RankCells {
  public:
    void clear() { m_count = 0; }
    const RankCell* begin() const { return m_cells.data(); }
    const RankCell* end() const { return m_cells.data() + m_count; }
    RankCell& last() { return m_cells.at(static_cast<size_t>(m_count - 1)); }

    RankCell& add(int column) {
        RankCell& cell = m_cells.at(static_cast<size_t>(m_count++));
        cell.column = column;
        cell.middle = true;
        cell.length = 0;
        cell.text.clear();
        return cell;
    }
    void addNumber(int column, qint32 value) {
        RankCell& cell = add(column);
        cell.length = DecimalText(value, cell.ascii);
    }
    void addText(int column, const QString& text, bool middle = true) {
        RankCell& cell = add(column);
        cell.text = text;
        cell.middle = middle;
    }
    void addFixed(int column, double value, FixedForm form) {
        RankCell& cell = add(column);
        cell.length = FixedText(value, form, cell.ascii);
        if (cell.length < 0) {
            cell.length = 0;
            cell.text = FormatFixed(value, form);
        }
    }

  private:
    std::array<RankCell, 8> m_cells;  // the most a block has: the year block with ratings
    int m_count = 0;
};

void WeekCells(const CRules& rules, const CSheet& sheet, RankCells& cells) {
    cells.clear();
    int c = 1;
    cells.addNumber(c++, sheet.Rank());
    if (rules.ConRating())
        cells.addNumber(c++, sheet.RatingPoints());
    cells.addNumber(c++, sheet.CorrectCount());
    cells.addNumber(c++, sheet.WrongCount());
    if (sheet.TieBreakerDiff() == kEmptyMarker)
        cells.addText(c++, TieBreakerDiffText(sheet.TieBreakerDiff()));
    else
        cells.addNumber(c++, sheet.TieBreakerDiff());
    cells.addText(c, sheet.ChancesAre(), false);
}

// The year block of a player; below the minimum weeks his weeks carry a star and `star` is set.
void YearCells(const ReportInputs& in, const CWeek& week, const CSheet& sheet, bool& star,
               RankCells& cells) {
    cells.clear();
    const CYearSheet* year = week.m_YearSheetList.Find(sheet.PlayerId());
    if (!year)
        throw GavError(Err::InvalidCall,
                       QStringLiteral("There are no yearly totals of player %1 for %2.")
                           .arg(sheet.PlayerId())
                           .arg(week.WeekName()));
    int c = YearBlock(in.rules.ConRating());
    if (year->Rank() == kRankBelowMinimumWeeks)
        cells.addText(c++, YearRankText(year->Rank()));
    else
        cells.addNumber(c++, year->Rank());
    cells.addNumber(c, year->WeeksPlayed());
    if (year->WeeksPlayed() < in.rules.MinWeeksRequired()) {
        RankCell& weeks = cells.last();
        weeks.ascii[weeks.length++] = '*';
        star = true;
    }
    ++c;
    if (in.rules.ConRating())
        cells.addNumber(c++, year->RatingPoints());
    cells.addFixed(c++, year->CorrectPercentage(), kRatioForm);
    cells.addNumber(c++, year->CorrectCount());
    cells.addNumber(c++, year->WrongCount());
    cells.addFixed(c++, year->TieBreakerAvg(), kAmountForm);
    cells.addFixed(c, year->Account(), kAmountForm);
}

QString MinimumNote(const CRules& rules) {
    return QStringLiteral("* Have not played minimum weeks (") +
           QString::number(rules.MinWeeksRequired()) + QStringLiteral(") to win Yearly Pool.");
}

void WriteCells(TextReport& f, const QList<int>& cols, const RankCells& cells) {
    for (const RankCell& cell : cells) {
        const int start = cols.at(cell.column);
        const int next = cols.at(cell.column + 1);
        const int at = cell.middle ? RoundHalfEven(start + (next - start) / 2.0) : start;
        if (cell.length > 0)
            f.writeAsciiAt(at, cell.ascii, cell.length);
        else
            f.writeAt(at, cell.text);
    }
}

void PrintCells(ReportPrinter& p, const QList<int>& cols, const RankCells& cells) {
    for (const RankCell& cell : cells) {
        const int start = cols.at(cell.column);
        const int next = cols.at(cell.column + 1);
        p.setCurrentX(cell.middle ? start + (next - start) / 2.0 : start);
        p.printText(cell.Text());
    }
}

// Writes "Week" and "Year" over the two blocks, at the first column after the name and at the
// start of the year block, which tells the repeated labels such as "Rank" and "Correct" apart.
void WriteRankHeading(TextReport& f, const QList<int>& cols, const CRules& rules,
                      const QString& title) {
    const QList<RankColumn> columns = RankColumnList(rules.ConRating());
    f.writeCentred(title, kWideReport);
    f.endLine();
    f.endLine();
    f.writeAt(cols.at(1), QStringLiteral("Week"));
    f.writeAt(cols.at(YearBlock(rules.ConRating())), QStringLiteral("Year"));
    f.endLine();
    for (int i = 0; i < columns.size(); ++i)
        f.writeAt(cols.at(i), columns.at(i).label);
    f.endLine();
}

void PrintRankHeading(ReportOutput& out, const QList<int>& cols, const CRules& rules,
                      const QString& title) {
    ReportPrinter& p = out.printer();
    const QList<RankColumn> columns = RankColumnList(rules.ConRating());
    p.setBold(true);
    out.PrintCentredTitle(title);
    p.printLine();
    p.printLine();
    p.setCurrentX(cols.at(1));
    p.printText(QStringLiteral("Week"));
    p.setCurrentX(cols.at(YearBlock(rules.ConRating())));
    p.printText(QStringLiteral("Year"));
    p.endLine();
    for (int i = 0; i < columns.size(); ++i) {
        p.setCurrentX(cols.at(i));
        p.printText(columns.at(i).label);
    }
    p.endLine();
    p.setBold(false);
}

// "Week Pot: " / "Year Pot: " with its amount and its number of players; on paper the words
// bold, the values regular.
QStringList PotParts(const QString& label, double pot, int players) {
    // Labels and values must alternate, starting with a label: PrintPotParts chooses bold by even
    // index. The text report joins the parts as they are, for example "Week Pot: 1,250.00 Players:
    // 25", so the blanks between them belong to the labels.
    return {label, FormatAmount(pot), QStringLiteral(" Players: "), QString::number(players)};
}

void PrintPotParts(ReportPrinter& p, double x, const QStringList& parts) {
    p.setCurrentX(x);
    for (int i = 0; i < parts.size(); ++i) {
        p.setBold(i % 2 == 0);
        p.printText(parts.at(i));
    }
    p.setBold(false);
}

bool TextRankReport(ReportOutput& out, const ReportInputs& in, CWeek& week, TextReport& f) {
    return Trapped([&] {
        const bool ratings = in.rules.ConRating();
        const QList<int> cols = RankColumns(in.rules, nullptr);
        const int yearStart = cols.at(YearBlock(ratings));
        f.reserve(static_cast<qsizetype>(week.m_SheetList.count()) * (kWideReport + 2));
        WriteRankHeading(f, cols, in.rules, RankTitle(week));
        bool star = false;
        RankCells cells;
        for (const CSheetList::Ptr& sheet : week.m_SheetList) {
            f.writeAt(cols.at(0), ReportPlayer(in.players, sheet->PlayerId()).FullName());
            WeekCells(in.rules, *sheet, cells);
            WriteCells(f, cols, cells);
            YearCells(in, week, *sheet, star, cells);
            WriteCells(f, cols, cells);
            f.endLine();
        }
        f.endLine();
        f.writeAt(cols.at(1),
                  PotParts(QStringLiteral("Week Pot: "), week.WeekPot(), week.m_SheetList.count())
                      .join(QString()));
        if (in.rules.YearPot()) {
            f.writeAt(yearStart, PotParts(QStringLiteral("Year Pot: "), week.YearPot(),
                                          week.m_YearSheetList.count())
                                     .join(QString()));
            f.endLine();
            if (star) {
                f.writeAt(yearStart, MinimumNote(in.rules));
                f.endLine();
            }
        }
        out.EndReport(&f, kWideReport);
    });
}

// The paper columns of the ranking report at the current font size: each column as wide as its
// sample (in bold), and wider where its label, its widest text or, for a text set at the middle
// of its column, twice that text does not fit with room to spare.
QList<int> FittedRankColumns(ReportPrinter& p, const CRules& rules, const QStringList& names,
                             const QList<RankCells>& rows) {
    const QList<RankColumn> columns = RankColumnList(rules.ConRating());
    QList<double> widest(columns.size(), 0);
    QList<bool> middle(columns.size(), false);
    const double space = p.textWidth(QStringLiteral(" "));
    for (const QString& name : names)
        widest[0] = std::max(widest[0], p.textWidth(name));
    for (const RankCells& row : rows) {
        for (const RankCell& cell : row) {
            widest[cell.column] = std::max(widest[cell.column], p.textWidth(cell.Text()));
            middle[cell.column] = cell.middle;
        }
    }
    p.setBold(true);
    QList<int> starts;
    double start = 500;
    starts << RoundHalfEven(start);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const double label = p.textWidth(columns.at(i).label) + space;
        const double text = middle.at(i) ? 2 * widest.at(i) + space : widest.at(i) + space;
        start += std::max({p.textWidth(columns.at(i).sample), label, text});
        starts << RoundHalfEven(start);
    }
    p.setBold(false);
    return starts;
}

// The printed ranking report goes on past a failing step; the result tells whether every step
// worked.
bool PrintedRankReport(ReportOutput& out, const ReportInputs& in, CWeek& week, int copies) {
    ReportPrinter& p = out.printer();
    if (!Landscape(p))
        return false;
    bool ok = true;
    const auto step = [&ok](const std::function<void()>& f) {
        try {
            f();
        } catch (const GavError&) {
            ok = false;
        } catch (const ReportStopped&) {
            ok = false;
        }
    };
    out.SetupPrinter();
    const double size = p.fontSize();
    const bool ratings = in.rules.ConRating();

    // The texts of every row, so that the columns make room for the widest of them.
    QStringList names;
    QList<RankCells> rows;
    bool anyStar = false;
    RankCells cells;
    for (const CSheetList::Ptr& sheet : week.m_SheetList) {
        try {
            names << ReportPlayer(in.players, sheet->PlayerId()).FullName();
            WeekCells(in.rules, *sheet, cells);
            rows << cells;
            YearCells(in, week, *sheet, anyStar, cells);
            rows << cells;
        } catch (const GavError&) {
        } catch (const ReportStopped&) {
        }
    }
    const QString weekPot =
        PotParts(QStringLiteral("Week Pot: "), week.WeekPot(), week.m_SheetList.count())
            .join(QString());
    const QString yearPot =
        PotParts(QStringLiteral("Year Pot: "), week.YearPot(), week.m_YearSheetList.count())
            .join(QString());
    // 10 point when every column fits across the page, else the largest size at which they do.
    QList<int> cols;
    for (double s = kRankSize; s >= kSmallestListSize; s -= 0.5) {
        p.setFontSize(s);
        cols = FittedRankColumns(p, in.rules, names, rows);
        const double sw = p.scaleWidth();
        const int yearAt = cols.at(YearBlock(ratings));
        // The totals line measured in bold, which is at least as wide as the words bold and
        // the values regular.
        p.setBold(true);
        bool totals = cols.at(1) + p.textWidth(weekPot) < (in.rules.YearPot() ? yearAt : sw + 1);
        if (in.rules.YearPot())
            totals = totals && yearAt + p.textWidth(yearPot) <= sw &&
                     (!anyStar || yearAt + p.textWidth(MinimumNote(in.rules)) <= sw);
        p.setBold(false);
        if (cols.last() <= sw && totals)
            break;
    }
    const int yearStart = cols.at(YearBlock(ratings));
    const QString title = RankTitle(week);
    const auto heading = [&] { PrintRankHeading(out, cols, in.rules, title); };
    const auto pageBreak = [&] {
        if (out.CheckPageBreak())
            heading();
    };
    for (int copy = 1; copy <= copies; ++copy) {
        bool star = false;
        step(heading);
        for (const CSheetList::Ptr& sheet : week.m_SheetList) {
            step([&] {
                p.setCurrentX(cols.at(0));
                p.printText(ReportPlayer(in.players, sheet->PlayerId()).FullName());
            });
            step([&] {
                WeekCells(in.rules, *sheet, cells);
                PrintCells(p, cols, cells);
            });
            step([&] {
                YearCells(in, week, *sheet, star, cells);
                PrintCells(p, cols, cells);
            });
            step([&] {
                p.endLine();
                pageBreak();
            });
        }
        step([&] {
            p.printLine();
            pageBreak();
        });
        step([&] {
            PrintPotParts(
                p, cols.at(1),
                PotParts(QStringLiteral("Week Pot: "), week.WeekPot(), week.m_SheetList.count()));
        });
        if (in.rules.YearPot()) {
            step([&] {
                PrintPotParts(p, yearStart,
                              PotParts(QStringLiteral("Year Pot: "), week.YearPot(),
                                       week.m_YearSheetList.count()));
            });
            step([&] {
                p.endLine();
                pageBreak();
            });
            if (star) {
                step([&] {
                    p.setCurrentX(yearStart);
                    p.printLine(MinimumNote(in.rules));
                });
            }
        }
        out.EndReport(nullptr);
    }
    p.setFontSize(size);
    return ok;
}

}  // namespace

QString FormatRatio(double value) {
    return FormatFixed(value, kRatioForm);
}

QString FormatAmount(double value) {
    return FormatFixed(value, kAmountForm);
}

// Gives three lines, one for each letter of the abbreviations, which are read downwards. DAL at
// NYG with a cell of 5 gives "|D N |", "|A Y |" and "|L G |". Each line has 1 + cell * games
// characters, the same as PicksGridLine, so heading and rows share their columns.
QStringList PicksHeaderLines(const CGameList& games, const CTeamList& teams, int cell) {
    // Blanks that fill up a club's place after its one letter: 1 for a cell of 5, 2 for a cell of
    // 7.
    const QString pad((cell - 1) / 2 - 1, QLatin1Char(' '));
    QStringList lines(3, QStringLiteral("|"));
    for (const CGameList::Ptr& game : games) {
        const QString away = ReportTeam(teams, game->AwayId()).TeamAbbrev();
        const QString home = ReportTeam(teams, game->HomeId()).TeamAbbrev();
        for (int k = 0; k < 3; ++k) {
            lines[k] += Letter(away, k);
            lines[k] += pad;
            lines[k] += Letter(home, k);
            lines[k] += pad;
            lines[k] += QLatin1Char('|');
        }
    }
    return lines;
}

// A club's place must hold the largest mark. Two characters do for "x" and for points up to 99;
// 100 needs three, and with two places and a bar that makes 7. Heading, rows and layout must all
// take their width from here, or the grid would not line up.
int PicksCellWidth(const CRules& rules) {
    return rules.ConRating() && rules.MaxRatingPoints() > 99 ? 7 : 5;
}

QString TieBreakerDiffText(qint16 iDiff) {
    return iDiff == kEmptyMarker ? QStringLiteral("N/A") : QString::number(iDiff);
}

// A player below the minimum weeks has no yearly rank to show; his cell stays empty, and the star
// that YearCells adds to his weeks explains why.
QString YearRankText(qint16 iRank) {
    return iRank == kRankBelowMinimumWeeks ? QString() : QString::number(iRank);
}

namespace {

// PicksGridLine's characters of sheet after sheet, with the cells' width (PicksCellWidth)
// given: the week's clubs and the text of each rating's points are taken once, for a report
// that writes a line per player.
class PicksGrid {
  public:
    PicksGrid(const CGameList& games, const CRules& rules, int cell)
        : m_rules(rules), m_cell(cell), m_club((cell - 1) / 2) {
        for (const CGameList::Ptr& game : games)
            m_games.append({game->GameId(), game->AwayId(), game->HomeId()});
    }

    void fill(const CSheet& sheet, GridBuffer& line) {
        line.resize(1 + m_cell * m_games.size());
        std::fill(line.begin(), line.end(), ' ');
        char* out = line.data();
        *out++ = '|';
        for (const Game& game : m_games) {
            const int pick = Picks::Code(sheet.picks(), game.id);
            // "x", or with confidence ratings the points the rating earns (0 for a rating
            // without points), left-aligned; nothing for a game without a rating.
            char* at = pick == game.away ? out : pick == game.home ? out + m_club : nullptr;
            if (at) {
                const Mark& mark =
                    m_rules.ConRating() ? markOf(Picks::Code(sheet.CRatings(), game.id)) : kPicked;
                std::copy_n(mark.text, std::min(mark.length, m_club), at);
            }
            out[m_cell - 1] = '|';
            out += m_cell;
        }
    }

  private:
    struct Game {
        int id;
        int away;
        int home;
    };
    struct Mark {
        int length = -1;  // not yet made
        char text[12];
    };
    static constexpr Mark kPicked{1, "x"};

    const Mark& markOf(int rating) {
        const bool code = rating >= 0 && rating <= Picks::kMaxCode;
        Mark& mark = code ? m_marks.at(static_cast<size_t>(rating)) : m_other;
        if (mark.length < 0 || !code)
            mark.length =
                rating == kEmptyMarker ? 0 : DecimalText(m_rules.RatingPoints(rating), mark.text);
        return mark;
    }

    const CRules& m_rules;
    const int m_cell;
    const int m_club;
    QVarLengthArray<Game, kMaxGameRows> m_games;
    std::array<Mark, Picks::kMaxCode + 1> m_marks{};  // by rating code, made when first needed
    Mark m_other;                                     // a rating no code can hold
};

}  // namespace

QString PicksGridLine(const CSheet& sheet, const CGameList& games, const CRules& rules) {
    GridBuffer line;
    PicksGrid(games, rules, PicksCellWidth(rules)).fill(sheet, line);
    return QString::fromLatin1(line.data(), line.size());
}

// Gives the start of each column and, as a last entry, the end of the final one, which WriteCells
// and PrintCells need for its middle. In text the starts run 5, 25, 30, as the name sample has 20
// characters and "Rank " has 5. With a printer the widths depend on its current font size.
QList<int> RankColumns(const CRules& rules, ReportPrinter* printer) {
    const QList<RankColumn> columns = RankColumnList(rules.ConRating());
    QList<int> starts;
    if (printer)
        printer->setBold(true);
    int start = printer ? 500 : 5;
    starts << start;
    for (const RankColumn& column : columns) {
        start = printer ? RoundHalfEven(start + printer->textWidth(column.sample))
                        : start + static_cast<int>(column.sample.size());
        starts << start;
    }
    if (printer)
        printer->setBold(false);
    return starts;
}

bool AllPicksReport(ReportOutput& out, const ReportInputs& in, CWeek& week, TextReport* file,
                    int copies) {
    ReportPrinter& p = out.printer();
    return Trapped([&] {
        const int n = week.m_GameList.count();
        const PicksLayout layout = PicksLayoutOf(in.rules, week.GameRows());
        const int cell = layout.cell;
        const int positions = cell * n + 10;
        if (!file) {
            if (!Landscape(p))
                throw ReportStopped();
            out.SetupPrinter();
        }
        const QStringList header = PicksHeaderLines(week.m_GameList, in.teams, cell);
        const QStringList names = LoadSortedByName(in, week);
        const QString title = AllPicksTitle(in.rules, week);
        if (!file)
            FitAllPicks(out, names, week, title, n, positions, cell);

        if (file) {
            // Two lines of the report's width (and a line end) per player.
            file->reserve(static_cast<qsizetype>(week.m_SheetList.count()) * 2 *
                          (layout.width + 2));
            WriteAllPicksHeading(*file, title, header, layout);
            const QByteArray dashes(layout.dashes, '-');
            PicksGrid grids(week.m_GameList, in.rules, cell);
            GridBuffer grid;
            int counter = 0;
            qsizetype row = 0;
            for (const CSheetList::Ptr& sheet : week.m_SheetList) {
                file->write(names.at(row++).left(kNameLength));
                grids.fill(*sheet, grid);
                file->writeAsciiAt(kGridColumn, grid.data(), grid.size());
                file->writeNumberAt(layout.mon, sheet->TieBreakerPoints());
                file->writeNumberAt(layout.rank, sheet->Rank());
                file->endLine();
                file->writeAsciiAt(kGridColumn, dashes.constData(), dashes.size());
                file->endLine();
                if (counter > kAllPicksRows) {
                    WriteAllPicksHeading(*file, title, header, layout);
                    counter = 1;
                } else {
                    ++counter;
                }
            }
            out.EndReport(file, layout.width);
            return;
        }

        const QList<int> cols = out.state().reportColumns;
        PicksGrid grids(week.m_GameList, in.rules, cell);
        GridBuffer grid;
        for (int copy = 1; copy <= copies; ++copy) {
            PrintAllPicksHeading(out, title, header, n, positions, cell);
            qsizetype row = 0;
            for (const CSheetList::Ptr& sheet : week.m_SheetList) {
                const double y = p.currentY();
                p.setCurrentX(500);
                p.printText(names.at(row++).left(kNameLength));
                grids.fill(*sheet, grid);
                PrintPicksGrid(p, QString::fromLatin1(grid.data(), grid.size()), positions, cols,
                               cell);
                p.setCurrentX(cols.at(cell * n + 3));
                p.printText(PrintNumber(sheet->TieBreakerPoints()));
                p.setCurrentX(cols.at(cell * n + 8));
                p.printText(PrintNumber(sheet->Rank()));
                p.line(500, y, p.scaleWidth() - 500, y);
                p.setCurrentY(y + p.textHeight(QStringLiteral("|")) + 25);
                if (out.CheckPageBreak())
                    PrintAllPicksHeading(out, title, header, n, positions, cell);
            }
            out.EndReport(nullptr);
        }
    });
}

bool TouchedBaseReport(ReportOutput& out, const ReportInputs& in, CWeek& week, TextReport* file,
                       int copies) {
    ReportPrinter& p = out.printer();
    return Trapped([&] {
        LoadSortedByName(in, week);
        const QString title = TouchedBaseTitle(week);

        if (file) {
            WriteTouchedBaseHeading(*file, title);
            int counter = 0;
            for (const CSheetList::Ptr& sheet : week.m_SheetList) {
                const TouchedBaseRow row = TouchedBaseRowOf(in, *sheet);
                file->write(row.name);
                file->writeAt(25, row.phone);
                file->writeAt(50, row.played);
                file->writeAt(60, row.touched);
                file->endLine();
                if (counter > kTouchedRows) {
                    WriteTouchedBaseHeading(*file, title);
                    counter = 1;
                } else {
                    ++counter;
                }
            }
            out.EndReport(file, kNarrowReport);
            return;
        }

        // The printer's own font and size, smaller only when the columns would not fit across
        // the page.
        TouchedBaseWidths widths;
        for (const CSheetList::Ptr& sheet : week.m_SheetList) {
            const TouchedBaseRow row = TouchedBaseRowOf(in, *sheet);
            widths.names << row.name;
            widths.phones << row.phone;
        }
        const double size = p.fontSize();
        for (double s = size; s >= kSmallestListSize; s -= 0.5) {
            p.setFontSize(s);
            p.setBold(true);
            const bool titleFits = p.textWidth(title) <= p.scaleWidth();
            p.setBold(false);
            if (titleFits && TouchedBaseColumns(p, widths).at(3) <= p.scaleWidth())
                break;
        }
        const auto restore = qScopeGuard([&] { p.setFontSize(size); });
        for (int copy = 1; copy <= copies; ++copy) {
            PrintTouchedBaseHeading(out, title, widths);
            for (const CSheetList::Ptr& sheet : week.m_SheetList) {
                const TouchedBaseRow row = TouchedBaseRowOf(in, *sheet);
                const QList<int> cols = out.state().reportColumns;
                const double y = p.currentY();
                p.setCurrentX(0);
                p.printText(row.name);
                p.setCurrentX(cols.at(0));
                p.printText(row.phone);
                p.box(cols.at(1) + 200, y, 200, 200);
                p.box(cols.at(2) + 550, y, 200, 200);
                p.setBold(true);
                p.moveTo(cols.at(1) + 250, y);
                p.printText(row.played);
                p.moveTo(cols.at(2) + 600, y);
                p.printText(row.touched);
                p.endLine();
                p.setBold(false);
                if (out.CheckPageBreak())
                    PrintTouchedBaseHeading(out, title, widths);
            }
            out.EndReport(nullptr);
        }
    });
}

// Needs the week's sheets and year sheets loaded and in the order wanted, as neither is fetched or
// sorted here. The two targets treat errors differently: the text report shows the first and
// stops, while the printed one carries on and reports failure only by its result.
bool RankReport(ReportOutput& out, const ReportInputs& in, CWeek& week, TextReport* file,
                int copies) {
    if (file)
        return TextRankReport(out, in, week, *file);
    return PrintedRankReport(out, in, week, copies);
}
