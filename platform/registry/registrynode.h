#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <memory>
#include <vector>

namespace platform {

// One key of a registry hive in memory: its values in the order they were
// made, its subkeys sorted by name without regard to case. A key with many
// values (a product's components) finds one by its name through an index,
// so that writing n values costs no n scans of their siblings: values is
// read directly, but changed only through appendValue, removeValueAt and
// clearValues (a value's type and data may be set in place), which keep
// the index; a list changed otherwise is indexed again when its size
// tells.
struct RegistryNode
{
    QString name;
    struct Value
    {
        QString name;
        quint32 type = 0;
        QByteArray data;
    };
    QVector<Value> values;
    std::vector<std::unique_ptr<RegistryNode>> children;

    RegistryNode() = default;
    RegistryNode(const RegistryNode &) = delete;
    RegistryNode &operator=(const RegistryNode &) = delete;
    RegistryNode(RegistryNode &&) = default;
    RegistryNode &operator=(RegistryNode &&) = default;

    RegistryNode *child(const QString &childName) const
    {
        const auto pos = lowerBound(childName);
        if (pos != children.end() && (*pos)->name.compare(childName, Qt::CaseInsensitive) == 0)
            return pos->get();
        return nullptr;
    }

    RegistryNode *addChild(const QString &childName)
    {
        auto node = std::make_unique<RegistryNode>();
        node->name = childName;
        RegistryNode *raw = node.get();
        children.insert(lowerBound(childName), std::move(node));
        return raw;
    }

    bool removeChild(const QString &childName)
    {
        const auto pos = lowerBound(childName);
        if (pos == children.end() || (*pos)->name.compare(childName, Qt::CaseInsensitive) != 0)
            return false;
        children.erase(pos);
        return true;
    }

    int valueIndex(const QString &valueName) const
    {
        if (values.size() < kIndexFrom) {
            for (int i = 0; i < values.size(); ++i) {
                if (values[i].name.compare(valueName, Qt::CaseInsensitive) == 0)
                    return i;
            }
            return -1;
        }
        if (m_indexed != values.size()) {
            m_index.clear();
            m_index.reserve(values.size());
            // The first of two names that differ in case alone is the one
            // found, as a scan finds it.
            for (int i = values.size() - 1; i >= 0; --i)
                m_index.insert(values[i].name.toCaseFolded(), i);
            m_indexed = values.size();
        }
        return m_index.value(valueName.toCaseFolded(), -1);
    }

    void appendValue(Value value)
    {
        const QString folded = m_indexed == values.size() ? value.name.toCaseFolded() : QString();
        values.append(std::move(value));
        if (m_indexed == values.size() - 1) {
            if (!m_index.contains(folded))
                m_index.insert(folded, values.size() - 1);
            m_indexed = values.size();
        }
    }

    void removeValueAt(int index)
    {
        values.remove(index);
        forgetIndex();
    }

    void clearValues()
    {
        values.clear();
        forgetIndex();
    }

    void copyValuesFrom(const RegistryNode &other)
    {
        values = other.values;
        m_index = other.m_index;
        m_indexed = other.m_indexed;
    }

    // The key at path below this one; null when a part is missing.
    RegistryNode *find(const QStringList &path)
    {
        RegistryNode *node = this;
        for (const QString &part : path) {
            node = node->child(part);
            if (!node)
                return nullptr;
        }
        return node;
    }

private:
    static constexpr int kIndexFrom = 16;

    std::vector<std::unique_ptr<RegistryNode>>::const_iterator lowerBound(const QString &childName) const
    {
        return std::lower_bound(children.cbegin(), children.cend(), childName,
                                [](const std::unique_ptr<RegistryNode> &n, const QString &key) {
                                    return n->name.compare(key, Qt::CaseInsensitive) < 0;
                                });
    }

    void forgetIndex()
    {
        m_index.clear();
        m_indexed = -1;
    }

    // Folded name to position, for the first m_indexed values (-1: none).
    mutable QHash<QString, int> m_index;
    mutable int m_indexed = -1;
};

// What a change of a hive touched, so that only that part of the stored
// hive is written again: the keys along a path (made), the values of one
// key, or a key with everything below it (deleted or emptied).
struct RegistryTouch
{
    enum Kind { Keys, Values, Subtree };
    Kind kind = Keys;
    QStringList path;
};

} // namespace platform
