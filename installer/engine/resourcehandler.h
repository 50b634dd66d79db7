#pragma once

#include <QObject>

class CUnpacker;

// The payload's folders and their copies when the program runs unpacked.
class CResourceHandler : public QObject
{
    Q_OBJECT
public:
    explicit CResourceHandler(CUnpacker *unpacker);
    ~CResourceHandler() override;

signals:
    void resourceFilesCopied(bool ok);

private:
    CUnpacker *m_unpacker = nullptr;
};
