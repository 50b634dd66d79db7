#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

#include <sys/stat.h>

namespace platform {

namespace confined {
class HeldFile;
}

struct MsiDirectoryRow
{
    QString id;
    QString parent;     // empty for a root
    QString targetName; // long target name; "." means the parent itself
};

struct MsiComponentRow
{
    QString id;
    QString componentCode; // a GUID, or empty for an unregistered component
    QString directory;
    QString keyPath;       // a File key, or empty (the folder is the key path)
};

struct MsiFileRow
{
    QString key;
    QString component;
    QString fileName; // long name, one path component
    qint64 size = 0;
    int sequence = 0;
};

struct MsiMediaRow
{
    int diskId = 0;
    int lastSequence = 0;
    QString cabinet; // "#name" for a cabinet stored in the package
};

struct MsiUpgradeRow
{
    QString upgradeCode;
    QString versionMin;
    QString versionMax;
    int attributes = 0;
    QString actionProperty;
};

struct MsiLaunchConditionRow
{
    QString condition;
    QString description;
};

// A Windows Installer package read with libmsi: the tables the stand-in
// installs from, and the files of its cabinets. Every name that becomes a
// registry key or a path part is checked when the package is opened. The
// package, its transforms and a cabinet beside it are opened through the
// file gate (confined::openPlain) and read through the descriptor; the
// cabinets of a package handed over held come with it (readCabinetsFrom).
class MsiPackage
{
public:
    MsiPackage();
    ~MsiPackage();
    MsiPackage(const MsiPackage &) = delete;
    MsiPackage &operator=(const MsiPackage &) = delete;

    // Opens the package and applies the transforms (paths) in order; the
    // database that takes them keeps its working copy in workFolder (an
    // existing folder, held open while the package is). Answers 0, 1619
    // (cannot be opened), 1620 (not a valid package: a missing or malformed
    // code, a name that is not one path component) or 1624 (a transform
    // that is missing or does not apply). error tells why. name, when
    // given, is the name the package is known by (path()), where packagePath
    // reaches it otherwise (a package handed over held, read through its
    // descriptor's own name).
    long open(const QString &packagePath, const QStringList &transforms, QString *error,
              const QString &workFolder = QString(), const QString &name = QString());
    // Opens the package for its properties alone (the Property table, the
    // product and upgrade codes checked), as a query of one of them needs:
    // the tables of its folders, components and files, thousands of rows,
    // are not read.
    long openProperties(const QString &packagePath, QString *error);
    // The same, with the Media table read too (media()).
    long openMedia(const QString &packagePath, QString *error);

    // The package's name: where it lies, its source folder (the folder of
    // its external cabinets where none were handed over with it, and what
    // an install records).
    QString path() const { return m_path; }
    // The package as it was opened, held until the object goes (-1 when
    // it could not be): its bytes are the ones installed from, whatever
    // stands at its name meanwhile.
    int handle() const;
    QString property(const QString &name) const { return m_properties.value(name); }
    const QMap<QString, QString> &properties() const { return m_properties; }
    const QList<MsiDirectoryRow> &directories() const { return m_directories; }
    const QList<MsiComponentRow> &components() const { return m_components; }
    const QList<MsiFileRow> &files() const { return m_files; }
    const QList<MsiMediaRow> &media() const { return m_media; }
    const QList<MsiUpgradeRow> &upgrades() const { return m_upgrades; }
    const QList<MsiLaunchConditionRow> &launchConditions() const { return m_launchConditions; }

    QString productCode() const { return property(QStringLiteral("ProductCode")); }
    QString upgradeCode() const { return property(QStringLiteral("UpgradeCode")); }
    QString productVersion() const { return property(QStringLiteral("ProductVersion")); }
    QString productName() const { return property(QStringLiteral("ProductName")); }

    // The Media table's cabinets that are not stored in the package (no
    // '#'), each once, in the table's order.
    QStringList externalCabinets() const;
    // A package handed over held with its external cabinets (see
    // HeldPackage): an extraction reads each of them from the file held
    // here under the name the Media table gives it, alone, and never opens
    // one by its name beside the package; one not among them fails the
    // extraction. The files must stay open while the package is used.
    void readCabinetsFrom(const QHash<QString, const confined::HeldFile *> &cabinets);

    // Why an extraction failed.
    enum class ExtractFailure { None, Cabinet, DiskFull, Folder };
    struct ExtractedFile
    {
        QString path;
        qint64 size = 0;
        bool same = false; // the file it was compared with holds its bytes: not written
        // same: that file as it was when it held them (keptAsCompared()).
        struct stat compared {};
    };
    // Whether the file looked at as now (lstat) is the one an extraction
    // found holding its bytes as compared (ExtractedFile::compared), with
    // nothing changed in it since: the same plain file of one name, its
    // owner, mode, size and change time as they were. Any write, chmod,
    // chown or link since changes its change time.
    static bool keptAsCompared(const struct stat &compared, const struct stat &now);
    // Extracts every file of the File table into folder (existing), each
    // under a name of its own; fills extracted by File key. The cabinets are
    // streamed from the package to the files, which are made in the folder
    // as it was when the extraction opened it (the file gate's walk), never
    // wherever its path leads later. failure (optional) tells why it failed:
    // a cabinet that cannot be read, a full disk, or a folder that cannot be
    // opened (errno then). compareWith (optional) names, by File key, the
    // file that a row's extraction is compared with: one whose bytes that
    // file already holds is not written (ExtractedFile::same). The file is
    // read through its folder held open, never through a link at its name,
    // and taken as holding them only where it is what laying the row out
    // makes: a plain file of one name, of this process's owner, with the
    // mode a file made now gets (0666 less the umask). With row not
    // negative, the File table's row at that index alone is extracted.
    bool extractFiles(const QString &folder, QHash<QString, ExtractedFile> *extracted, QString *error,
                      ExtractFailure *failure = nullptr, const QHash<QString, QString> *compareWith = nullptr,
                      qsizetype row = -1) const;
    // The name in the folder of the extraction of the File table's row at
    // index (files()).
    static QString extractedName(qsizetype index);

    // The product codes a patch file (.msp) names as its targets: the
    // template of its summary information, codes separated by ";". Answers
    // 0, 1635 (cannot be opened) or 1636 (not a patch). error tells why.
    static long readPatchTargets(const QString &patchPath, QString *targets, QString *error);

    // A registry-safe GUID in braces: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
    static bool isGuid(const QString &text);
    // A name that may stand as one part of a path.
    static bool isPathComponent(const QString &name);

private:
    // With wholly, every table the install reads, each checked; else the
    // properties alone (openProperties).
    long open(const QString &packagePath, const QStringList &transforms, QString *error, const QString &workFolder,
              const QString &name, bool wholly);
    // The product and upgrade codes are GUIDs.
    long checkCodes(QString *error) const;
    void readMedia();
    struct Private;
    std::unique_ptr<Private> d;
    QString m_path;
    QMap<QString, QString> m_properties;
    QList<MsiDirectoryRow> m_directories;
    QList<MsiComponentRow> m_components;
    QList<MsiFileRow> m_files;
    QList<MsiMediaRow> m_media;
    QList<MsiUpgradeRow> m_upgrades;
    QList<MsiLaunchConditionRow> m_launchConditions;
};

} // namespace platform
