#include "unpacker.h"

#include "cachelayout.h"
#include "enginetypes.h"
#include "payloadarchive.h"

#include "config/pathrules.h"
#include "config/trace.h"
#include "config/unicodelinebuffer.h"
#include "platform/errors.h"
#include "platform/gate/confined.h"
#include "platform/gate/sealedcopy.h"
#include "platform/system/diskspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <new>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Live unpackers of the process; the last one to go closes the archive.
std::atomic<int> g_liveUnpackers{0};

const QLatin1Char kSlash('/');

QString withTrailingSlash(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(kSlash))
        return folder;
    return folder + kSlash;
}

// Relative paths of the payload layout may be written with either separator.
QString slashes(const QString &path)
{
    QString converted = path;
    converted.replace(QLatin1Char('\\'), kSlash);
    return converted;
}

bool isAbsolutePath(const QString &path)
{
    const QString p = slashes(path);
    return p.startsWith(kSlash)
        || (p.size() >= 2 && p.at(1) == QLatin1Char(':') && p.at(0).isLetter());
}

QByteArray utf16leBytes(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// The permissions an unpacked file gets from the mode the archive stores:
// the execute and read bits as stored (a custom action must stay a
// program), the owner always able to read and write its copy, and nobody
// else able to write it.
mode_t unpackedPermissions(quint32 storedMode)
{
    return mode_t((storedMode & 0755) | 0600);
}

// A configuration file the unpacker writes itself is read-only.
constexpr mode_t kReadOnlyFile = 0444;

} // namespace

// Writes the entries of one bulk extraction as the decoder hands them out.
// Each entry is written as a new file beside its place and put there once
// it is whole, over whatever stood at its name: a link there is replaced,
// never written through, and a fifo never makes the write wait. A failed
// entry leaves no file behind.
class CUnpacker::EntryWriter : public CPackerEntrySink
{
public:
    // intoCache: the unpack folder is the unpack cache (not a folder named
    // for an unpack alone), whose files later runs start from: each is
    // written durably.
    EntryWriter(CUnpacker &unpacker, bool intoCache)
        : m_unpacker(unpacker)
        , m_intoCache(intoCache)
    {
    }

    void Add(quint32 archiveIndex, const QString &name, quint32 mode)
    {
        m_names[archiveIndex] = name;
        m_modes[archiveIndex] = mode;
    }
    std::vector<quint32> Indices() const
    {
        std::vector<quint32> indices;
        indices.reserve(m_names.size());
        for (const auto &entry : m_names)
            indices.push_back(entry.first);
        return indices;
    }
    bool Failed() const { return m_failed; }

    bool BeginEntry(quint32 index) override
    {
        const auto it = m_names.find(index);
        if (it == m_names.end())
            return false;
        const QString target = m_unpacker.EntryTargetPath(it->second);
        if (target.isEmpty()) {
            TraceLine(QStringLiteral("CUnpacker: entry refused, it would be written outside the unpack folder: ")
                      + it->second);
            return false;
        }
        m_target = target;
        m_writeFailed = false;
        // Later runs start from what is in the unpack cache: the cached
        // setup's configuration, the packages a repair or a removal
        // installs from, and what it shows on its pages.
        m_keep = m_intoCache ? platform::confined::Keep::Durable : platform::confined::Keep::AsWritten;
        // What is written into the cache is told by its bytes later on.
        m_digest.reset(m_intoCache ? new platform::confined::ContentDigest : nullptr);
        // Its stored permissions are set before it is put in place.
        if (!m_file.open(target, 0666)) {
            const int error = errno;
            m_unpacker.NoteWriteError(error, target);
            TraceLine(QStringLiteral("CUnpacker: cannot write ") + target + QStringLiteral(", ec = ")
                      + QString::number(m_unpacker.LastWriteError()));
            return false;
        }
        return true;
    }

    bool EntryData(const char *data, std::size_t size) override
    {
        if (m_digest)
            m_digest->add(data, qint64(size));
        if (!m_writeFailed && !m_file.write(data, qint64(size))) {
            const int error = errno;
            m_writeFailed = true;
            m_unpacker.NoteWriteError(error, m_target);
            TraceLine(QStringLiteral("CUnpacker: cannot write ") + m_target + QStringLiteral(", ec = ")
                      + QString::number(platform::writeErrorFromErrno(error)));
        }
        return !m_writeFailed;
    }

