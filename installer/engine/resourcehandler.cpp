#include "resourcehandler.h"

#include "cachelayout.h"
#include "enginetypes.h"
#include "unpacker.h"

#include "config/pathrules.h"
#include "config/trace.h"
#include "config/unicodelinebuffer.h"
#include "platform/errors.h"
#include "platform/gate/confined.h"
#include "platform/registry/registry.h"
#include "platform/system/system.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QLatin1Char kSlash('/');

// The resource folders copied when the program runs without a payload, in
// the order they are copied.
const QLatin1String kResourceFolders[] = {
    kLanguageFolder,
    kEulaFolder,
    kCommonCustomActionsFolder,
    kTeasersFolder,
};

// How long the destructor waits for a copy thread that was asked to stop;
// it stops between two files.
constexpr int kCopyStopWaitMs = 30000;

const QLatin1String kProbeFile("i_B914A2E8_22C5_4aa0_B3AB-CA72AAEAE6BE.tmp");
const QLatin1String kRepairedTemp("%USERPROFILE%\\Local Settings\\Temp");
const QLatin1String kEnvironmentKey("Environment");

QString withTrailingSlash(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(kSlash))
        return folder;
    return folder + kSlash;
}

namespace confined = platform::confined;

// The entry at path as it stands (a link is a link); false when there is
// none or it cannot be told.
bool entryAt(const QString &path, struct stat *st)
{
    return confined::statEntry(QDir::cleanPath(path), st);
}

// Replaces target (a file or a link, never followed) by a copy of source: a
// new file put in its place, read-only or not, kept as keep says. A folder
// there stays. With noteTo, the digest of the bytes the copy wrote, taken
// from the one read of source that wrote them, is kept with that unpacker.
bool copyFile(const QString &source, const QString &target, confined::Keep keep, CUnpacker *noteTo)
{
    struct stat from {}, to {};
    // A file copied onto itself is already in place.
    if (entryAt(source, &from) && entryAt(target, &to) && confined::sameFile(from, to))
        return true;
    if (!noteTo)
        return confined::copyFile(source, target, -1, true, keep);
    QByteArray digest;
    if (!confined::copyFile(source, target, -1, true, keep, &digest))
        return false;
    noteTo->NoteUnpacked(target, digest);
    return true;
}

// Copies the content of source into target. Links in the source are left
// out and a target that is a link is not written through, so a copy never
// leaves the two trees; the target's own folder, met inside the source, is
// not copied into itself; the kept files of the target (cleaned paths) are
// not written over. Stops between two files when asked. With noteTo, the
// digest of each file copied is kept with that unpacker.
bool copyTree(const QString &source, const QString &target, const struct stat &top, const std::atomic<bool> *stop,
              confined::Keep keep, const QStringList &kept, CUnpacker *noteTo)
{
    QList<confined::Entry> items;
    if (!confined::list(QDir::cleanPath(source), &items))
        return false;
    bool ok = true;
    for (const confined::Entry &item : std::as_const(items)) {
        if (stop && stop->load())
            return false;
        if (item.isLink())
            continue;
        const QString from = withTrailingSlash(source) + item.name;
        const QString to = withTrailingSlash(target) + item.name;
        if (item.isFolder()) {
            struct stat here {};
            if (entryAt(from, &here) && confined::sameFile(here, top))
                continue;
            if (!confined::makeFolders(to)) {
                ok = false;
                continue;
            }
            struct stat made {};
            if (!entryAt(to, &made) || !S_ISDIR(made.st_mode)) {
                ok = false;
                continue;
            }
            ok = copyTree(from, to, top, stop, keep, kept, noteTo) && ok;
        } else if (item.isFile() && !kept.contains(QDir::cleanPath(to))) {
            ok = copyFile(from, to, keep, noteTo) && ok;
        }
    }
    return ok;
}

