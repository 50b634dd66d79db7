#pragma once

#include <QString>

// What a configuration model made to read an earlier configuration may ask
// of the unpacker it was given: the unpacker implements it. It keeps the
// configuration library free of the engine's classes.
class CConfigurationSource
{
public:
    virtual ~CConfigurationSource() = default;

    // A second folder to read configuration files from when they are
    // missing beside the program.
    virtual void SetFallbackSourceFolder(const QString &folder) = 0;
};