    void EndEntry(quint32 index, bool decoded) override
    {
        const QString name = m_names.count(index) ? m_names[index] : QString::number(index);
        const quint32 mode = m_modes.count(index) ? m_modes[index] : 0;
        if (m_file.isOpen()) {
            if (!decoded || m_writeFailed) {
                // Half an entry is worse than none: a later run would take it
                // for the real file.
                m_file.discard();
                decoded = false;
            } else {
                if ((mode & 0777) != 0 && ::fchmod(m_file.handle(), unpackedPermissions(mode)) != 0)
                    TraceLine(QStringLiteral("CUnpacker: cannot set the permissions of ") + m_target);
                if (!m_file.commit(true, m_keep)) {
                    const int error = errno;
                    m_unpacker.NoteWriteError(error, m_target);
                    TraceLine(QStringLiteral("CUnpacker: cannot write ") + m_target + QStringLiteral(", ec = ")
                              + QString::number(m_unpacker.LastWriteError()));
                    decoded = false;
                } else if (m_digest) {
                    m_unpacker.NoteUnpacked(m_target, m_digest->result());
                }
                m_file.close();
            }
        }
        if (!decoded) {
            m_failed = true;
            if (!PackerIsPlainFile(mode) && m_modes.count(index)) {
                // A link could point anywhere, a device or pipe is no file
                // to install: such an entry is refused like one that would
                // climb out of the unpack folder.
                TraceLine(QStringLiteral("CUnpacker: entry refused, it is not a plain file: ") + name);
            } else {
                TraceLine(QStringLiteral("CUnpacker: entry not unpacked: ") + name);
            }
        }
    }

private:
    CUnpacker &m_unpacker;
    std::map<quint32, QString> m_names;
    std::map<quint32, quint32> m_modes;
    platform::confined::NewFile m_file;
    std::unique_ptr<platform::confined::ContentDigest> m_digest; // of the entry written into the cache
    QString m_target;
    const bool m_intoCache;
    platform::confined::Keep m_keep = platform::confined::Keep::AsWritten;
    bool m_writeFailed = false;
    bool m_failed = false;
};

CUnpacker::CUnpacker()
{
    ++g_liveUnpackers;
}

CUnpacker::~CUnpacker()
{
    if (--g_liveUnpackers <= 0)
        PackerClose();
}

QString CUnpacker::ProgramFilePath() const
{
    return QCoreApplication::applicationFilePath();
}

QString CUnpacker::RunningProgramPath() const
{
    return QStringLiteral("/proc/self/exe");
}

QString CUnpacker::ApplicationDir() const
{
    // A program that cannot name its file has no folder of its own (the
    // current folder is not it).
    if (m_applicationDir.isEmpty()) {
        const QString program = ProgramFilePath();
        if (!program.isEmpty())
            m_applicationDir = withTrailingSlash(QFileInfo(program).absolutePath());
    }
    return m_applicationDir;
}

int CUnpacker::ProgramFile()
{
    if (m_program.isOpen() || !m_programProblem.isEmpty())
        return m_program.handle();
    const QString path = ProgramFilePath();
    if (path.isEmpty()) {
        m_programProblem = QCoreApplication::translate("CUnpacker",
                                                       "The program cannot tell its own file: it was moved, removed "
                                                       "or replaced since it started. Start the setup program again.");
        return -1;
    }
    // A plain file, read as the system reads it; then the file that runs,
    // and no other that took its name since the start.
    platform::confined::HeldFile program = platform::confined::openPlain(path);
    if (!program.isOpen()) {
        const int error = errno;
        m_programProblem = QCoreApplication::translate("CUnpacker", "%1, the program's own file, cannot be opened: %2.",
                                                       "%1 = the program's file; %2 = the system's error text")
                               .arg(path, qt_error_string(error));
        return -1;
    }
    struct stat opened {};
    struct stat running {};
    if (::fstat(program.handle(), &opened) != 0
        || ::stat(QFile::encodeName(RunningProgramPath()).constData(), &running) != 0
        || !platform::confined::sameFile(opened, running)) {
        m_programProblem = QCoreApplication::translate("CUnpacker",
                                                       "%1 is not the program that runs: it was replaced since the "
                                                       "program started. Start the setup program again.",
                                                       "%1 = the program's file")
                               .arg(path);
        return -1;
    }
    m_program = std::move(program);
    return m_program.handle();
}