bool copyTree(const QString &source, const QString &target, const std::atomic<bool> *stop,
              confined::Keep keep = confined::Keep::AsWritten, const QStringList &kept = QStringList(),
              CUnpacker *noteTo = nullptr)
{
    // The link itself is looked at rather than what it points to.
    struct stat from {};
    if (!entryAt(source, &from) || !S_ISDIR(from.st_mode))
        return false;
    struct stat to {};
    if (entryAt(target, &to) && S_ISLNK(to.st_mode))
        return false;
    // A folder copied onto itself (the program runs from its own unpack
    // folder) is already in place; deleting its files first would lose them.
    if (confined::isFolder(target) && confined::sameFolder(source, target))
        return true;
    // A target inside the source would be copied into itself without end.
    const QString cleanSource = QDir::cleanPath(source);
    if (QDir::cleanPath(target).startsWith(cleanSource + kSlash)) {
        TraceLine(QStringLiteral("CResourceHandler::CopyFolder() target inside the source refused: ") + target);
        return false;
    }
    if (!confined::makeFolders(QDir::cleanPath(target)) || !entryAt(target, &to) || !S_ISDIR(to.st_mode))
        return false;
    return copyTree(source, target, to, stop, keep, kept, noteTo);
}

// Folder of a "*" pattern or of a folder path.
QString patternFolder(const QString &source)
{
    QString folder = source;
    if (folder.endsWith(QLatin1Char('*')))
        folder.chop(1);
    return folder;
}

// Windows language identifiers and the ids of their names in the installer's
// text table.
struct LanguageNameId
{
    uint languageId;
    uint textId;
};
constexpr LanguageNameId kLanguageNames[] = {
    {1025, 20139}, {1028, 20141}, {1029, 20143}, {1030, 20144}, {1031, 20151}, {1032, 20152},
    {1033, 20147}, {1034, 20168}, {1035, 20148}, {1036, 20149}, {1037, 20153}, {1038, 20154},
    {1040, 20156}, {1041, 20157}, {1042, 20303}, {1043, 20145}, {1044, 20159}, {1045, 20160},
    {1046, 20162}, {1048, 20163}, {1049, 20164}, {1050, 20294}, {1051, 20166}, {1052, 20171},
    {1053, 20170}, {1054, 20172}, {1055, 20173}, {1057, 20155}, {1060, 20167}, {1061, 20295},
    {1062, 20296}, {1063, 20297}, {1066, 20174}, {1081, 20302}, {1086, 20158}, {2052, 20142},
    {2057, 20146}, {2058, 20169}, {2070, 20161}, {3076, 20140}, {3084, 20150},
};

// A text line: a decimal id, blanks, and the text in double quotes.
bool parseTextLine(const QString &line, uint *id, QString *text)
{
    qsizetype digits = 0;
    while (digits < line.size() && line.at(digits).isDigit())
        ++digits;
    if (digits == 0 || digits == line.size() || !line.at(digits).isSpace())
        return false;
    bool ok = false;
    const uint value = line.left(digits).toUInt(&ok);
    const QString rest = line.mid(digits).trimmed();
    if (!ok || rest.size() < 2 || !rest.startsWith(QLatin1Char('"')) || !rest.endsWith(QLatin1Char('"')))
        return false;
    *id = value;
    *text = rest.mid(1, rest.size() - 2);
    return true;
}

} // namespace

// What a copy thread shares with its handler. The thread holds its own
// reference, so it never touches a handler that has gone.
struct CResourceHandler::CopyJob
{
    std::atomic<bool> stop{false};
    QMutex mutex;                          // guards handler
    CResourceHandler *handler = nullptr;   // null once the handler goes
};

CResourceHandler::CResourceHandler(CUnpacker *unpacker)
    : m_unpacker(unpacker)
{
}

CResourceHandler::~CResourceHandler()
{
    StopCopyThread();
}

void CResourceHandler::StopCopyThread()
{
    if (!m_copyThread)
        return;
    {
        QMutexLocker lock(&m_copyJob->mutex);
        m_copyJob->handler = nullptr;
    }
    m_copyJob->stop = true;
    if (!m_copyThread->wait(QDeadlineTimer(kCopyStopWaitMs))) {
        // The thread keeps only its own state; let it end by itself rather
        // than destroy it while it runs.
        TraceLine(QStringLiteral("CResourceHandler: copy thread did not stop in time"));
        m_copyThread.release();
    }
    m_copyThread.reset();
    m_copyJob.reset();
}

