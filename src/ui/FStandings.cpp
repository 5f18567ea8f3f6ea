/*
 * Lays out the standings window once from the pool's divisions, then refills the same labels for
 * whichever week is asked for. The constructor makes one frame per conference and notes, for each
 * division, which run of label slots belongs to it. Fill turns the week's records into one row of
 * text per slot and writes the rows by slot number. The two halves share only that numbering, so a
 * change to the order in which slots are made must be matched in Fill.
 */
#include "FStandings.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <map>

#include "DialogBits.h"
#include "Twips.h"
#include "UiHelpers.h"
#include "base/GavError.h"
#include "engine/Standings.h"
#include "model/CTeamStandingsList.h"
#include "model/Pool.h"
#include "reports/PoolViews.h"

namespace {

QLabel* BoldLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

}  // namespace

// The ordering mode is settled here by comparing the pool's shape with a default SeasonShape, and
// so are the slots. A pool whose divisions or teams change later needs a new window. The pool is
// held by reference and must outlive it.
FStandings::FStandings(Pool& pool, QWidget* parent)
    : QDialog(parent), m_pool(pool), m_queryOrder(pool.Shape == SeasonShape{}) {
    setObjectName(QStringLiteral("FStandings"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    GreyBackground(this);

    // The teams of each division, and the conferences in the order their divisions come.
    std::map<int, int> teamsOf;
    // Counts the teams by division id, which decides how many slots each division gets. A team
    // whose division is not in the pool's list gets none.
    for (const auto& team : pool.TeamList)
        ++teamsOf[team->DivisionId()];
    QList<qint16> conferences;
    for (const SeasonDivision& d : pool.Divisions)
        if (!conferences.contains(d.ConferenceId))
            conferences << d.ConferenceId;

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(Twips(120), Twips(120), Twips(120), Twips(120));
    auto* frames = new QHBoxLayout;
    frames->setSpacing(Twips(120));
    main->addLayout(frames);
    // Divisions are gathered by conference id, so a conference's divisions need not stand next to
    // each other in the pool's list.
    for (int c = 0; c < conferences.size(); ++c) {
        QString title;
        for (const SeasonDivision& d : pool.Divisions)
            if (d.ConferenceId == conferences[c])
                title = d.Conference;
        auto* frame = new QGroupBox(title, this);
        frame->setObjectName(QStringLiteral("Frame8_%1").arg(c));
        QFont bold = frame->font();
        bold.setBold(true);
        frame->setFont(bold);
        auto* grid = new QGridLayout(frame);
        grid->setContentsMargins(Twips(120), Twips(60), Twips(120), Twips(60));
        grid->setHorizontalSpacing(Twips(150));
        grid->setVerticalSpacing(0);
        grid->setColumnStretch(0, 1);
        int row = 0;
        bool first = true;
        for (const SeasonDivision& d : pool.Divisions) {
            if (d.ConferenceId != conferences[c])
                continue;
            // A narrow empty row separates a division from the one above it. With divisions of 5
            // teams, the first has its name in row 0, headings in row 1 and teams in rows 2 to 6;
            // row 7 is the gap and the next name stands in row 8.
            if (!first)
                grid->setRowMinimumHeight(row++, Twips(90));
            first = false;
            grid->addWidget(BoldLabel(d.Division, frame), row++, 0);
            grid->addWidget(BoldLabel(QStringLiteral("W-L-T"), frame), row, 1, Qt::AlignRight);
            grid->addWidget(BoldLabel(QStringLiteral("PF"), frame), row, 2, Qt::AlignRight);
            grid->addWidget(BoldLabel(QStringLiteral("PA"), frame), row, 3, Qt::AlignRight);
            ++row;
            // The count is checked first because operator[] on the map would insert an entry for a
            // division without teams. Such a division still gets its headings, with zero slots.
            const int teams = teamsOf.count(d.DivisionId) ? teamsOf[d.DivisionId] : 0;
            // Noted before the division's slots are appended, so the current size is the index of
            // its first one: with 5 teams each, the third division starts at slot 10.
            m_divisions.append({d.DivisionId, static_cast<int>(m_slots.size()), teams});
            for (int t = 0; t < teams; ++t, ++row) {
                const int k = static_cast<int>(m_slots.size());
                // Captures row and k by reference, which holds because the lambda is called only
                // within this pass of the loop.
                const auto cell = [&](const QString& name, int column) {
                    auto* l = new QLabel(frame);
                    l->setObjectName(QStringLiteral("%1_%2").arg(name).arg(k));
                    // Child labels inherit the bold font set on the frame, so it has to be
                    // switched off for the team rows.
                    QFont normal = l->font();
                    normal.setBold(false);
                    l->setFont(normal);
                    l->setMinimumHeight(Twips(240));
                    grid->addWidget(l, row, column, column ? Qt::AlignRight : Qt::AlignLeft);
                    return l;
                };
                Slot slot{cell(QStringLiteral("lblTeam"), 0),
                          cell(QStringLiteral("lblStatistics"), 1),
                          cell(QStringLiteral("lblPointsFor"), 2),
                          cell(QStringLiteral("lblPointsAgainst"), 3)};
                slot.team->setMinimumWidth(Twips(1800));
                m_slots.append(slot);
            }
        }
        frames->addWidget(frame, 0, Qt::AlignTop);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    ok->setMinimumSize(TwipsSize(1100, 300));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    main->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void FStandings::Fill(qint16 iWeekId, const QString& sWeekName) {
    // Override cursors are stacked, and this one is taken off at the very end. An early return
    // added in between would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setWindowTitle(StandingsCaption(sWeekName));
    QList<StandingsRow> rows;
    // Here row k goes straight into slot k without a look at divisions, so the rows must already
    // come in the window's order.
    if (m_queryOrder) {
        rows = StandingsRows(m_pool, iWeekId);
    } else {
        // Slot by slot in the window's divisions, each division's teams as the standings
        // order them.
        CTeamStandingsList list;
        list.PreseasonWeeks(m_pool.Shape.PreseasonWeeks);
        ShownOnError([&] { list.Fetch(m_pool.Database, iWeekId); });  // the rows read stay
        const auto divisions = StandingsByDivision(list, m_pool.TeamList, m_pool.Divisions);
        // Sized to the slots up front because the rows are then assigned by index. A slot that no
        // team reaches keeps an empty row.
        rows.resize(m_slots.size());
        for (const Division& shown : m_divisions)
            for (const DivisionStandings& d : divisions) {
                // Divisions are paired by id, not by position, so the two lists may be ordered
                // differently.
                if (d.division.DivisionId != shown.divisionId)
                    continue;
                // Both limits matter: surplus teams would spill into the next division's slots,
                // and missing ones would be read past the end. A division with firstSlot 5 and 5
                // slots writes rows 5 to 9 at most.
                for (int t = 0; t < shown.slots && t < static_cast<int>(d.teams.size()); ++t) {
                    const CTeamStandings& record = *d.teams[static_cast<size_t>(t)];
                    const auto team = m_pool.TeamList.ItemById(record.TeamId());
                    // A record whose team is not in the pool's list is still shown, with a blank
                    // name.
                    rows[shown.firstSlot + t] = {
                        team ? team->TeamCity() + QLatin1Char(' ') + team->TeamName() : QString(),
                        NFLRecord(record), QString::number(record.PointsFor()),
                        QString::number(record.PointsAgainst())};
                }
            }
    }
    for (int k = 0; k < m_slots.size(); ++k) {
        // Slots beyond the rows get empty text, which also wipes what an earlier week left there.
        const StandingsRow row = k < rows.size() ? rows[k] : StandingsRow();
        m_slots[k].team->setText(row.team);
        m_slots[k].statistics->setText(row.record);
        m_slots[k].pointsFor->setText(row.pointsFor);
        m_slots[k].pointsAgainst->setText(row.pointsAgainst);
        SetAccessible(m_slots[k].team,
                      row.team.isEmpty()
                          ? QString()
                          : QStringLiteral("%1, %2, points for %3, against %4")
                                .arg(row.team, row.record, row.pointsFor, row.pointsAgainst));
    }
    // The texts change the width needed, so the fixed size is worked out again after each fill.
    adjustSize();
    setFixedSize(sizeHint());
    QApplication::restoreOverrideCursor();
}

void FStandings::FormLoad(qint16 iWeekId, const QString& sWeekName) {
    // Filling comes before centring because it sets the window's final size.
    Fill(iWeekId, sWeekName);
    CenterForm(this);
    exec();
}
