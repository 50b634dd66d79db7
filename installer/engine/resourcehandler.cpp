#include "resourcehandler.h"

#include "unpacker.h"

#include "config/pathrules.h"
#include "config/trace.h"
#include "config/unicodelinebuffer.h"
#include "platform/errors.h"
#include "platform/registry/registry.h"
#include "platform/system/system.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <iterator>

namespace {

const QLatin1Char kSlash('/');

// The resource folders copied when the program runs without a payload, in
// the order they are copied.
const char *const kResourceFolders[] = {
    "Installer/Language/",
    "Installer/Eula/",
    "Installer/CommonCustomActions/",
    "Installer/Teasers/",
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

// Replaces target (a file or a link, never followed) by a copy of source.
bool copyFile(const QString &source, const QString &target)
{
    const QFileInfo targetInfo(target);
    // A file copied onto itself is already in place.
    if (!targetInfo.isSymLink() && targetInfo.exists()
        && targetInfo.canonicalFilePath() == QFileInfo(source).canonicalFilePath())
        return true;
    if (targetInfo.isSymLink() || targetInfo.exists()) {
        if (targetInfo.isDir() && !targetInfo.isSymLink())
            return false;
        // Replaced without asking, read-only or not.
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
        if (!QFile::remove(target))
            return false;
    }
    return QFile::copy(source, target);
}

// Copies the content of source into target. Links in the source are left
// out and a target that is a link is not written through, so a copy never
// leaves the two trees. Stops between two files when asked.
bool copyTree(const QString &source, const QString &target, const std::atomic<bool> *stop)
{
    // Without the trailing separator, so that a link itself is looked at
    // rather than what it points to.
    const QFileInfo sourceInfo(QDir::cleanPath(source));
    if (sourceInfo.isSymLink() || !sourceInfo.isDir())
        return false;
    const QFileInfo targetInfo(QDir::cleanPath(target));
    if (targetInfo.isSymLink())
        return false;
    // A folder copied onto itself (the program runs from its own unpack
    // folder) is already in place; deleting its files first would lose them.
    const QString sourceCanonical = sourceInfo.canonicalFilePath();
    const QString targetCanonical = targetInfo.canonicalFilePath();
    if (!targetCanonical.isEmpty() && targetCanonical == sourceCanonical)
        return true;
    // A target inside the source would be copied into itself without end.
    const QString targetPath = targetCanonical.isEmpty() ? targetInfo.absoluteFilePath() : targetCanonical;
    if (targetPath.startsWith(sourceCanonical + kSlash)) {
        TraceLine(QStringLiteral("CResourceHandler::CopyFolder() target inside the source refused: ") + target);
        return false;
    }
    if (!QDir().mkpath(target) || !QFileInfo(target).isDir())
        return false;
    bool ok = true;
    const QFileInfoList items = QDir(source).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &item : items) {
        if (stop && stop->load())
            return false;
        if (item.isSymLink())
            continue;
        const QString to = withTrailingSlash(target) + item.fileName();
        if (item.isDir())
            ok = copyTree(item.filePath(), to, stop) && ok;
        else if (item.isFile())
            ok = copyFile(item.filePath(), to) && ok;
    }
    return ok;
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
    if (packageFolder.isEmpty()) {
        m_copyThread.reset(QThread::create([job, root, copyTarget]() {
            bool ok = true;
            for (const char *folder : kResourceFolders) {
                const QString relative = QLatin1String(folder);
                // A suite without custom actions or teasers has no such
                // folder: nothing to copy is not a failed copy.
                const QFileInfo source(QDir::cleanPath(root + relative));
                if (!source.exists() && !source.isSymLink())
                    continue;
                ok = copyTree(root + relative, copyTarget + relative, &job->stop) && ok;
            }
            QMutexLocker lock(&job->mutex);
            if (job->handler)
                emit job->handler->resourceFilesCopied(ok);
        }));
    } else {
        QString sourceFolder = root;
        QString targetFolder = copyTarget;
        AppendPackageFolder(sourceFolder, packageFolder);
        AppendPackageFolder(targetFolder, packageFolder);
        m_copyThread.reset(QThread::create([job, sourceFolder, targetFolder]() {
            for (const char *sub : {"Language/", "Graphic/"}) {
                const QString relative = QLatin1String(sub);
                if (QFileInfo(sourceFolder + relative).isDir())
                    copyTree(sourceFolder + relative, targetFolder + relative, &job->stop);
            }
        }));
    }
    m_copyJob = job;
    m_copyThread->start();
    return trace.Return(COPY_STARTED);
}

bool CResourceHandler::CopyFolder(CResourceHandler *handler, const QString &source, const QString &target)
{
    CTraceScope trace(QStringLiteral("CResourceHandler::CopyFolder()"));
    if (!handler || source.isEmpty() || target.isEmpty())
        return trace.Return(false);
    if (!handler->MakePath(withTrailingSlash(target)))
        return trace.Return(false);
    return trace.Return(copyTree(patternFolder(source), withTrailingSlash(target), nullptr));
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
    folder += QStringLiteral("Installer/Graphic/");
    return !m_root.isEmpty();
}

bool CResourceHandler::GetLanguageFolder(QString &folder)
{
    GetRoot(folder);
    folder += QStringLiteral("Installer/Language/");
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
    path = withTrailingSlash(path) + QStringLiteral("Packages/") + directory + kSlash;
}

void CResourceHandler::AppendSetupFolder(QString &path, const QString &part)
{
    path = withTrailingSlash(path) + part + QStringLiteral("Setup/");
}

void CResourceHandler::AppendGraphicFolder(QString &path, const QString &part)
{
    path = withTrailingSlash(path) + part + QStringLiteral("Graphic/");
}

void CResourceHandler::AppendLanguageFolder(QString &path, const QString &part)
{
    path = withTrailingSlash(path) + part + QStringLiteral("Language/");
}

void CResourceHandler::AppendCustomActionsFolder(QString &path, const QString &part)
{
    path = withTrailingSlash(path) + part + QStringLiteral("CustomActions/");
}

void CResourceHandler::GetTeaserPictures(const QString &root, QList<QImage> &pictures)
{
    const QString folder = withTrailingSlash(root) + QStringLiteral("Installer/Teasers/");
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Unsorted);
    for (const QString &name : files) {
        const QImage picture(folder + name);
        if (!picture.isNull())
            pictures.append(picture);
    }
}

void CResourceHandler::GetTeaserAnimationFile(const QString &root, QString &file)
{
    const QString folder = withTrailingSlash(root) + QStringLiteral("Installer/Teasers/");
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Unsorted);
    if (!files.isEmpty())
        file = folder + files.first();
}

void CResourceHandler::CheckTempFolder()
{
    CTraceScope trace(QStringLiteral("CResourceHandler::CheckTempFolder()"));
    m_tempState = 0;
    QString temp = platform::system()->GetTempPath();
    if (QFileInfo(temp).isDir()) {
        QFile probe(withTrailingSlash(temp) + kProbeFile);
        const bool usable = probe.open(QIODevice::ReadWrite);
        if (usable) {
            probe.close();
            probe.remove();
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
    QString relative = QStringLiteral("Installer/Language/");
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