int CResourceHandler::StartResourceCopy(int mode, const QString &target, const QString &packageFolder)
{
    CTraceScope trace(QStringLiteral("CResourceHandler::StartResourceCopy()"));
    if (m_unpacker && m_unpacker->IsPacked())
        return trace.Return(COPY_PACKED);
    if (target.isEmpty())
        return trace.Return(COPY_NO_TARGET);
    if (!packageFolder.isEmpty() && !IsSinglePathComponent(packageFolder)) {
        TraceLine(QStringLiteral("CResourceHandler::StartResourceCopy() refused package folder: ")
                  + packageFolder);
        return trace.Return(COPY_NO_TARGET);
    }

    // One copy at a time: a copy still running finishes first.
    if (m_copyThread)
        m_copyThread->wait(QDeadlineTimer(kCopyStopWaitMs));
    StopCopyThread();

    m_copyTarget = withTrailingSlash(target);
    m_copyMode = mode;
    QString root;
    GetRoot(root);

    auto job = std::make_shared<CopyJob>();
    job->handler = this;
    const QString copyTarget = m_copyTarget;
    std::function<void()> copy;
    if (packageFolder.isEmpty()) {
        copy = [job, root, copyTarget]() {
            bool ok = true;
            for (QLatin1String folder : kResourceFolders) {
                const QString relative = InstallerFolder(QString(), folder);
                // A suite without custom actions or teasers has no such
                // folder: nothing to copy is not a failed copy.
                struct stat source {};
                if (!entryAt(root + relative, &source) && errno == ENOENT)
                    continue;
                ok = copyTree(root + relative, copyTarget + relative, &job->stop, confined::Keep::Durable) && ok;
            }
            QMutexLocker lock(&job->mutex);
            if (job->handler)
                emit job->handler->resourceFilesCopied(ok);
        };
    } else {
        QString sourceFolder = root;
        QString targetFolder = copyTarget;
        AppendPackageFolder(sourceFolder, packageFolder);
        AppendPackageFolder(targetFolder, packageFolder);
        copy = [job, sourceFolder, targetFolder]() {
            for (QLatin1String sub : {kLanguageFolder, kGraphicFolder}) {
                const QString relative = sub;
                struct stat source {};
                if (entryAt(sourceFolder + relative, &source) && S_ISDIR(source.st_mode))
                    copyTree(sourceFolder + relative, targetFolder + relative, &job->stop, confined::Keep::Durable);
            }
        };
    }
    m_copyJob = job;
    m_copyThread.reset(QThread::create(copy));
    m_copyThread->start();
    // A thread the system would not start is neither running nor
    // finished: the copy is made here, and ends before the call returns.
    if (!m_copyThread->isRunning() && !m_copyThread->isFinished()) {
        TraceLine(QStringLiteral("CResourceHandler: no thread to copy on; copied on this one"));
        copy();
    }
    return trace.Return(COPY_STARTED);
}

bool CResourceHandler::CopyFolder(CResourceHandler *handler, const QString &source, const QString &target,
                                  bool noteDigests)
{
    CTraceScope trace(QStringLiteral("CResourceHandler::CopyFolder()"));
    if (!handler || source.isEmpty() || target.isEmpty())
        return trace.Return(false);
    if (!handler->MakePath(withTrailingSlash(target)))
        return trace.Return(false);
    // What the unpacker keeps (the packages a download brought) a copy
    // keeps too.
    return trace.Return(copyTree(patternFolder(source), withTrailingSlash(target), nullptr, confined::Keep::Durable,
                                 m_unpacker ? m_unpacker->KeptFiles() : QStringList(),
                                 noteDigests ? m_unpacker : nullptr));
}

bool CResourceHandler::GetRoot(QString &root)
{
    if (m_root.isEmpty())
        m_root = withTrailingSlash(QCoreApplication::applicationDirPath());
    root = m_root;
    return !m_root.isEmpty();
}

bool CResourceHandler::MakePath(const QString &path)
{
    return m_unpacker && m_unpacker->CreatePathTree(path);
}

void CResourceHandler::SetRoot(const QString &folder)
{
    m_root = withTrailingSlash(folder);
}

bool CResourceHandler::GetGraphicFolder(QString &folder)
{
    GetRoot(folder);
    folder = InstallerFolder(folder, kGraphicFolder);
    return !m_root.isEmpty();
}

bool CResourceHandler::GetLanguageFolder(QString &folder)
{
    GetRoot(folder);
    folder = InstallerFolder(folder, kLanguageFolder);
    return !m_root.isEmpty();
}

int CResourceHandler::CheckSkinFile()
{
    QString folder;
    if (!m_unpacker || !GetGraphicFolder(folder))
        return 2;
    CUnicodeLineBuffer buffer;
    return m_unpacker->UnpackConfigurationFile(QStringLiteral("Skin.icf"), folder, buffer, false) == 0 ? 0 : 2;
}

