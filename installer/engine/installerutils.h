#pragma once

#include <QObject>

// Language codes and names, processes at the desktop user's level,
// signatures.
class CInstallerUtils : public QObject
{
    Q_OBJECT
public:
    CInstallerUtils();
    ~CInstallerUtils() override;
};
