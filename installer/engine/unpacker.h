#pragma once

#include <QObject>

// Turns the payload appended to the program into files on disk.
class CUnpacker : public QObject
{
    Q_OBJECT
public:
    CUnpacker();
    ~CUnpacker() override;

signals:
    void unpackAllStart(uint files);
    void unpackAllProgress(uint filesCopied);
    void unpackAllFinished(bool ok);
    void unpackResourcesFinished(bool ok);
};
