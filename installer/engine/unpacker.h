#pragma once

#include "config/configurationsource.h"
#include "platform/gate/heldfile.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <vector>

class CUnicodeLineBuffer;

// Turns the payload appended to the program into files on disk and hands
// configuration files to their readers. It works in one of three modes:
// packed (the program carries the payload), in place (the unpack folder is
// the program's own folder) and copy (no payload: configuration files come
// from beside the program and are copied into the unpack folder).
//
// Folders are kept with '/' separators and a trailing '/'. Payload entry
// names keep the form the archive stores; they are written below the unpack
// folder only when they stay inside it, and only plain files are written
// (links and other special entries are refused). A written file keeps the
// read and execute bits the archive stores for it.
class CUnpacker : public QObject, public CConfigurationSource
{
    Q_OBJECT
public:
    // Status codes of the operations.
    enum : int {
        UNPACK_OK = 0,
        UNPACK_NOT_FOUND = 1,      // configuration file in neither archive nor folder
        UNPACK_NO_PAYLOAD_INIT = 2, // Init found no payload
        UNPACK_COPY_FAILED = 4,     // a configuration file could not be copied or written
        UNPACK_NO_PAYLOAD = 7,      // the operation needs a payload
        UNPACK_NO_FOLDER = 8,       // no unpack folder set
        UNPACK_WRITE_FAILED = 9,    // an entry could not be written or decoded
    };

    // The most bytes a configuration file read into memory may hold (the
    // setup configuration, cached or in the payload, and the other small
    // text files read through UnpackConfigurationFile): a suite's
    // configuration is UTF-16 text of some kilobytes, a few hundred with
    // a hundred packages; a larger file is refused, never read.
    static constexpr qint64 kMaxConfigurationFileBytes = 4 * 1024 * 1024;
    // Tells (see RefuseTooLargeFile) that the configuration file was not
    // read for its size; answers the text.
    static QString RefuseConfiguration(const QString &file);

    CUnpacker();
    ~CUnpacker() override;

    // Appends the bytes of strRelativePath + strFileName to the buffer: from
    // the payload when packed (unless a copy lies in the in-place folder),
    // else from beside the program or the fallback folder; in copy mode the
    // file is also copied into the unpack folder.
    virtual int UnpackConfigurationFile(const QString &strFileName, const QString &strRelativePath,
                                        CUnicodeLineBuffer &buffer, bool removeExisting);
    virtual bool IsPacked() const;
    virtual bool IsUnpackFolderSource() const;
    virtual bool NeedsCopy() const;
    virtual QString GetUnpackFolder() const;

    // Opens the running program's payload; 0 opened (or already open),
    // 2 no payload.
    virtual int Init(QObject *owner);
    virtual void SetUnpackFolder(const QString &folder);
    void SetSecondFolder(const QString &folder);
    void SetFallbackSourceFolder(const QString &folder) override;

    // Writes every file of the payload and then the program without its
    // payload into the unpack folder. 0 when everything was written,
    // 9 when anything failed, 7 without payload.
    virtual int UnpackAll();
    // Writes the named entries (stored paths, either separator) and then the
    // whole program into the unpack folder. 0, 9, 7, or 8 without folder.
    virtual int UnpackResources(const QStringList &names);
    // Writes every file whose stored path contains the text. 0, or 9 when an
    // entry failed; nothing happens without payload or folder.
    virtual int UnpackMatchingFiles(const QString &part);
    // Writes the files below Packages/<name without its extension>/.
    virtual int UnpackPackageFiles(const QString &packageName);
    // Writes the files below Packages/<folder>/ (the package's
    // PACKAGEDIRECTORY, one path component).
    virtual int UnpackPackageFolder(const QString &folder);

    // A set of payload files an operation asks for: the files whose stored
    // path contains a text (as UnpackMatchingFiles writes them), or the
    // files of a package folder (as UnpackPackageFolder writes them).
    struct FileRequest
    {
        enum Kind { Matching, PackageFolder };
        Kind kind = Matching;
        QString text;
    };
    // Whether the requests, made one after the other in this order, each
    // find their files behind the files of every request before them in
    // the payload, so that each one's decoding goes on where the one before
    // stopped. Requests without files do not count.
    virtual bool FollowsPayloadOrder(const QList<FileRequest> &requests) const;
    // Writes the files of all the requests in one pass over the payload;
    // 0, or 9 when an entry failed; nothing happens without payload or
    // folder.
    virtual int UnpackInOnePass(const QList<FileRequest> &requests);
    // Files of the unpack folder (full paths) that no extraction into the
    // unpack cache writes over: the packages a download brought, newer than
    // the payload's copies of them. Their entries are left out, as if the
    // payload lacked them; nothing is moved aside for them.
    void SetKeptFiles(const QStringList &paths);
    QStringList KeptFiles() const;
    // The digest (platform/gate/sealedcopy.h) of the bytes the last
    // extraction or package copy into the unpack cache by this run wrote to
    // path, taken as it wrote them; empty when none of this run put a file
    // there. A package is installed and repaired from the cache only while
    // it still holds them. Kept in memory, where nothing that can write to
    // the cache can change it.
    QByteArray UnpackedDigest(const QString &path) const;
    // Whether an extraction or package copy into the unpack cache by this
    // run put a file directly in folder (one with a digest, see
    // UnpackedDigest).
    bool UnpackedInto(const QString &folder) const;
    // The digests (see UnpackedDigest) of the files that extractions or
    // package copies into the unpack cache by this run put directly in
    // folder, by file name.
    QHash<QString, QByteArray> UnpackedDigestsIn(const QString &folder) const;
    // Keeps the digest of the bytes this run wrote to path in the unpack
    // cache, taken as they were written (see UnpackedDigest): the
    // extraction's own, and the copy's of a package's files from beside a
    // program without payload (CResourceHandler::CopyFolder).
    void NoteUnpacked(const QString &path, const QByteArray &digest);
    // Copies the running program into the folder; with stripPayload, only
    // the bytes before the payload marker. The copy is made from the file
    // held open since the start (see ProgramFileProblem), whatever stands
    // at its name meanwhile, and is synced before it is put in place. True
    // when the folder holds the program afterwards (in place: nothing to
    // do).
    virtual bool CopyInstallerExecutable(const QString &folder, bool stripPayload);
    // Why the program's own file cannot be used, in words that name it and
    // say what to do; empty when it can. The file is opened by its name
    // once (by Init, or the first copy), and is used only when it is the
    // one that runs: a name that cannot be told, or a file replaced at its
    // name since the program started, leaves nothing to read the payload
    // from or to copy.
    QString ProgramFileProblem() const { return m_programProblem; }
    // Creates the folders of a path: the path itself when its last part is
    // empty or has no dot, else the folder that holds it.
    virtual bool CreatePathTree(const QString &path);
    // The Windows error of the last file this unpacker could not write:
    // 112 when the disk was full, 1327 when a folder on its way leads out
    // of the root's drive, 5 when access was denied, 29 for other write
    // faults, 0 when none failed.
    long LastWriteError() const { return m_lastWriteError.load(); }
    // The file or folder of that failure.
    QString LastWriteFailure() const;
    // What the last UnpackConfigurationFile that refused its file for its
    // size said about it (it names the file and the bound); empty when the
    // last call refused none.
    QString LastRefusedConfiguration() const;

