#pragma once

#include "engine/unpacker.h"

#include <QString>

// An unpacker whose "running program" is a file the test made, with or
// without a payload behind it.
class ProgramFileUnpacker : public CUnpacker
{
public:
    explicit ProgramFileUnpacker(QString program)
        : m_program(std::move(program))
    {
    }

protected:
    QString ProgramFilePath() const override { return m_program; }

private:
    QString m_program;
};
