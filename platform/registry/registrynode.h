#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <memory>
#include <vector>

namespace platform {

// One key of a registry hive in memory: its values in the order they were
// made, its subkeys sorted by name without regard to case.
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

    RegistryNode *child(const QString &childName) const
    {
        for (const auto &c : children) {
            if (c->name.compare(childName, Qt::CaseInsensitive) == 0)
                return c.get();
        }
        return nullptr;
    }

    RegistryNode *addChild(const QString &childName)
    {
        auto node = std::make_unique<RegistryNode>();
        node->name = childName;
        RegistryNode *raw = node.get();
        auto pos = std::lower_bound(children.begin(), children.end(), childName,
                                    [](const std::unique_ptr<RegistryNode> &n, const QString &key) {
                                        return n->name.compare(key, Qt::CaseInsensitive) < 0;
                                    });
        children.insert(pos, std::move(node));
        return raw;
    }

    bool removeChild(const QString &childName)
    {
        for (auto it = children.begin(); it != children.end(); ++it) {
            if ((*it)->name.compare(childName, Qt::CaseInsensitive) == 0) {
                children.erase(it);
                return true;
            }
        }
        return false;
    }

    int valueIndex(const QString &valueName) const
    {
        for (int i = 0; i < values.size(); ++i) {
            if (values[i].name.compare(valueName, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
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