bool CUnpacker::IsPacked() const
{
    return m_packed;
}

bool CUnpacker::IsUnpackFolderSource() const
{
    return m_unpackFolderIsSource;
}

bool CUnpacker::NeedsCopy() const
{
    return !IsPacked() && !IsUnpackFolderSource();
}

QString CUnpacker::GetUnpackFolder() const
{
    return m_unpackFolder;
}

int CUnpacker::Init(QObject *owner)
{
    CTraceScope trace(QStringLiteral("CUnpacker::Init()"));
    m_owner = owner;
    if (m_packed)
        return trace.Return(UNPACK_OK);
    m_applicationDir.clear();
    const int program = ProgramFile();
    if (program < 0) {
        TraceLine(m_programProblem);
        TraceLine(QStringLiteral("Packer Init failed"));
        m_fileCount = 0;
        return trace.Return(UNPACK_NO_PAYLOAD_INIT);
    }
    ApplicationDir();

    // The payload is read from the file held open, whatever stands at its
    // name by now.
    if (!PackerInit(m_program.path(), &m_fileCount)) {
        TraceLine(QStringLiteral("Packer Init failed"));
        m_fileCount = 0;
        return trace.Return(UNPACK_NO_PAYLOAD_INIT);
    }
    TraceLine(QStringLiteral("Packer Init ok"));
    m_packed = true;
    m_fileNames.clear();
    m_fileIndices.clear();
    m_fileModes.clear();
    const std::vector<packerFileInfo_t> list = PackerGetFileList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].isDirectory)
            continue;
        m_fileNames.append(QString::fromUtf8(list[i].name));
        m_fileIndices.append(quint32(i));
        m_fileModes.append(list[i].mode);
    }
    return trace.Return(UNPACK_OK);
}

void CUnpacker::SetUnpackFolder(const QString &folder)
{
    if (!folder.isEmpty()) {
        m_unpackFolder = withTrailingSlash(folder);
        CreatePathTree(m_unpackFolder);
    }
    m_unpackFolderIsSource = !folder.isEmpty() && platform::confined::sameFolder(ApplicationDir(), folder);
}

void CUnpacker::SetSecondFolder(const QString &folder)
{
    if (!folder.isEmpty()) {
        m_secondFolder = withTrailingSlash(folder);
        CreatePathTree(m_secondFolder);
    }
    m_unpackFolderIsSource = !folder.isEmpty() && platform::confined::sameFolder(ApplicationDir(), folder);
}

void CUnpacker::SetFallbackSourceFolder(const QString &folder)
{
    m_fallbackSourceFolder = withTrailingSlash(folder);
}

bool CUnpacker::CreatePathTree(const QString &path)
{
    QString folder = slashes(path);
    const QString last = folder.mid(folder.lastIndexOf(kSlash) + 1);
    if (!last.isEmpty() && last.contains(QLatin1Char('.')))
        folder.chop(last.size());
    if (folder.isEmpty())
        return false;
    // Nothing is made when a folder on the way leads out of the drive.
    if (!platform::confined::makeFolders(folder)) {
        NoteWriteError(errno, folder);
        return false;
    }
    return true;
}

QString CUnpacker::ConfigurationSourcePath(const QString &strFileName,
                                           const QString &strRelativePath) const
{
    const QString relative = withTrailingSlash(slashes(strRelativePath));
    if (isAbsolutePath(relative))
        return relative + strFileName;
    const QString besideProgram = ApplicationDir() + relative + strFileName;
    struct stat st {};
    if (!platform::confined::statEntry(besideProgram, &st) && !m_fallbackSourceFolder.isEmpty())
        return m_fallbackSourceFolder + relative + strFileName;
    return besideProgram;
}

QString CUnpacker::ConfigurationTargetFolder(const QString &strRelativePath) const
{
    const QString relative = withTrailingSlash(slashes(strRelativePath));
    if (isAbsolutePath(relative))
        return relative;
    return m_unpackFolder + relative;
}

