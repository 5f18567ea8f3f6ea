/*
 * Provides the comparisons behind the sort and ranking templates. A field value is turned once
 * into a SortKey, and keys are then compared without going back to the QVariant; CompareValues
 * gives the same kind of answer straight from two values. Both yield -1, 0 or 1, which ResultOf
 * turns into the 1/2/3 codes.
 */
#include "RankingSort.h"

#include <QMetaType>

namespace RankingSort {

namespace {

bool isText(const QVariant& v) {
    return v.metaType().id() == QMetaType::QString;
}

template <typename T>
int threeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A key's value as text, for a number compared with a text (never within one field).
QString textOf(const SortKey& key) {
    if (key.kind != SortKey::Kind::Number)
        return key.text;
    return QVariant(key.number).toString();
}

}  // namespace

int CompareValues(const QVariant& a, const QVariant& b) {
    if (!a.isValid() && !b.isValid())
        return 0;
    if (isText(a) || isText(b)) {
        const int c = QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const int ta = a.metaType().id();
    const int tb = b.metaType().id();
    // One fractional operand is enough to compare both as doubles; otherwise whole numbers are
    // compared in 64 bits.
    if (ta == QMetaType::Double || tb == QMetaType::Double)
        return threeWay(a.toDouble(), b.toDouble());
    return threeWay(a.toLongLong(), b.toLongLong());
}

SortKey TextKey(const QString& text) {
    SortKey key;
    key.kind = SortKey::Kind::Text;
    key.text = text;
    for (qsizetype i = 0; i < 8; ++i) {
        quint64& part = key.prefix[i / 4];
        // Missing characters must still shift in a 0 to keep the first one in the highest bits:
        // "AB" gives 0x0041004200000000 and then 0, which sorts before "ABC".
        part = part << 16 | (i < text.size() ? text.at(i).unicode() : 0);
    }
    return key;
}

SortKey KeyOf(const QVariant& v) {
    SortKey key;
    // The default key is Null with number 0 and an empty text, which is what makes an empty value
    // count as either in CompareMixedKeys.
    if (!v.isValid())
        return key;
    // The fields' own types read straight from the value, without a conversion: a sort reads
    // the keys of every item.
    switch (v.metaType().id()) {
        case QMetaType::Short:
            key.kind = SortKey::Kind::Number;
            key.number = *static_cast<const short*>(v.constData());
            return key;
        case QMetaType::Int:
            key.kind = SortKey::Kind::Number;
            key.number = *static_cast<const int*>(v.constData());
            return key;
        case QMetaType::Double:
            key.kind = SortKey::Kind::Number;
            key.number = *static_cast<const double*>(v.constData());
            return key;
        default:
            break;
    }
    if (isText(v))
        return TextKey(*static_cast<const QString*>(v.constData()));
    key.kind = SortKey::Kind::Number;
    key.number = v.toDouble();
    return key;
}

int CompareMixedKeys(const SortKey& a, const SortKey& b) {
    if (a.kind == SortKey::Kind::Null && b.kind == SortKey::Kind::Null)
        return 0;
    if (a.kind == SortKey::Kind::Text && b.kind == SortKey::Kind::Text) {
        const int c = QStringView(a.text).compare(QStringView(b.text));  // no copies
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (a.kind == SortKey::Kind::Text || b.kind == SortKey::Kind::Text) {
        const int c = QString::compare(textOf(a), textOf(b), Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Only numbers and Null get here, and Null carries the number 0.
    return threeWay(a.number, b.number);
}

qint16 CompareResult(const QVariant& v, const QVariant& vCompareValue, bool ascending, bool bDesc) {
    // bDesc flips the direction: 5 against 7 in an ascending field gives 1, and 2 with bDesc set.
    return ResultOf(CompareValues(v, vCompareValue), ascending != bDesc);
}

qint32 PivotPosition(qint32 lLowerBound, qint32 lUpperBound) {
    // Added in 64 bits so that large positions cannot overflow. Bounds 2 and 3 give 2, bounds 3
    // and 4 give 4.
    const qint64 sum = static_cast<qint64>(lLowerBound) + lUpperBound;
    if (sum % 2 == 0)
        return static_cast<qint32>(sum / 2);
    const qint64 below = (sum - 1) / 2;  // sum is positive for 1-based positions
    return static_cast<qint32>(below % 2 == 0 ? below : below + 1);
}

}  // namespace RankingSort