bool CResourceHandler::CopySubFolder(const QString &sourceRoot, const QString &targetRoot,
                                     const QString &subFolder, CResourceHandler *handler)
{
    if (sourceRoot.isEmpty() || targetRoot.isEmpty() || subFolder.isEmpty() || !handler)
        return false;
    const QString relative = withTrailingSlash(subFolder);
    return CopyFolder(handler, withTrailingSlash(sourceRoot) + relative,
                      withTrailingSlash(targetRoot) + relative);
}

void CResourceHandler::AppendPackageFolder(QString &path, const QString &directory)
{
    path = PackageFolder(withTrailingSlash(path), directory);
}

void CResourceHandler::AppendSetupFolder(QString &path, const QString &part)
{
    path = withTrailingSlash(path) + part + kSetupFolder;
}

void CResourceHandler::AppendGraphicFolder(QString &path, const QString &part)
{
    path = withTrailingSlash(path) + part + kGraphicFolder;
}

void CResourceHandler::AppendLanguageFolder(QString &path, const QString &part)
{
    path = withTrailingSlash(path) + part + kLanguageFolder;
}

void CResourceHandler::AppendCustomActionsFolder(QString &path, const QString &part)
{
    path = withTrailingSlash(path) + part + kCustomActionsFolder;
}

void CResourceHandler::GetTeaserPictures(const QString &root, QList<QImage> &pictures)
{
    const QString folder = InstallerFolder(withTrailingSlash(root), kTeasersFolder);
    QList<confined::Entry> files;
    confined::list(QDir::cleanPath(folder), &files);
    for (const confined::Entry &file : std::as_const(files)) {
        // Only plain files are read, and none of them makes the read wait;
        // one beyond the bound is refused unread.
        QByteArray bytes;
        if (!file.isFile())
            continue;
        if (!confined::readFile(folder + file.name, &bytes, kMaxTeaserPictureFileBytes)) {
            if (errno == EFBIG)
                RefuseTooLargeFile(folder + file.name, kMaxTeaserPictureFileBytes,
                                   QCoreApplication::translate("CResourceHandler", "a teaser picture"));
            continue;
        }
        const QImage picture = QImage::fromData(bytes);
        if (!picture.isNull())
            pictures.append(picture);
    }
}

void CResourceHandler::GetTeaserAnimationFile(const QString &root, QString &file)
{
    const QString folder = InstallerFolder(withTrailingSlash(root), kTeasersFolder);
    QList<confined::Entry> files;
    confined::list(QDir::cleanPath(folder), &files);
    for (const confined::Entry &entry : std::as_const(files)) {
        if (entry.isFile() && entry.name.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
            file = folder + entry.name;
            return;
        }
    }
}

void CResourceHandler::CheckTempFolder()
{
    CTraceScope trace(QStringLiteral("CResourceHandler::CheckTempFolder()"));
    m_tempState = 0;
    QString temp = platform::system()->GetTempPath();
    struct stat folder {};
    if (entryAt(temp, &folder) && S_ISDIR(folder.st_mode)) {
        // A probe file made in the folder and never put in place: nothing
        // that stands at the probe's name is opened or changed.
        confined::NewFile probe;
        const bool usable = probe.open(withTrailingSlash(temp) + kProbeFile);
        probe.discard();
        if (usable) {
            MakePath(withTrailingSlash(temp));
            return;
        }
    }

    // The key always exists on a real system; the stand-in may not have it yet.
    platform::Registry *registry = platform::registry();
    platform::RegKey key = 0;
    if (registry->RegCreateKeyEx(platform::HKEY_CURRENT_USER, kEnvironmentKey, platform::KEY_ALL_ACCESS,
                                 &key) == platform::ERROR_SUCCESS) {
        quint32 type = 0;
        QByteArray data;
        if (registry->RegQueryValueEx(key, QStringLiteral("TMP"), &type, &data) == platform::ERROR_SUCCESS) {
            m_savedTmpType = type;
            m_savedTmp = platform::regStringFromData(data).left(2999);
            m_tempState = 2;
        } else {
            m_tempState = 1;
        }
        const QByteArray repaired = platform::regStringData(kRepairedTemp);
        registry->RegSetValueEx(key, QStringLiteral("TMP"), platform::REG_EXPAND_SZ, repaired);
        registry->RegSetValueEx(key, QStringLiteral("TEMP"), platform::REG_EXPAND_SZ, repaired);
        registry->RegCloseKey(key);
    }
    temp = platform::system()->GetTempPath();
    MakePath(withTrailingSlash(temp));
}