QString CUnpacker::MadeConfigurationTarget(const QString &strFileName, const QString &strRelativePath)
{
    if (!IsSinglePathComponent(strFileName))
        return QString();
    const QString folder = ConfigurationTargetFolder(strRelativePath);
    CreatePathTree(folder);
    return folder + strFileName;
}

int CUnpacker::UnpackConfigurationFile(const QString &strFileName, const QString &strRelativePath,
                                       CUnicodeLineBuffer &buffer, bool removeExisting)
{
    TraceLine(QStringLiteral("CUnpacker::UnpackConfigurationFile() START"));
    auto finish = [](int status) {
        TraceLine(QStringLiteral("CUnpacker::UnpackInstallConfiguration() ")
                  + QStringLiteral(" END, retCode = ") + QString::number(status));
        return status;
    };
    {
        QMutexLocker lock(&m_failureLock);
        m_refusedConfiguration.clear();
    }
    if (strFileName.isEmpty() || strFileName == QLatin1String("Installer_0.txt"))
        return finish(UNPACK_OK);
    TraceLine(QStringLiteral("Configuration file: ") + strFileName);
    if (!IsSinglePathComponent(strFileName)) {
        TraceLine(QStringLiteral("CUnpacker::UnpackConfigurationFile() refused file name: ") + strFileName);
        return finish(UNPACK_NOT_FOUND);
    }

    if (IsPacked()) {
        TraceLine(QStringLiteral("Packed configuration"));
        TraceLine(QStringLiteral("strFileName: ") + strFileName);
        TraceLine(QStringLiteral("strRelativePath: ") + strRelativePath);
        struct stat st {};
        const bool copyInPlace = IsUnpackFolderSource()
            && platform::confined::statEntry(ConfigurationSourcePath(strFileName, strRelativePath), &st);
        if (!copyInPlace) {
            bool inArchive = false;
            {
                QMutexLocker lock(&m_lock);
                const bool separated = strRelativePath.isEmpty() || strRelativePath.endsWith(kSlash)
                    || strRelativePath.endsWith(QLatin1Char('\\'));
                const QString request = (separated ? strRelativePath : strRelativePath + kSlash) + strFileName;
                TraceLine(QStringLiteral("strConfigFilePath: ") + request);
                unsigned char *data = nullptr;
                quint32 size = 0;
                quint32 offset = 0;
                try {
                    const int extracted = PackerExtractFile(request, &data, &size, &offset, kMaxConfigurationFileBytes);
                    if (extracted == PACKER_TOO_LARGE) {
                        // The entry's stored size alone refuses it: nothing
                        // of it is decoded.
                        NoteRefusedConfiguration(
                            QCoreApplication::translate("CUnpacker", "payload entry %1", "%1 = the entry's name")
                                .arg(request));
                        return finish(UNPACK_NOT_FOUND);
                    }
                    if (extracted == PACKER_OK) {
                        inArchive = true;
                        buffer.Reserve(buffer.Size() + qsizetype(size));
                        if (size)
                            buffer.Append(reinterpret_cast<const char *>(data) + offset, qsizetype(size));
                    }
                } catch (const std::bad_alloc &) {
                    PackerFreeBuffer(data);
                    return finish(UNPACK_WRITE_FAILED);
                }
                PackerFreeBuffer(data);
            }
            if (inArchive)
                return finish(UNPACK_OK);
        }
    }

    TraceLine(QStringLiteral("Unpacked configuration"));
    const QString source = ConfigurationSourcePath(strFileName, strRelativePath);
    // Only a plain file is read, and nothing that stands in its place (a
    // fifo, a device) makes the read wait; one beyond the bound is refused
    // unread.
    QByteArray bytes;
    if (!platform::confined::readFile(source, &bytes, kMaxConfigurationFileBytes)) {
        const int error = errno;
        if (error == EFBIG) {
            NoteRefusedConfiguration(source);
            return finish(UNPACK_NOT_FOUND);
        }
        TraceLine(QStringLiteral("CreateFile failed for file ") + source);
        TraceLine(QStringLiteral("Error code: ")
                  + QString::number(error == ENOENT ? platform::ERROR_FILE_NOT_FOUND
                                                    : platform::ERROR_ACCESS_DENIED));
        return finish(UNPACK_NOT_FOUND);
    }
    buffer.Append(bytes);

    if (IsUnpackFolderSource() || m_unpackFolder.isEmpty())
        return finish(UNPACK_OK);
    return finish(CopyConfigurationFile(source, strFileName, strRelativePath, removeExisting));
}

