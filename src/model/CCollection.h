#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "base/GavError.h"

// The one collection shape of the pool model: items in order of adding, 1-based positions, each
// stored under its id (a key is the decimal text of the id). Items are shared, because several
// lists may hold the same record (the winners of a week are sheets of its sheet list). Lookups by
// key are O(1).
template <typename T>
class CCollection {
  public:
    using Ptr = std::shared_ptr<T>;

    // Appends item under key; a key already present raises GavError 457 and nothing is added.
    // True once added.
    bool Add(const Ptr& item, qint64 id) {
        // One lookup: a key already present leaves the index as it was.
        index();  // brought up to date first
        const qsizetype before = m_index.size();
        int& position = m_index[id];
        if (m_index.size() == before)
            throw GavError(Err::DuplicateKey);
        position = static_cast<int>(m_items.size());
        m_items.push_back({id, item});
        return true;
    }
    // A key that is not the decimal text of an id can't name an item: GavError 5.
    bool Add(const Ptr& item, const QString& key) {
        const std::optional<qint64> id = idOf(key);
        if (!id)
            throw GavError(Err::InvalidCall);
        return Add(item, *id);
    }

    // Removes by key; a missing key raises GavError 5. True once removed.
    bool Remove(const QString& key) {
        const std::optional<qint64> id = idOf(key);
        auto it = id ? index().constFind(*id) : index().constEnd();
        if (it == index().constEnd())
            throw GavError(Err::InvalidCall);
        eraseAt(it.value());
        return true;
    }
    // Removes by 1-based position; a position out of range raises GavError 5.
    bool Remove(int position) {
        if (position < 1 || position > count())
            throw GavError(Err::InvalidCall);
        eraseAt(position - 1);
        return true;
    }
    void RemoveAll() {
        m_items.clear();
        m_index.clear();
        m_indexStale = false;
    }
    qint32 count() const { return static_cast<qint32>(m_items.size()); }

    // The item with that key, or nothing.
    Ptr Item(const QString& key) const {
        const std::optional<qint64> id = idOf(key);
        return id ? ItemById(*id) : Ptr();
    }
    // The item at a 1-based position, or nothing.
    Ptr Item(int position) const {
        if (position < 1 || position > count())
            return Ptr();
        return m_items[position - 1].item;
    }
    Ptr ItemById(qint64 id) const {
        auto it = index().constFind(id);
        return it == index().constEnd() ? Ptr() : m_items[it.value()].item;
    }
    // The same without sharing it (no count kept): for a lookup in a loop over thousands.
    const T* Find(qint64 id) const {
        auto it = index().constFind(id);
        return it == index().constEnd() ? nullptr : m_items[it.value()].item.get();
    }
    bool Contains(qint64 id) const { return index().contains(id); }
    QString KeyAt(int position) const { return QString::number(m_items.at(position - 1).id); }

    // Exchanges the items at two 1-based positions (their keys move with them). A sort swaps
    // many times, so the key index is brought up to date once, at the next lookup.
    void Swap(int a, int b) {
        if (a == b)
            return;
        std::swap(m_items[a - 1], m_items[b - 1]);
        m_indexStale = true;
    }

    // Range-for over the items in order.
    struct Entry {
        qint64 id;
        Ptr item;
    };
    class const_iterator {
      public:
        explicit const_iterator(typename std::vector<Entry>::const_iterator it) : m_it(it) {}
        const Ptr& operator*() const { return m_it->item; }
        const_iterator& operator++() {
            ++m_it;
            return *this;
        }
        bool operator!=(const const_iterator& o) const { return m_it != o.m_it; }

      private:
        typename std::vector<Entry>::const_iterator m_it;
    };
    const_iterator begin() const { return const_iterator(m_items.begin()); }
    const_iterator end() const { return const_iterator(m_items.end()); }

  private:
    // The id a key names: only its plain decimal text ("7", not "07" or " 7").
    static std::optional<qint64> idOf(const QString& key) {
        bool ok = false;
        const qint64 id = key.toLongLong(&ok);
        if (!ok || QString::number(id) != key)
            return std::nullopt;
        return id;
    }

    void eraseAt(int position) {
        m_items.erase(m_items.begin() + position);
        m_indexStale = true;
    }

    // Key -> 0-based position, rebuilt after the positions changed.
    const QHash<qint64, int>& index() const {
        if (m_indexStale) {
            m_index.clear();
            m_index.reserve(static_cast<qsizetype>(m_items.size()));
            for (int i = 0; i < static_cast<int>(m_items.size()); ++i)
                m_index.insert(m_items[i].id, i);
            m_indexStale = false;
        }
        return m_index;
    }

    std::vector<Entry> m_items;
    mutable QHash<qint64, int> m_index;
    mutable bool m_indexStale = false;
};
