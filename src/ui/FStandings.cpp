/*
 * Lays out a window of thirty team rows once and fills it anew for each week asked for. The
 * constructor stores the labels in m_slots, ordered by conference, then division, then place. Fill
 * writes the result of StandingsRows into those slots by plain index, so both must keep the same
 * order. FormLoad fills first, then centres the window and blocks in exec until it is closed.
 */
#include "FStandings.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "DialogBits.h"
#include "Twips.h"
#include "UiHelpers.h"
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

FStandings::FStandings(Pool& pool, QWidget* parent) : QDialog(parent), m_pool(pool) {
    setObjectName(QStringLiteral("FStandings"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    GreyBackground(this);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(Twips(120), Twips(120), Twips(120), Twips(120));
    auto* frames = new QHBoxLayout;
    frames->setSpacing(Twips(120));
    main->addLayout(frames);
    const QStringList conferences{QStringLiteral("AFC"), QStringLiteral("NFC")};
    const QStringList divisions{QStringLiteral("East"), QStringLiteral("Central"),
                                QStringLiteral("West")};
    for (int c = 0; c < 2; ++c) {
        auto* frame = new QGroupBox(conferences[c], this);
        frame->setObjectName(QStringLiteral("Frame8_%1").arg(c));
        // The frame's bold font makes its title bold, but the labels inside inherit it too, which
        // is why cell switches bold off again.
        QFont bold = frame->font();
        bold.setBold(true);
        frame->setFont(bold);
        auto* grid = new QGridLayout(frame);
        grid->setContentsMargins(Twips(120), Twips(60), Twips(120), Twips(60));
        grid->setHorizontalSpacing(Twips(150));
        grid->setVerticalSpacing(0);
        grid->setColumnStretch(0, 1);
        int row = 0;
        for (int d = 0; d < 3; ++d) {
            // The gap takes a grid row of its own: the first division fills rows 0 to 6, the
            // second has its gap in row 7 and its name in row 8.
            if (d > 0)
                grid->setRowMinimumHeight(row++, Twips(90));
            grid->addWidget(BoldLabel(divisions[d], frame), row++, 0);
            grid->addWidget(BoldLabel(QStringLiteral("W-L-T"), frame), row, 1, Qt::AlignRight);
            grid->addWidget(BoldLabel(QStringLiteral("PF"), frame), row, 2, Qt::AlignRight);
            grid->addWidget(BoldLabel(QStringLiteral("PA"), frame), row, 3, Qt::AlignRight);
            ++row;
            for (int t = 0; t < 5; ++t, ++row) {
                // Used in the object names and equal to the slot's index in m_slots: the fourth
                // team of the NFC West has c = 1, d = 2, t = 3, so 15 + 10 + 3 = 28.
                const int k = c * 15 + d * 5 + t;
                const auto cell = [&](const QString& name, int column) {
                    auto* l = new QLabel(frame);
                    l->setObjectName(QStringLiteral("%1_%2").arg(name).arg(k));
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
        frames->addWidget(frame);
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
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setWindowTitle(StandingsCaption(sWeekName));
    const QList<StandingsRow> rows = StandingsRows(m_pool, iWeekId);
    for (int k = 0; k < m_slots.size(); ++k) {
        // Slots past the end of the list get a default row, so that no text of an earlier week
        // stays behind.
        const StandingsRow row = k < rows.size() ? rows[k] : StandingsRow();
        m_slots[k].team->setText(row.team);
        m_slots[k].statistics->setText(row.record);
        m_slots[k].pointsFor->setText(row.pointsFor);
        m_slots[k].pointsAgainst->setText(row.pointsAgainst);
        // One description on the team label covers all four cells of the row. The single arg call
        // with four strings fills the markers in one pass, so a percent sign in a value is not
        // expanded again.
        SetAccessible(m_slots[k].team,
                      row.team.isEmpty()
                          ? QString()
                          : QStringLiteral("%1, %2, points for %3, against %4")
                                .arg(row.team, row.record, row.pointsFor, row.pointsAgainst));
    }
    // The window still has the fixed size of the last fill, so its size is worked out again once
    // the new texts are in.
    adjustSize();
    setFixedSize(sizeHint());
    QApplication::restoreOverrideCursor();
}

void FStandings::FormLoad(qint16 iWeekId, const QString& sWeekName) {
    Fill(iWeekId, sWeekName);
    CenterForm(this);
    exec();
}