QString CUnpacker::RefuseConfiguration(const QString &file)
{
    return RefuseTooLargeFile(file, kMaxConfigurationFileBytes,
                              QCoreApplication::translate("CUnpacker", "a configuration file"));
}

void CUnpacker::NoteRefusedConfiguration(const QString &file)
{
    const QString text = RefuseConfiguration(file);
    QMutexLocker lock(&m_failureLock);
    m_refusedConfiguration = text;
}

QString CUnpacker::LastRefusedConfiguration() const
{
    QMutexLocker lock(&m_failureLock);
    return m_refusedConfiguration;
}

int CUnpacker::CopyConfigurationFile(const QString &source, const QString &strFileName,
                                     const QString &strRelativePath, bool removeExisting)
{
    const QString folder = ConfigurationTargetFolder(strRelativePath);
    if (platform::confined::sameFolder(folder, QFileInfo(source).absolutePath()))
        return UNPACK_OK;
    CreatePathTree(folder);
    const QString target = folder + strFileName;
    // The copy is a new file put in place of the old copy (read-only or
    // not, and never written through a link that stands there), whether or
    // not the caller asked for its removal. Later runs start from it: it
    // is on the disk before it takes the old one's place.
    Q_UNUSED(removeExisting)
    if (platform::confined::copyFile(source, target, -1, true, platform::confined::Keep::Durable))
        return UNPACK_OK;
    // A copy that failed leaves the old one as it was: not this
    // installation's.
    const int error = errno;
    TraceLine(QStringLiteral("CUnpacker::UnpackConfigurationFile() CopyFileEx failed, ec = ")
              + QString::number(error == ENOENT ? platform::ERROR_FILE_NOT_FOUND : platform::ERROR_ACCESS_DENIED));
    TraceLine(QStringLiteral("CUnpacker::UnpackConfigurationFile() CopyFileEx failed for source: ")
              + source);
    return UNPACK_COPY_FAILED;
}

QString CUnpacker::EntryTargetPath(const QString &entryName) const
{
    if (m_unpackFolder.isEmpty() || entryName.isEmpty() || isAbsolutePath(entryName))
        return QString();
    const QStringList parts = slashes(entryName).split(kSlash, Qt::SkipEmptyParts);
    QStringList kept;
    for (const QString &part : parts) {
        if (part == QLatin1String(".."))
            return QString();
        if (part != QLatin1String("."))
            kept.append(part);
    }
    if (kept.isEmpty())
        return QString();
    return m_unpackFolder + kept.join(kSlash);
}

void CUnpacker::NoteWriteError(int error, const QString &path)
{
    // A folder on the way that is a link out of the drive refuses the
    // write as Windows Installer refuses such a folder.
    const bool leadsOut = error == EACCES && platform::confined::leadsOut(path);
    // The path and its error change together (writers on several threads).
    QMutexLocker lock(&m_failureLock);
    m_lastWriteFailure = path;
    m_lastWriteError = leadsOut ? long(ERROR_INSTALL_INVALID_DRIVE) : platform::writeErrorFromErrno(error);
}

QString CUnpacker::LastWriteFailure() const
{
    QMutexLocker lock(&m_failureLock);
    return m_lastWriteFailure;
}

void CUnpacker::SetKeptFiles(const QStringList &paths)
{
    QStringList cleaned;
    for (const QString &path : paths)
        cleaned.append(QDir::cleanPath(path));
    QMutexLocker lock(&m_keptLock);
    m_keptFiles = cleaned;
}

QStringList CUnpacker::KeptFiles() const
{
    QMutexLocker lock(&m_keptLock);
    return m_keptFiles;
}

void CUnpacker::NoteUnpacked(const QString &path, const QByteArray &digest)
{
    QMutexLocker lock(&m_keptLock);
    m_unpackedDigests.insert(QDir::cleanPath(path), digest);
}