    // Writes text as a new UTF-16LE file (with byte-order mark) below the
    // unpack folder and marks it read-only; 0 or 4.
    int UpdateConfigurationFile(const QString &strFileName, const QString &strRelativePath,
                                const QString &text);
    // Appends text (UTF-16LE, no mark) to an existing, non-empty file; 0 or 4.
    int AppendConfigurationFile(const QString &strFileName, const QString &strRelativePath,
                                const QString &text);
    bool FileExists(const QString &path) const;
    void FreeUnpackedBuffer(unsigned char *buffer);
    static int MapPackerResult(int result);

signals:
    void unpackAllStart(uint files);
    void unpackAllProgress(uint filesCopied);
    void unpackAllFinished(bool ok);
    void unpackResourcesStarted();
    void unpackResourcesFinished(bool ok);

protected:
    // The running program's file; tests point it elsewhere.
    virtual QString ProgramFilePath() const;
    // The file that runs, whatever stands at its name (the system's own
    // link to it); tests that point ProgramFilePath() at a file of theirs
    // point this there too.
    virtual QString RunningProgramPath() const;

private:
    class EntryWriter;

    QString ApplicationDir() const;
    // The program's file, opened once (see ProgramFileProblem); -1 when it
    // cannot be used.
    int ProgramFile();
    // The positions in m_fileNames of the files a request asks for, in
    // archive order.
    std::vector<int> RequestedPositions(const FileRequest &request) const;
    // Writes the files at the given positions of m_fileNames in one pass
    // over the archive; 0 or 9. intoCache: the unpack folder is the unpack
    // cache, whose files are written durably and whose kept files are left
    // out.
    int WriteEntries(const std::vector<int> &positions, bool intoCache = true);
    // The file below the unpack folder for an entry name; empty when the
    // name is absolute or climbs out of the folder.
    QString EntryTargetPath(const QString &entryName) const;
    QString ConfigurationSourcePath(const QString &strFileName, const QString &strRelativePath) const;
    int CopyConfigurationFile(const QString &source, const QString &strFileName,
                              const QString &strRelativePath, bool removeExisting);
    QString ConfigurationTargetFolder(const QString &strRelativePath) const;
    // The path a configuration file is written to, its folder made; empty
    // for a name that is no single path component.
    QString MadeConfigurationTarget(const QString &strFileName, const QString &strRelativePath);

    // Keeps the error of a failed write of path (see LastWriteError).
    void NoteWriteError(int error, const QString &path);
    // Tells that the configuration file was refused for its size, and keeps
    // the text (see LastRefusedConfiguration).
    void NoteRefusedConfiguration(const QString &file);

    QString m_unpackFolder;
    std::atomic<long> m_lastWriteError{0};
    mutable QMutex m_failureLock; // taken by writers of both, and to read m_lastWriteFailure
    QString m_lastWriteFailure;
    QString m_refusedConfiguration; // under m_failureLock
    mutable QMutex m_keptLock; // guards m_keptFiles and m_unpackedDigests
    QStringList m_keptFiles;   // cleaned paths
    QHash<QString, QByteArray> m_unpackedDigests; // by cleaned path
    QString m_secondFolder;
    QString m_fallbackSourceFolder;
    bool m_packed = false;
    bool m_unpackFolderIsSource = false;
    QObject *m_owner = nullptr;
    quint32 m_fileCount = 0;
    platform::confined::HeldFile m_program;
    QString m_programProblem;
    mutable QString m_applicationDir;
    QMutex m_lock;
    // The payload's file entries (folders left out) as stored, in archive
    // order, their indices in the archive and their stored modes.
    QStringList m_fileNames;
    QVector<quint32> m_fileIndices;
    QVector<quint32> m_fileModes;
};
