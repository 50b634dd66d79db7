#pragma once

#include "engine/unpacker.h"

#include <QString>

// An unpacker whose "running program" is a file the test made, with or
// without a payload behind it: the file at that name when the unpacker
// opens it, unless the test names another file as the one that runs.
class ProgramFileUnpacker : public CUnpacker
{
public:
    explicit ProgramFileUnpacker(QString program, QString running = QString())
        : m_program(std::move(program))
        , m_running(std::move(running))
    {
    }

protected:
    QString ProgramFilePath() const override { return m_program; }
    QString RunningProgramPath() const override { return m_running.isEmpty() ? m_program : m_running; }

private:
    QString m_program;
    QString m_running;
};