QByteArray CUnpacker::UnpackedDigest(const QString &path) const
{
    QMutexLocker lock(&m_keptLock);
    return m_unpackedDigests.value(QDir::cleanPath(path));
}

bool CUnpacker::UnpackedInto(const QString &folder) const
{
    return !UnpackedDigestsIn(folder).isEmpty();
}

QHash<QString, QByteArray> CUnpacker::UnpackedDigestsIn(const QString &folder) const
{
    const QString prefix = QDir::cleanPath(folder) + QLatin1Char('/');
    QHash<QString, QByteArray> digests;
    QMutexLocker lock(&m_keptLock);
    for (auto it = m_unpackedDigests.cbegin(); it != m_unpackedDigests.cend(); ++it) {
        if (it.key().startsWith(prefix) && it.key().indexOf(QLatin1Char('/'), prefix.size()) < 0)
            digests.insert(it.key().mid(prefix.size()), it.value());
    }
    return digests;
}

int CUnpacker::WriteEntries(const std::vector<int> &positions, bool intoCache)
{
    const QStringList kept = intoCache ? KeptFiles() : QStringList();
    EntryWriter writer(*this, intoCache);
    for (const int position : positions) {
        const QString &name = m_fileNames.at(position);
        if (!kept.isEmpty() && kept.contains(QDir::cleanPath(EntryTargetPath(name)))) {
            TraceLine(QStringLiteral("CUnpacker: the downloaded file stays in place of ") + name);
            continue;
        }
        writer.Add(m_fileIndices.at(position), name, m_fileModes.at(position));
    }
    if (writer.Indices().empty())
        return UNPACK_OK;
    // One decoder serves every extraction: a later package's, unpacked on a
    // thread of its own, and a configuration file read meanwhile take turns.
    QMutexLocker lock(&m_lock);
    const int result = PackerExtractEntries(writer.Indices(), writer);
    return result == PACKER_OK && !writer.Failed() ? UNPACK_OK : UNPACK_WRITE_FAILED;
}

int CUnpacker::UnpackAll()
{
    CTraceScope trace(QStringLiteral("CUnpacker::UnpackAll()"));
    if (!IsPacked()) {
        emit unpackAllFinished(false);
        return trace.Return(UNPACK_NO_PAYLOAD);
    }
    emit unpackAllStart(m_fileCount);
    std::vector<int> positions(std::size_t(m_fileNames.size()));
    for (int i = 0; i < m_fileNames.size(); ++i)
        positions[std::size_t(i)] = i;
    // The folder of an unpack alone is the person's, not the cache.
    int status = m_unpackFolder.isEmpty() ? UNPACK_WRITE_FAILED : WriteEntries(positions, false);
    if (!CopyInstallerExecutable(m_unpackFolder, true))
        status = UNPACK_WRITE_FAILED;
    emit unpackAllFinished(status == UNPACK_OK);
    return trace.Return(status);
}

int CUnpacker::UnpackResources(const QStringList &names)
{
    CTraceScope trace(QStringLiteral("CUnpacker::UnpackResources()"));
    if (!IsPacked()) {
        emit unpackResourcesFinished(false);
        return trace.Return(UNPACK_NO_PAYLOAD);
    }
    if (m_unpackFolder.isEmpty())
        return trace.Return(UNPACK_NO_FOLDER);
    emit unpackResourcesStarted();

    // Exact names (case counts), either separator; names the payload lacks
    // are skipped.
    QStringList stored;
    stored.reserve(m_fileNames.size());
    for (const QString &name : std::as_const(m_fileNames))
        stored.append(slashes(name));
    std::vector<int> positions;
    for (const QString &name : names) {
        const int position = int(stored.indexOf(slashes(name)));
        if (position >= 0)
            positions.push_back(position);
    }
    int status = WriteEntries(positions);
    if (!CopyInstallerExecutable(m_unpackFolder, false))
        status = UNPACK_WRITE_FAILED;
    emit unpackResourcesFinished(status == UNPACK_OK);
    return trace.Return(status);
}

