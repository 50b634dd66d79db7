#pragma once

#include <QObject>

// The web-update client: update check, downloads of the installer and teasers.
class CWebUpdateCore : public QObject
{
    Q_OBJECT
public:
    CWebUpdateCore();
    ~CWebUpdateCore() override;

    bool IsInitialized() const;
    void Cancel();
    // Stops the worker and waits for it (at most msecs).
    void Stop(unsigned long msecs);

signals:
    void checkUpdateFinished(int count, bool ok);
    void downloadProgress(int percent);
    void downloadStatus(int status, const QString &path);
    void downloadTimer(int hours, int minutes, int seconds);
    void downloadTeasers(bool ok);
};
