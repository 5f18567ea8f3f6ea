/*
 * Filters what is typed into a line edit so that the box and its form state agree on the number
 * being entered. WireNumberBox sets two guards: KeyFilter stops a refused key before the box sees
 * it, and a validator rejects other edits, such as a paste, that do not fit the mode. Accepted
 * edits then reach the form through textEdited, while ShowText carries text the other way.
 */
#include "NumberBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace {

constexpr int kBackspace = 8;

// Every part of a pattern is optional, because a number must be valid at each stage of typing: "",
// "-", "-3." and "-3.5" all match SignedDecimal.
QRegularExpression PatternOf(KeyMode mode) {
    switch (mode) {
        case KeyMode::SignedDecimal:
            return QRegularExpression(QStringLiteral("-?\\d*\\.?\\d*"));
        case KeyMode::UnsignedDecimal:
            return QRegularExpression(QStringLiteral("\\d*\\.?\\d*"));
        case KeyMode::WholeNumber:
            break;
    }
    return QRegularExpression(QStringLiteral("\\d*"));
}

class KeyFilter final : public QObject {
  public:
    KeyFilter(QLineEdit* box, NumberBoxWiring wiring) : QObject(box), m_wiring(std::move(wiring)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* box = static_cast<QLineEdit*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        int code = 0;
        if (key->key() == Qt::Key_Backspace) {
            code = kBackspace;
        } else {
            // Control keys, navigation and shortcuts are the box's own business.
            if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
                return false;
            // Enter, Tab and the like give no text or a character below 0x20, and pass to the box
            // unfiltered.
            const QString text = key->text();
            if (text.size() != 1 || text.at(0).unicode() < 0x20)
                return false;
            code = text.at(0).unicode();
        }
        const bool selection = box->hasSelectedText();
        // A key replaces the selection, so it lands at the selection's start, wherever the cursor
        // stands.
        const int cursor = selection ? box->selectionStart() : box->cursorPosition();
        if (selection && (code == '.' || code == '-')) {
            // Whether one more point or sign fits depends on the text the key replaces.
            QString rest = box->text();
            // With ".5" selected in "1.5", a typed point is judged against "1" at position 1.
            rest.remove(box->selectionStart(), box->selectedText().size());
            // ValidKey may change the code it is given, so it works on a copy and accept still
            // gets the typed one.
            int probe = code;
            if (!ValidKey(probe, m_wiring.mode, rest, cursor))
                return true;
            if (m_wiring.setText)
                m_wiring.setText(rest);
        }
        int accepted = code;
        // True swallows the event, hence the negation: an accepted key goes on to the box, which
        // inserts it itself.
        return !m_wiring.accept(accepted, cursor);
    }

  private:
    NumberBoxWiring m_wiring;
};

}  // namespace

void WireNumberBox(QLineEdit* box, NumberBoxWiring wiring) {
    box->setValidator(new QRegularExpressionValidator(PatternOf(wiring.mode), box));
    // Copied before wiring is moved into the filter, which the box owns as its child.
    auto setText = wiring.setText;
    box->installEventFilter(new KeyFilter(box, std::move(wiring)));
    if (setText)
        QObject::connect(box, &QLineEdit::textEdited, box, setText);
}

void ShowText(QLineEdit* box, const QString& text) {
    // QLineEdit::setText would move the cursor to the end and drop the selection, so equal text is
    // left alone.
    if (box->text() == text)
        return;
    const QSignalBlocker block(box);
    box->setText(text);
}