std::vector<int> CUnpacker::RequestedPositions(const FileRequest &request) const
{
    std::vector<int> positions;
    if (request.kind == FileRequest::Matching) {
        const QString wanted = slashes(request.text);
        for (int i = 0; i < m_fileNames.size(); ++i) {
            if (slashes(m_fileNames.at(i)).contains(wanted))
                positions.push_back(i);
        }
        return positions;
    }
    if (!IsSinglePathComponent(request.text)) {
        TraceLine(QStringLiteral("CUnpacker::UnpackPackageFiles() refused package folder: ") + request.text);
        return positions;
    }
    // Packages/<folder>/ only: Tools must not take ToolsPro along.
    for (int i = 0; i < m_fileNames.size(); ++i) {
        const QStringList parts = slashes(m_fileNames.at(i)).split(kSlash, Qt::SkipEmptyParts);
        if (parts.size() > 2 && parts.at(0).compare(FolderName(kPackagesFolder), Qt::CaseInsensitive) == 0
            && parts.at(1) == request.text)
            positions.push_back(i);
    }
    return positions;
}

int CUnpacker::UnpackMatchingFiles(const QString &part)
{
    CTraceScope trace(QStringLiteral("CUnpacker::UnpackMatchingFiles()"));
    if (!IsPacked() || m_unpackFolder.isEmpty())
        return trace.Return(UNPACK_OK);
    return trace.Return(WriteEntries(RequestedPositions({FileRequest::Matching, part})));
}

int CUnpacker::UnpackPackageFiles(const QString &packageName)
{
    QString folder = packageName;
    const qsizetype dot = folder.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        folder.truncate(dot);
    return UnpackPackageFolder(folder);
}

int CUnpacker::UnpackPackageFolder(const QString &folder)
{
    CTraceScope trace(QStringLiteral("CUnpacker::UnpackPackageFiles()"));
    if (!IsSinglePathComponent(folder)) {
        TraceLine(QStringLiteral("CUnpacker::UnpackPackageFiles() refused package folder: ") + folder);
        return trace.Return(UNPACK_OK);
    }
    if (!IsPacked() || m_unpackFolder.isEmpty())
        return trace.Return(UNPACK_OK);
    return trace.Return(WriteEntries(RequestedPositions({FileRequest::PackageFolder, folder})));
}

bool CUnpacker::FollowsPayloadOrder(const QList<FileRequest> &requests) const
{
    int last = -1; // the last position any request before asked for
    for (const FileRequest &request : requests) {
        const std::vector<int> positions = RequestedPositions(request);
        if (positions.empty())
            continue;
        if (positions.front() <= last)
            return false;
        last = positions.back();
    }
    return true;
}

int CUnpacker::UnpackInOnePass(const QList<FileRequest> &requests)
{
    CTraceScope trace(QStringLiteral("CUnpacker::UnpackInOnePass()"));
    if (!IsPacked() || m_unpackFolder.isEmpty())
        return trace.Return(UNPACK_OK);
    std::vector<int> positions;
    for (const FileRequest &request : requests) {
        const std::vector<int> more = RequestedPositions(request);
        positions.insert(positions.end(), more.begin(), more.end());
    }
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return trace.Return(WriteEntries(positions));
}

