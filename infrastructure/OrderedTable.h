#pragma once

#include <QList>
#include <QString>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace Peltrax::Infrastructure {

// A table keyed by text that keeps its entries in the order they were stored, so that "the
// first entry that matches" is the same from run to run. Storing under a key already present
// replaces that entry in place. Meant for the few entries of the device tables.
template<typename T> class OrderedTable
{
public:
    bool isEmpty() const { return m_entries.empty(); }
    bool contains(const QString &key) const { return find(key) != m_entries.end(); }

    std::optional<T> value(const QString &key) const
    {
        const auto it = find(key);
        return it == m_entries.end() ? std::nullopt : std::optional<T>(it->second);
    }

    void insert(const QString &key, const T &value)
    {
        const auto it = find(key);
        if (it != m_entries.end())
            m_entries[std::size_t(it - m_entries.begin())].second = value;
        else
            m_entries.emplace_back(key, value);
    }

    std::optional<T> take(const QString &key)
    {
        const auto it = find(key);
        if (it == m_entries.end())
            return std::nullopt;
        T value = it->second;
        m_entries.erase(it);
        return value;
    }

    // The key of the first entry for which pred(value) holds.
    template<typename Pred> std::optional<QString> firstKeyWhere(Pred pred) const
    {
        const auto it =
            std::find_if(m_entries.begin(), m_entries.end(), [&](const auto &e) { return pred(e.second); });
        return it == m_entries.end() ? std::nullopt : std::optional<QString>(it->first);
    }

    QList<T> values() const
    {
        QList<T> all;
        all.reserve(qsizetype(m_entries.size()));
        for (const auto &entry : m_entries)
            all.append(entry.second);
        return all;
    }

    void clear() { m_entries.clear(); }

private:
    using Entries = std::vector<std::pair<QString, T>>;

    typename Entries::const_iterator find(const QString &key) const
    {
        return std::find_if(m_entries.begin(), m_entries.end(),
                            [&](const auto &e) { return e.first == key; });
    }

    Entries m_entries;
};

} // namespace Peltrax::Infrastructure