void CResourceHandler::RestoreTempFolder()
{
    CTraceScope trace(QStringLiteral("CResourceHandler::RestoreTempFolder()"));
    if (m_tempState == 0)
        return;
    platform::Registry *registry = platform::registry();
    platform::RegKey key = 0;
    if (registry->RegOpenKeyEx(platform::HKEY_CURRENT_USER, kEnvironmentKey, platform::KEY_ALL_ACCESS,
                               &key) == platform::ERROR_SUCCESS) {
        QByteArray data;
        quint32 type = 0;
        // A value the user changed since the repair is the user's.
        if (registry->RegQueryValueEx(key, QStringLiteral("TMP"), &type, &data) == platform::ERROR_SUCCESS
            && platform::regStringFromData(data) == kRepairedTemp) {
            if (m_tempState == 1)
                registry->RegDeleteValue(key, QStringLiteral("TMP"));
            else
                registry->RegSetValueEx(key, QStringLiteral("TMP"), m_savedTmpType,
                                        platform::regStringData(m_savedTmp));
        }
        registry->RegCloseKey(key);
    }
    m_savedTmp.clear();
    m_tempState = 0;
}

int CResourceHandler::ReadTextTable(const QString &fileName, const QString &relativePath,
                                    QMap<uint, QString> &texts)
{
    if (!m_unpacker)
        return 2;
    CUnicodeLineBuffer buffer;
    if (m_unpacker->UnpackConfigurationFile(fileName, relativePath, buffer, false) != 0)
        return 2;
    buffer.SeekToText();
    QString line;
    while (buffer.ReadLine(line)) {
        uint id = 0;
        QString text;
        if (parseTextLine(line, &id, &text))
            texts.insert(id, text);
    }
    return texts.isEmpty() ? 5 : 0;
}

int CResourceHandler::LoadTexts(const QString &fileName, bool fullPath)
{
    if (!m_unpacker)
        return 2;
    if (fileName == m_loadedTextFile && !m_texts.isEmpty())
        return 0;
    QString name = fileName;
    QString relative = InstallerFolder(QString(), kLanguageFolder);
    if (fullPath) {
        const QFileInfo info(fileName);
        name = info.fileName();
        relative = withTrailingSlash(info.absolutePath());
    }
    QMap<uint, QString> texts;
    const int result = ReadTextTable(name, relative, texts);
    if (result == 0) {
        m_texts = texts;
        m_loadedTextFile = fileName;
    }
    return result;
}

int CResourceHandler::GetText(uint textId, QString &text) const
{
    if (m_texts.isEmpty())
        return 6;
    const auto it = m_texts.constFind(textId);
    if (it == m_texts.constEnd())
        return 4;
    text = it.value();
    return 0;
}

QString CResourceHandler::GetLanguageName(uint languageId) const
{
    const auto *end = std::end(kLanguageNames);
    const auto *found = std::find_if(std::begin(kLanguageNames), end,
                                     [languageId](const LanguageNameId &l) { return l.languageId == languageId; });
    QString name;
    if (found != end && GetText(found->textId, name) == 0)
        return name;
    return QString::number(languageId);
}

int CResourceHandler::LoadPackageTexts(uint key, uint languageId, const QString &packageFolder,
                                       const QString &prefix)
{
    if (!m_unpacker)
        return 2;
    if (!IsSinglePathComponent(packageFolder))
        return 2;
    const auto it = m_packageTexts.constFind(key);
    if (it != m_packageTexts.constEnd() && it->languageId == languageId && !it->texts.isEmpty())
        return 0;
    QString relative;
    AppendPackageFolder(relative, packageFolder);
    AppendLanguageFolder(relative, QString());
    PackageTexts table;
    table.languageId = languageId;
    const int result = ReadTextTable(prefix + QString::number(languageId) + QStringLiteral(".txt"),
                                     relative, table.texts);
    if (result == 0)
        m_packageTexts.insert(key, table);
    return result;
}

int CResourceHandler::GetPackageText(uint key, uint textId, QString &text) const
{
    const auto it = m_packageTexts.constFind(key);
    if (it == m_packageTexts.constEnd() || it->texts.isEmpty())
        return 6;
    const auto found = it->texts.constFind(textId);
    if (found == it->texts.constEnd())
        return 4;
    text = found.value();
    return 0;
}