bool CUnpacker::CopyInstallerExecutable(const QString &folder, bool stripPayload)
{
    CTraceScope trace(QStringLiteral("CUnpacker::CopyInstallerExecutable()"));
    if (folder.isEmpty())
        return trace.Return(false);
    const int program = ProgramFile();
    if (program < 0) {
        TraceLine(m_programProblem);
        return trace.Return(false);
    }
    const QString source = ProgramFilePath();
    const QString targetFolder = withTrailingSlash(folder);
    const QString target = targetFolder + QFileInfo(source).fileName();
    // In place the target is the running program itself.
    if (platform::confined::sameFolder(targetFolder, QFileInfo(source).absolutePath()))
        return trace.Return(true);
    if (!CreatePathTree(targetFolder))
        return trace.Return(false);

    // What later repairs and removals start: written whole or not at all,
    // and synced before it is put in place, so that neither a run cut
    // short nor a power cut leaves a broken program behind.
    struct stat st {};
    if (::fstat(program, &st) != 0)
        return trace.Return(false);
    const mode_t permissions = mode_t(st.st_mode & 07777);
    if (IsPacked() && stripPayload && st.st_size > 0) {
        QFile file;
        const uchar *image = platform::confined::openOnDescriptor(file, program, QIODevice::ReadOnly)
            ? file.map(0, st.st_size)
            : nullptr;
        if (image) {
            const QByteArray marker = PackerMarker();
            const QByteArrayView view(reinterpret_cast<const char *>(image), st.st_size);
            const qsizetype markerAt = view.indexOf(marker);
            if (markerAt == 0)
                return trace.Return(false);
            if (markerAt > 0) {
                platform::confined::NewFile out;
                const bool written = out.open(target, permissions) && ::fchmod(out.handle(), permissions) == 0
                    && out.write(reinterpret_cast<const char *>(image), markerAt)
                    && out.commit(true, platform::confined::Keep::Durable);
                if (!written)
                    NoteWriteError(errno, target);
                return trace.Return(written);
            }
        }
    }
    // The copy keeps a program that is already there; anything else at its
    // name (a link, say) is replaced.
    if (platform::confined::isFile(target))
        return trace.Return(true);
    if (!platform::confined::copyFile(program, target, int(permissions), true, platform::confined::Keep::Durable)) {
        NoteWriteError(errno, target);
        return trace.Return(false);
    }
    return trace.Return(true);
}

int CUnpacker::UpdateConfigurationFile(const QString &strFileName, const QString &strRelativePath,
                                       const QString &text)
{
    const QString path = MadeConfigurationTarget(strFileName, strRelativePath);
    if (path.isEmpty())
        return UNPACK_COPY_FAILED;
    // A new read-only file put in place of the old one, read-only or not.
    const QByteArray bytes = QByteArray("\xFF\xFE", 2) + utf16leBytes(text);
    if (!platform::confined::writeFile(path, bytes, kReadOnlyFile, platform::confined::Keep::Durable)) {
        TraceLine(QStringLiteral("CUnpacker::UpdateConfigurationFile() WriteFile failed, ec = ")
                  + QString::number(platform::writeErrorFromErrno(errno)));
        TraceLine(QStringLiteral("CUnpacker::UpdateConfigurationFile() WriteFile failed for source: ") + path);
        return UNPACK_COPY_FAILED;
    }
    return UNPACK_OK;
}

int CUnpacker::AppendConfigurationFile(const QString &strFileName, const QString &strRelativePath,
                                       const QString &text)
{
    const QString path = MadeConfigurationTarget(strFileName, strRelativePath);
    if (path.isEmpty())
        return UNPACK_COPY_FAILED;
    // The file with the text added is written anew and put in its place.
    QByteArray bytes;
    if (!platform::confined::readFile(path, &bytes, kMaxConfigurationFileBytes)) {
        if (errno == EFBIG)
            RefuseConfiguration(path);
        TraceLine(QStringLiteral("CUnpacker::AppendConfigurationFile() CreateFile failed, ec = ")
                  + QString::number(errno == ENOENT ? platform::ERROR_FILE_NOT_FOUND : platform::ERROR_ACCESS_DENIED));
        TraceLine(QStringLiteral("CUnpacker::AppendConfigurationFile() CreateFile failed for source: ") + path);
        return UNPACK_COPY_FAILED;
    }
    if (bytes.isEmpty()
        || !platform::confined::writeFile(path, bytes + utf16leBytes(text), kReadOnlyFile,
                                          platform::confined::Keep::Durable)) {
        TraceLine(QStringLiteral("CUnpacker::AppendConfigurationFile() WriteFile failed, ec = ")
                  + QString::number(platform::ERROR_WRITE_FAULT));
        TraceLine(QStringLiteral("CUnpacker::AppendConfigurationFile() WriteFile failed for source: ") + path);
        return UNPACK_COPY_FAILED;
    }
    return UNPACK_OK;
}

bool CUnpacker::FileExists(const QString &path) const
{
    return platform::confined::openPlain(path).isOpen();
}

void CUnpacker::FreeUnpackedBuffer(unsigned char *buffer)
{
    if (buffer)
        PackerFreeBuffer(buffer);
}

int CUnpacker::MapPackerResult(int result)
{
    return result == 0 || result == 1 ? result : UNPACK_WRITE_FAILED;
}
