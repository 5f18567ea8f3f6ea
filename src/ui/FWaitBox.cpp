/*
 * Shows up to three message lines while the caller works in the GUI thread. FormLoad opens the
 * box, UpdateMsg changes a line and FormUnload gives back the cursor and the parent window. As the
 * caller does not return to the event loop meanwhile, each of them pumps events itself to get the
 * box painted.
 */
#include "FWaitBox.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "Twips.h"
#include "UiHelpers.h"

FWaitBox::FWaitBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FWaitBox"));
    setWindowTitle(QStringLiteral("Please Wait..."));
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Twips(600), Twips(360), Twips(600), Twips(240));
    layout->setSpacing(Twips(120));
    for (int i = 0; i < 3; ++i) {
        m_lblMsg[i] = new QLabel(this);
        m_lblMsg[i]->setObjectName(QStringLiteral("lblMsg_%1").arg(i + 1));
        layout->addWidget(m_lblMsg[i]);
    }
    setMinimumSize(TwipsSize(4485, 1500));
    setEnabled(false);
    // It takes no input, but its lines must read as clearly as any other text.
    QPalette readable = palette();
    readable.setColor(QPalette::Disabled, QPalette::WindowText,
                      readable.color(QPalette::Active, QPalette::WindowText));
    setPalette(readable);
    setCursor(Qt::WaitCursor);
    SetAccessible(this, windowTitle());
}

void FWaitBox::FormLoad(QWidget* frmParent, const QString& msg1, const QString& msg2,
                        const QString& msg3) {
    // Override cursors form a stack. The flag lets repeated calls push only one, which a single
    // FormUnload then pops.
    if (!m_cursorSet) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorSet = true;
    }
    m_parent = frmParent;
    if (m_parent)
        m_parent->setEnabled(false);
    m_lblMsg[0]->setText(msg1);
    m_lblMsg[1]->setText(msg2);
    m_lblMsg[2]->setText(msg3);
    adjustSize();
    show();
    CenterForm(this);
    raise();
    // User input is held back here, not dropped, but timers and other events still run, so their
    // slots can be entered from this call.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void FWaitBox::UpdateMsg(int msgId, const QString& msg) {
    if (msgId < 1 || msgId > 3)
        return;
    m_lblMsg[msgId - 1]->setText(msg);
    adjustSize();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void FWaitBox::FormUnload() {
    // Enabled before the box is hidden, as a disabled window cannot take the activation back. The
    // QPointer is null if that window has been destroyed meanwhile.
    if (m_parent)
        m_parent->setEnabled(true);
    m_parent = nullptr;
    if (m_cursorSet) {
        QApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
    hide();
    for (QLabel* label : m_lblMsg)
        label->clear();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Ids count from 1: id 3 reads m_lblMsg[2], while 0 and 4 give an empty string.
QString FWaitBox::msg(int msgId) const {
    return msgId >= 1 && msgId <= 3 ? m_lblMsg[msgId - 1]->text() : QString();
}
