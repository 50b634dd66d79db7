#pragma once

#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>

class CUnpacker;
class QThread;

// Knows the installer's resource folders below a root folder (Installer/
// Language, Eula, CommonCustomActions, Teasers, Graphic; Packages/<directory>/
// Setup, Language, Graphic, CustomActions) and copies them from beside the
// program into the unpack folder when the program runs without a payload.
//
// Folders use '/' separators and end with '/'. Copies never follow symbolic
// links: links in a source folder are left out.
class CResourceHandler : public QObject
{
    Q_OBJECT
public:
    // Results of StartResourceCopy.
    enum : int {
        COPY_STARTED = 0,
        COPY_NO_TARGET = 8,
        COPY_PACKED = 9, // the resources come from the payload
    };

    // The most a teaser picture's file may hold, whoever supplied it.
    static constexpr qint64 kMaxTeaserPictureFileBytes = 1024 * 1024;

    explicit CResourceHandler(CUnpacker *unpacker);
    // Stops a running copy thread and waits for it (bounded).
    ~CResourceHandler() override;

    // Repairs the user's TMP and TEMP settings when the temporary folder
    // cannot take a file; RestoreTempFolder undoes the TMP change unless the
    // user changed it again meanwhile.
    virtual void CheckTempFolder();
    virtual void RestoreTempFolder();

    // Starts the copy of the four resource folders (empty packageFolder) or
    // of a package's Language/ and Graphic/ folders into target on a thread
    // of its own. The resource copy reports through resourceFilesCopied.
    // 9 when the program carries a payload, 8 when the target is empty (or
    // the package folder is not one folder name), 0 started.
    virtual int StartResourceCopy(int mode, const QString &target, const QString &packageFolder);
    // Copies the content of source into target, replacing existing files.
    // False without a handler, when source is missing or anything failed.
    // It copies package folders, which later runs install from: each copy
    // is on the disk before it takes its place. With noteDigests (a
    // package's Setup folder), each file is copied from one read of its
    // source, and the digest of the bytes written is kept with the
    // unpacker (CUnpacker::UnpackedDigest), as an extraction's is: the
    // package, its transforms and the files beside it are then installed
    // and repaired only while they hold those bytes. A file already in
    // place (a folder copied onto itself, a kept file) gets no digest.
    virtual bool CopyFolder(CResourceHandler *handler, const QString &source, const QString &target,
                            bool noteDigests = false);

    bool GetRoot(QString &root);
    bool MakePath(const QString &path);
    void SetRoot(const QString &folder);
    bool GetGraphicFolder(QString &folder);
    bool GetLanguageFolder(QString &folder);
    // 0 when Installer/Graphic/Skin.icf could be read, else 2.
    int CheckSkinFile();
    bool CopySubFolder(const QString &sourceRoot, const QString &targetRoot, const QString &subFolder,
                       CResourceHandler *handler);

    static void AppendPackageFolder(QString &path, const QString &directory);
    static void AppendSetupFolder(QString &path, const QString &part);
    static void AppendGraphicFolder(QString &path, const QString &part);
    static void AppendLanguageFolder(QString &path, const QString &part);
    static void AppendCustomActionsFolder(QString &path, const QString &part);

    void GetTeaserPictures(const QString &root, QList<QImage> &pictures);
    void GetTeaserAnimationFile(const QString &root, QString &file);

    // Numbered text tables: lines "<id> "<text>"" of UTF-16LE files.
    // 0 loaded (or already loaded), 2 not read, 5 no text line in the file.
    int LoadTexts(const QString &fileName, bool fullPath);
    // 0 found, 4 unknown id, 6 no table loaded.
    int GetText(uint textId, QString &text) const;
    // The language's name from the loaded table, or the identifier in decimal.
    QString GetLanguageName(uint languageId) const;
    int LoadPackageTexts(uint key, uint languageId, const QString &packageFolder, const QString &prefix);
    int GetPackageText(uint key, uint textId, QString &text) const;

signals:
    void resourceFilesCopied(bool ok);

private:
    struct CopyJob;
    struct PackageTexts
    {
        uint languageId = 0;
        QMap<uint, QString> texts;
    };

    void StopCopyThread();
    int ReadTextTable(const QString &fileName, const QString &relativePath, QMap<uint, QString> &texts);

    QMap<uint, QString> m_texts;
    std::unique_ptr<QThread> m_copyThread;
    std::shared_ptr<CopyJob> m_copyJob;
    CUnpacker *m_unpacker = nullptr;
    QString m_loadedTextFile;
    QString m_root;
    int m_tempState = 0; // 0 untouched, 1 TMP set where none was, 2 TMP saved and set
    QString m_savedTmp;
    quint32 m_savedTmpType = 2; // REG_EXPAND_SZ until a value is saved
    QMap<uint, PackageTexts> m_packageTexts;
    QString m_copyTarget;
    int m_copyMode = 0;
};
